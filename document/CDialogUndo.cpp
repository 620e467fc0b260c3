#include "document/CDialogUndo.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/EngineTexts.h"
#include "model/CChangedDays.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/SQLite3Exception.h"
#include "model/SQLite3Table.h"
#include "platform/CMessageBox.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {
} // namespace

CDialogUndo::CDialogUndo() : m_pUndo(&m_ownUndo), m_pRedo(&m_ownRedo) {}

CDialogUndo::CDialogUndo(CUndoList* pUndoList, CUndoList* pRedoList)
    : m_pUndo(pUndoList ? pUndoList : &m_ownUndo), m_pRedo(pRedoList ? pRedoList : &m_ownRedo)
{
}

void CDialogUndo::AddUndoRecord(const CUndoRecord& record)
{
    if (record.HasCommands())
        m_pUndo->push_front(record);
    m_pRedo->clear();
}

bool CDialogUndo::OnUndo()
{
    return Replay(*m_pUndo, *m_pRedo, true);
}

bool CDialogUndo::OnRedo()
{
    return Replay(*m_pRedo, *m_pUndo, false);
}

bool CDialogUndo::Replay(CUndoList& from, CUndoList& to, bool bUndo)
{
    if (from.empty())
        return false;
    CUndoRecord& record = from.front();
    CUndoCommand& work = bUndo ? record.m_undoCommand : record.m_redoCommand;
    // Each command runs on its own, outside any transaction: a dialog's
    // commands were written one by one and are taken back the same way.
    try {
        Execute(bUndo ? record.UndoText() : record.RedoText(), work);
    } catch (const SQLite3Exception& error) {
        const QString what = EngineTexts::Get(bUndo ? EngineTexts::UndoFailure : EngineTexts::RedoFailure);
        CMessageBox::Message(what + QStringLiteral("\n\n") + QString::fromUtf8(error.errorMessage()),
                             g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconExclamation);
        if (m_refresh)
            m_refresh();
        return false;
    }
    to.push_front(record);
    from.pop_front();
    if (m_refresh)
        m_refresh();
    return true;
}

void CDialogUndo::Execute(const QString& text, CUndoCommand& work, const std::function<void()>& before)
{
    std::optional<CManager::CIndexedCommands> indexed;
    if (m_pIndexingManager && m_executor)
        indexed.emplace(*m_pIndexingManager, text);
    for (const QString& piece : CUndoCommand::SplitCommands(text)) {
        work.Parse(piece);
        if (before)
            before();
        if (m_executor)
            m_executor(work);
        if (indexed)
            indexed->Executed(work);
    }
}

void CDialogUndo::RunBatch(CManager& manager, CUndoRecord& record, const std::function<void()>& work)
{
    const qsizetype undoBefore = record.m_strUndo.size();
    const qsizetype redoBefore = record.m_strRedo.size();
    const bool linesMatched = !manager.LinesMayDifferFromFile();
    try {
        manager.RunInTransaction(work);
    } catch (const SQLite3Exception& error) {
        // An edit's undo commands go in front of those before it.
        const QString made = record.m_strUndo.left(record.m_strUndo.size() - undoBefore);
        record.m_strUndo.remove(0, made.size());
        record.m_strRedo.truncate(redoBefore);
        bool linesTakenBack = false;
        try {
            linesTakenBack = TakeBack(manager, made);
        } catch (const SQLite3Exception& reloadError) {
            // The person must learn that the window may show what the file
            // does not hold.
            const QByteArray text = QByteArray(error.errorMessage()) + "\n\n" +
                                    EngineTexts::Get(EngineTexts::ReloadFailure).toUtf8() + '\n' +
                                    reloadError.errorMessage();
            throw SQLite3Exception(error.errorCode(), text.constData());
        }
        if (linesTakenBack)
            manager.NoteLinesMatchFile(linesMatched);
        throw;
    }
}

