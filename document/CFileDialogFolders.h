#pragma once

#include <QString>

class CUtilFuncs;
struct CFileDialogRequest;

// Where the file dialogs start. Each kind of file has the folder a file of
// that kind was last chosen in; without one (or when it is gone) the usual
// folder of the kind, then the documents folder, then the home folder. The
// working folder is never one of them: it is wherever the program was
// started from (a source checkout, the program's own folder), which a
// person neither chose nor expects.
class CFileDialogFolders
{
public:
    enum Kind
    {
        Projects,      // project files (open, save as, the save after a failure)
        Reports,       // reports saved as RTF
        ExchangeFiles, // QIF and CSV files, imported and exported
    };

    // An existing absolute folder. `usual` is the kind's own folder (the
    // projects folder), tried after the last used one; it may be empty.
    static QString StartFolder(CUtilFuncs& utilFuncs, Kind kind, const QString& usual = QString());
    // Keeps the folder of a file chosen in a dialog as the kind's last one.
    static void Remember(CUtilFuncs& utilFuncs, Kind kind, const QString& chosenPath);

    // What the dialog is opened on: the proposed name in the start folder,
    // or the start folder alone when the proposal only names the kind of
    // file ("*.tovrin"). A relative result would be read against the working
    // folder, so an empty or relative start is taken in the documents folder.
    static QString StartPath(CUtilFuncs& utilFuncs, const CFileDialogRequest& request);

    // The documents folder, or the home folder when there is none.
    static QString DocumentsFolder(CUtilFuncs& utilFuncs);
};
