#pragma once

#include <functional>

class QPrinter;
class QString;
class QWidget;

// The printer the program prints on, with the page size and orientation Print
// Setup chose; one for the whole run.
QPrinter& ProgramPrinter();

// The printing dialogs: the print dialog, the preview window and Print
// Setup. The program's run Qt's dialogs; tests put their own in place.
class CPrintDialogs
{
public:
    virtual ~CPrintDialogs();
    // True when the user chose to print.
    virtual bool AskPrint(QPrinter& printer, QWidget* pParent);
    // Shows the preview; paint draws the pages on the printer it is given.
    virtual void RunPreview(QPrinter& printer, QWidget* pParent, const std::function<void(QPrinter*)>& paint);
    // Page size and orientation; true when the user confirmed.
    virtual bool RunPageSetup(QPrinter& printer, QWidget* pParent);
    // The printer of a print asked for on the command line, without a
    // dialog: the named one, or the default printer for an empty name; true
    // when it can be printed on.
    virtual bool ChoosePrinter(QPrinter& printer, const QString& printerName);

    static CPrintDialogs& Get();
    // Null gives back the program's.
    static void Set(CPrintDialogs* pDialogs);
};