namespace {

// The lines the commands change, each once, in the order first named.
std::vector<int> LinesNamed(const QString& commands)
{
    std::vector<int> ids;
    CUndoCommand command;
    for (const QString& piece : CUndoCommand::SplitCommands(commands)) {
        command.Parse(piece);
        const int kind = command.GetKind();
        const bool ofLine = (kind >= CUndoCommand::CreateTransaction && kind <= CUndoCommand::EditTransaction) ||
                            (kind >= CUndoCommand::SetChecked && kind <= CUndoCommand::SetDescription);
        bool number = false;
        const int id = command.Field(0).toInt(&number);
        if (ofLine && number && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

} // namespace

bool CDialogUndo::TakeBack(CManager& manager, const QString& undo)
{
    if (undo.isEmpty())
        return true;
    // The replay writes rows only because every edit writes before it
    // changes memory: it runs in a transaction rolled back at its end, on
    // the rows as the file holds them again.
    bool replayed = true;
    manager.BeginTransaction();
    try {
        CUndoCommand work;
        Execute(undo, work, [&] {
            // A line the batch had taken away still has its row in the file,
            // which would keep the line from coming back: the row goes
            // first, as it had gone in the batch.
            if (work.GetKind() == CUndoCommand::CreateTransaction)
                manager.GetDatabase().Execute("delete from transactions where id=?",
                                              {QByteArray::number(work.Field(0).toInt())});
        });
    } catch (const SQLite3Exception&) {
        // The lines keep what could not be taken back until they are
        // loaded again below.
        replayed = false;
    }
    try {
        manager.RollbackTransaction();
    } catch (const SQLite3Exception&) {
        // SQLite may have ended the transaction itself.
    }
    // No row of the batch is left to tell which days it changed.
    CChangedDays::NoteLinesTakenBack(manager);
    // Whatever the replay did (it may have been refused half way, and a line
    // it places again gets no seconds), the lines it names are loaded from
    // their rows, which hold what the file holds.
    if (!m_lists || !m_lists->pMonths || !m_lists->pAccounts || !m_lists->pCategories)
        return replayed;
    std::vector<int> ids = LinesNamed(undo);
    if (!replayed) {
        // A replay refused half way may have placed a line under an id of
        // its own, which no command names: every line without a row goes.
        std::unordered_set<int> stored;
        SQLite3Table rows = manager.GetDatabase().QueryTable("select id from transactions");
        for (int row = 0; row < rows.RowCount(); ++row) {
            rows.SelectRow(row);
            stored.insert(QByteArray(rows.FieldText(0)).toInt());
        }
        for (const CMonth& month : *m_lists->pMonths)
            for (const CDay& day : month.m_days)
                for (const CTransaction& t : day.m_transactions)
                    if (!stored.count(t.m_nId) && std::find(ids.begin(), ids.end(), t.m_nId) == ids.end())
                        ids.push_back(t.m_nId);
    }
    manager.ReloadTransactionRows(*m_lists->pMonths, *m_lists->pAccounts, *m_lists->pCategories, ids);
    return true;
}

void CDialogUndo::HandOver(const CUndoList& undoList, const std::function<void(const CUndoRecord&)>& add)
{
    for (auto it = undoList.rbegin(); it != undoList.rend(); ++it)
        add(*it);
}

void CDialogUndo::SetReplayLists(const CReplayLists& lists)
{
    SetExecutor(ManagerExecutor(lists), lists.pManager);
    m_lists = lists;
}

CDialogUndo::Executor CDialogUndo::ManagerExecutor(const CReplayLists& lists)
{
    // What a dialog does not hold is given as an empty list: the commands it
    // can produce never reach those lists.
    struct CSpare
    {
        CMonthList months;
        CAccountList accounts;
        CCategoryList categories;
        CSettings settings;
        std::unique_ptr<CProject> pProject;
    };
    auto pSpare = std::make_shared<CSpare>();
    if (!lists.pProject)
        pSpare->pProject = std::make_unique<CProject>(lists.pLanguage ? lists.pLanguage : &g_language);
    return [lists, pSpare](const CUndoCommand& command) {
        if (!lists.pManager)
            return;
        int year = 0;
        int month = 0;
        int day = 0;
        lists.pManager->ExecuteCommand(command, lists.pMonths ? *lists.pMonths : pSpare->months,
                                       lists.pAccounts ? *lists.pAccounts : pSpare->accounts,
                                       lists.pCategories ? *lists.pCategories : pSpare->categories,
                                       lists.pProject ? *lists.pProject : *pSpare->pProject,
                                       lists.pSettings ? *lists.pSettings : pSpare->settings, year, month, day,
                                       lists.pCalculator, lists.pReports, lists.pLanguage, lists.pShopingList);
    };
}
