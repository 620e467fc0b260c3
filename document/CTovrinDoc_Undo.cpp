// Project-wide undo and redo: two stacks of records, the newest first, whose
// command texts are replayed through the data manager. A record with a long
// text has it packed on a worker thread once it is kept.

#include "document/CTovrinDoc.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/EngineTexts.h"
#include "document/CUndoPacker.h"
#include "model/CProject.h"
#include "model/SQLite3Exception.h"
#include "platform/CHeapSteps.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Makes a packed text equal to one that a kept record holds share that copy.
void ShareKeptText(QByteArray& packed, const CUndoList& undoList, const CUndoList& redoList)
{
    if (packed.isEmpty())
        return;
    for (const CUndoList* pList : {&undoList, &redoList})
        for (const CUndoRecord& record : *pList)
            for (const QByteArray* pKept : {&record.m_packedUndo, &record.m_packedRedo})
                // Texts of different lengths differ at once, without a
                // comparison of their bytes.
                if (pKept->size() == packed.size() && !pKept->isSharedWith(packed) && *pKept == packed) {
                    packed = *pKept;
                    return;
                }
}

} // namespace

bool CTovrinDoc::AddUndoRecord(const CUndoRecord& record)
{
    if (!record.HasCommands())
        return false;
    m_undoList.push_front(record);
    m_redoList.clear();
    PackFrontRecordWhenLong();
    return true;
}

void CTovrinDoc::PackFrontRecordWhenLong()
{
    CUndoRecord& record = m_undoList.front();
    if (!record.WantsPacking())
        return;
    if (!m_pUndoPacker)
        m_pUndoPacker = std::make_unique<CUndoPacker>([this] { TakePackedUndoRecords(); });
    record.m_nPackTicket = m_pUndoPacker->Start(record);
}

void CTovrinDoc::TakePackedUndoRecords()
{
    if (m_bReplaying || !m_pUndoPacker)
        return;
    bool bTaken = false;
    for (CUndoPacker::CPacked& packed : m_pUndoPacker->TakeFinished()) {
        // A period changed and changed back, or the same change made again,
        // gives texts that records already kept hold: the records share one
        // copy, so memory stays flat however often the period changes.
        for (QByteArray* pText : {&packed.undo, &packed.redo})
            ShareKeptText(*pText, m_undoList, m_redoList);
        // A record dropped meanwhile (a new action emptied the redo list, or
        // another project came) leaves its packed forms unused.
        for (CUndoList* pList : {&m_undoList, &m_redoList}) {
            const auto found = std::find_if(pList->begin(), pList->end(), [&](const CUndoRecord& record) {
                return record.m_nPackTicket == packed.nTicket;
            });
            if (found != pList->end())
                found->TakePacked(packed.undo, packed.redo);
        }
        bTaken = true;
    }
    // The long texts just let go of leave their pages in the allocator's
    // heaps; they go back to the system, so what a period change kept does
    // not add up from one change to the next.
    if (bTaken)
        CHeapSteps::GiveBackFreePages();
}


void CTovrinDoc::FinishUndoPacking()
{
    if (!m_pUndoPacker)
        return;
    m_pUndoPacker->Wait();
    TakePackedUndoRecords();
}

void CTovrinDoc::Undo()
{
    // A message handled inside the replay must not start a second one.
    if (m_bReplaying)
        return;
    m_bReplaying = 1;
    if (!m_undoList.empty())
        Replay(m_undoList, m_redoList, true);
    m_bReplaying = 0;
    TakePackedUndoRecords();
}

void CTovrinDoc::Redo()
{
    if (m_bReplaying)
        return;
    m_bReplaying = 1;
    if (!m_redoList.empty())
        Replay(m_redoList, m_undoList, false);
    m_bReplaying = 0;
    TakePackedUndoRecords();
}

void CTovrinDoc::Replay(CUndoList& from, CUndoList& to, bool undo)
{
    CUndoRecord& record = from.front();
    // The replay runs in one database transaction. A period command replaces
    // the months inside the document's own month list, which the balance
    // engine is pointed at again, so the document keeps its list. The text
    // is the replay's own: a packed one is unpacked for it only.
    const QString commands = undo ? record.UndoText() : record.RedoText();
    bool monthsReplaced = false;
    try {
        monthsReplaced = m_manager.ReplayCommands(
            commands, undo ? record.m_undoCommand : record.m_redoCommand, *m_pMonths, m_accounts, m_categories,
            *m_pProject, *m_pSettings, m_nYear, m_nMonth, m_nDay, &m_calculator, nullptr, &g_language, &m_shopingList);
    } catch (const SQLite3Exception& error) {
        // The record stays where it was; the batch is rolled back and the
        // lists are loaded again from the database.
        ReportDatabaseFailure(error, EngineTexts::Get(undo ? EngineTexts::UndoFailure : EngineTexts::RedoFailure));
        return;
    }
    SaveProject(QString());
    to.push_front(record);
    from.pop_front();
    RecomputeAfterReplay();
    // As after the period command: the months replaced go back whole.
    if (monthsReplaced)
        CHeapSteps::GiveBackFreePagesSoon();
}

void CTovrinDoc::RecomputeAfterReplay()
{
    SortCurrentMonth();
    // The filter goes back to the accounts' own shown flags: lines the check
    // boxes had hidden show again.
    const std::vector<CAccountFilterEntry> filterBefore(m_accountFilter.begin(), m_accountFilter.end());
    RebuildAccountFilter();
    const bool sameFilter =
        std::equal(filterBefore.begin(), filterBefore.end(), m_accountFilter.begin(), m_accountFilter.end(),
                   [](const CAccountFilterEntry& a, const CAccountFilterEntry& b) {
                       return a.m_pAccount == b.m_pAccount && a.m_bShown == b.m_bShown;
                   });
    // A replay that only took, placed or changed transactions (a drag
    // undone, a line deleted again, a group edit undone) leaves the months
    // before its first day as they were.
    const CManager::CReplayReach reach = m_manager.LastReplayReach();
    if (reach.bTransactionsOnly && reach.nFirstDate <= reach.nLastDate) {
        CSimpleDate first;
        CSimpleDate last;
        first.SetPacked(reach.nFirstDate);
        last.SetPacked(reach.nLastDate);
        RecalculateChangedDays(first, last);
    } else {
        RecalculateAfterChange();
    }
    // A changed field may show in a cell in ways its look does not follow
    // (a category, a description): then every cell is painted.
    const bool outer =
        std::exchange(m_bTransactionsUpdate, reach.bTransactionsOnly && !reach.bFieldsChanged && sameFilter);
    try {
        UpdateAllViewsAccountsChanged();
    } catch (...) {
        m_bTransactionsUpdate = outer;
        throw;
    }
    m_bTransactionsUpdate = outer;
}
