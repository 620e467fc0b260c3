#pragma once

#include "document/DialogTypes.h"

class CDlgImport;

// The export and import dialogs and the account choice of an import, run
// modally for the program's dialog factory.
CDialogResult RunExportDialog(const CExportRequest& request);
CImportResult RunImportDialog(const CImportRequest& request);
CSelectAccountResult RunSelectAnAccountDialog(const CSelectAccountRequest& request);

// The import dialog given the request's lists, and its result once it ran.
void FillImportDialog(CDlgImport& dialog, const CImportRequest& request);
CImportResult ImportResultOf(CDlgImport& dialog);
