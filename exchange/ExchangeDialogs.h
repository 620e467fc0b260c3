#pragma once

#include "document/DialogTypes.h"

// The export and import dialogs and the account choice of an import, run
// modally for the program's dialog factory.
CDialogResult RunExportDialog(const CExportRequest& request);
CImportResult RunImportDialog(const CImportRequest& request);
CSelectAccountResult RunSelectAnAccountDialog(const CSelectAccountRequest& request);
