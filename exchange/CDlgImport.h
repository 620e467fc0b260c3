#pragma once

#include "exchange/CExchangeDialogBase.h"
#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CMonth.h"
#include "model/CUndoRecord.h"

#include <atomic>
#include <functional>
#include <memory>

class CManager;
class CProjectCalculator;
class CSettings;
class CWindowQuestions;
struct CImportTarget;

// The Import dialog: a QIF or CSV file (the ending, in any case, picks the
// reader), the parts and the dates. The path is remembered as typed
// ("1034") with its folder ("1033", ending in "/"). A file that cannot be
// read, one larger than the bound or one that is no regular file (a
// device, a FIFO) is reported before anything changes and the dialog stays
// open.
//
// The reader runs on a worker thread while the dialog shows its progress;
// Cancel (or closing the dialog, or the program ending) stops it.
// Everything the file adds goes in one database transaction and one undo
// record. An import that fails, is refused or is cancelled is rolled back
// whole: the dialog closes with m_bRolledBack set, and the owner loads its
// lists again from the database, which holds nothing of the import.
class CDlgImport : public CExchangeDialogBase
{
public:
    CDlgImport(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    bool OnInitDialog();
    void OnImportOk();
    void OnBrowse();
    // False when the file was not read (reported; nothing changed).
    bool ReadCsv();
    bool ReadQif();
    CManager* GetManager() const { return m_pManager; }
    int DoModal();
    // While an import runs: stops it.
    void reject() override;
    bool IsRunning() const { return m_bRunning; }

    CManager* m_pManager = nullptr;
    CSettings* m_pSettings = nullptr;
    CProjectCalculator* m_pCalculator = nullptr;
    // An import was made: the document recomputes, takes the undo record
    // and saves.
    bool m_bImported = false;
    // An import failed or was stopped after it began to change the lists.
    bool m_bRolledBack = false;
    CUndoRecord m_undoRecord;
    CProject* m_pProject = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CCategoryList* m_pCategories = nullptr;
    CMonthList* m_pMonths = nullptr;

private:
    enum class Outcome
    {
        Imported,
        NotRead,
        RolledBack
    };
    CImportTarget Target() const;
    // Reads the file with the reader (a callable taking the target and the
    // text) off the window's thread.
    template <typename Reader> Outcome ReadWith(Reader read);
    // Runs the work on a thread of its own; the window's thread keeps
    // handling events (the progress, Cancel) until it ends.
    void RunOffWindowThread(const std::function<void()>& work);
    Outcome Finish(Outcome outcome);

    // The questions of the import that runs.
    std::shared_ptr<CWindowQuestions> m_pQuestions;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_progress{0};
    bool m_bRunning = false;
    Outcome m_lastOutcome = Outcome::NotRead;
};
