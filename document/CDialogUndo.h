#pragma once

#include "document/DialogTypes.h"

#include <functional>
#include <optional>

class CLanguage;
class CManager;
class CProject;
class CProjectCalculator;
class CSettings;

// The undo and redo lists of one editing dialog while it is open. Every
// action the dialog writes to the database leaves one record; Undo and Redo
// replay one record's commands, each on its own, through the executor the
// dialog sets (the data manager's, with the dialog's lists). When the dialog
// closes its owner hands the undo list over, oldest first, so the newest
// action of the dialog ends on top of the owner's list.
//
// The lists are the dialog's own unless it is given two lists owned by
// someone else: the two pages of the verification sheet share theirs.
class CDialogUndo
{
public:
    using Executor = std::function<void(const CUndoCommand&)>;

    CDialogUndo();
    CDialogUndo(CUndoList* pUndoList, CUndoList* pRedoList);
    CDialogUndo(const CDialogUndo&) = delete;
    CDialogUndo& operator=(const CDialogUndo&) = delete;

    // With the data manager the executor runs its commands through, each
    // record's commands find their transactions through one index rather
    // than a walk from the period's start each.
    void SetExecutor(Executor executor, CManager* pIndexingManager = nullptr)
    {
        m_executor = std::move(executor);
        m_pIndexingManager = pIndexingManager;
    }
    // Runs after every Undo and Redo that replayed a record.
    void SetRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }

    // A record with commands goes on top of the undo list; in every case the
    // redo list is cleared, so any new action ends a redo chain.
    void AddUndoRecord(const CUndoRecord& record);
    // Each replays the top record and moves it to the other list; false when
    // the list was empty or the database refused a command (the record then
    // stays where it was and the failure has been shown).
    bool OnUndo();
    bool OnRedo();

    // Runs one action's edits as one database transaction, their commands
    // written into the record. When the database refuses a statement, the
    // transaction is rolled back and the edits the action had already made
    // in memory are taken back by replaying the undo commands the record
    // gained (the data manager records an edit only once its statement
    // succeeded). That replay writes rows too and may be refused as well:
    // every line the commands name is then loaded again from its row (with
    // the lists given by SetReplayLists), so the lines hold what the file
    // holds whatever the replay did. The record is left as it was and the
    // failure goes on to the caller; when even the loading failed, the
    // failure passed on says so.
    void RunBatch(CManager& manager, CUndoRecord& record, const std::function<void()>& work);

    // Newest first.
    const CUndoList& UndoList() const { return *m_pUndo; }
    const CUndoList& RedoList() const { return *m_pRedo; }

    // Gives each record of a dialog's undo list (newest first) to add,
    // oldest first.
    static void HandOver(const CUndoList& undoList, const std::function<void(const CUndoRecord&)>& add);

    // The data manager's replay with a dialog's lists. A list the dialog does
    // not have (null) is replaced by an empty one kept by the executor.
    struct CReplayLists
    {
        CManager* pManager = nullptr;
        CMonthList* pMonths = nullptr;
        CAccountList* pAccounts = nullptr;
        CCategoryList* pCategories = nullptr;
        CProject* pProject = nullptr;
        CSettings* pSettings = nullptr;
        CProjectCalculator* pCalculator = nullptr;
        CReportList* pReports = nullptr;
        CLanguage* pLanguage = nullptr;
        CShopingList* pShopingList = nullptr;
    };
    static Executor ManagerExecutor(const CReplayLists& lists);
    // The data manager's replay over the lists (see ManagerExecutor), which
    // a refused batch also loads its lines again into.
    void SetReplayLists(const CReplayLists& lists);

private:
    bool Replay(CUndoList& from, CUndoList& to, bool bUndo);
    // Runs each command of the text through the executor, each once the
    // work object holds it and before runs.
    void Execute(const QString& text, CUndoCommand& work, const std::function<void()>& before = {});
    // Replays the undo commands of a refused batch on the lines in memory,
    // then loads the lines they name again from the file. Throws when that
    // loading failed.
    // Answers whether the lines now hold what the file holds.
    bool TakeBack(CManager& manager, const QString& undo);

    CUndoList m_ownUndo;
    CUndoList m_ownRedo;
    CUndoList* m_pUndo;
    CUndoList* m_pRedo;
    Executor m_executor;
    CManager* m_pIndexingManager = nullptr;
    std::optional<CReplayLists> m_lists;
    std::function<void()> m_refresh;
};
