#pragma once

#include "core/CLanguage.h"
#include "platform/CMessageBox.h"

// A warning about a command that could not be done, under the product's name.
inline void ShowExclamation(const QString& text)
{
    CMessageBox::Message(text, g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconExclamation);
}
