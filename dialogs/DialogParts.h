#pragma once

#include <QString>

// What the transaction and project dialogs share: texts of the language
// file that several of them show, and their controls named by their ids.

constexpr int kIncomeText = 57;
constexpr int kExpenseText = 59;
constexpr int kNewText = 98;

// The control gets its id as object name, which tests find it by.
template <typename Widget> Widget* Named(Widget* pWidget, int id)
{
    pWidget->setObjectName(QString::number(id));
    return pWidget;
}
