#pragma once

#include "document/CDialogFactory.h"

// The program's dialogs. The file dialogs are the desktop's; every dialog
// whose window is not built yet answers as one that could not be created
// (the base's answer), so its command runs only its unconditional steps.
class CAppDialogFactory : public CDialogFactory
{
public:
    CFileDialogResult RunSaveFileDialog(const CFileDialogRequest& request) override;
    CFileDialogResult RunOpenFileDialog(const CFileDialogRequest& request) override;
};
