/*
 * Keeps the report list, its table rows and the undo and redo texts in step. New reports go
 * through one insertion routine, whether they come as separate values, as a ready record or from a
 * re-sort, and its write flag decides whether a row is stored as well. Placement in the list
 * matters, because a report joins others of its type. Lookups return pointers into the caller's
 * list, so a deletion or re-sort can leave them dangling. Adding records "dr" for undo and "cr"
 * for redo, and deleting records the reverse.
 */
#include "core/CNumberText.h"
#include "core/CSimpleDate.h"
#include "core/StoredText.h"
#include "model/CManager.h"

#include <algorithm>

namespace {

QByteArray Flag(bool b)
{
    return b ? QByteArray("1") : QByteArray("0");
}

} // namespace

// With write false only the insert is left out: the report still gets a fresh id, joins the list
// and adds to both texts. The returned id is the one FindReportById will match.
int CManager::AddReport(QString& undo, QString& redo, CReportList& reports, const QString& name, int reportType,
                        int rangeType, const CTime& start, const CTime& finish, const std::vector<int>* accountIds,
                        const std::vector<int>* categoryIds, int reportOwner, bool allAccounts, bool allCategories,
                        bool transactions, bool write)
{
    CReportInfo report;
    report.m_nId = GetMaxReportId() + 1;
    // A report written now is kept as it is stored; one loaded keeps what its
    // row holds.
    report.m_strName = write ? StoredText::Cleaned(name) : name;
    report.m_nReportType = reportType;
    report.m_nRangeType = rangeType;
    report.SetDates(start, finish);
    if (accountIds)
        report.m_accountIds = *accountIds;
    if (categoryIds)
        report.m_categoryIds = *categoryIds;
    report.m_nReportOwner = reportOwner;
    report.m_bAllAccounts = allAccounts;
    report.m_bAllCategories = allCategories;
    report.m_bTransactions = transactions;

    if (write) {
        // Each question mark is filled by position, so these values must keep the order of the
        // columns named in the insert.
        const SQLite3Params values = {
            CNumberText::Int(report.m_nId),
            EscapeSqlText(report.m_strName).toUtf8(),
            CNumberText::Int(reportType),
            CNumberText::Int(rangeType),
            CNumberText::Int(reportOwner),
            CNumberText::Int(CSimpleDate(start).GetPacked()),
            CNumberText::Int(CSimpleDate(finish).GetPacked()),
            Flag(allAccounts),
            Flag(allCategories),
            CReportInfo::JoinIdsForTable(report.m_accountIds).toUtf8(),
            CReportInfo::JoinIdsForTable(report.m_categoryIds).toUtf8(),
            Flag(transactions),
        };
        RunInTransaction([&] {
            Execute(QStringLiteral("insert into reports (id, name, reportType, rangeType, reportOwner, startDate, "
                                   "finishDate, isAllAccounts, isAllCategories, accountsId, categoriesId, "
                                   "isTransactions) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    values);
        });
    }

    // After the first run of reports of the same type, else at the end.
    auto position = reports.end();
    // With types 1, 1, 2, 1 and a new report of type 1, the loop stops at the 2 and the list
    // becomes 1, 1, new, 2, 1. If no report has the type, or its run reaches the end, position
    // stays at end().
    bool inRun = false;
    for (auto it = reports.begin(); it != reports.end(); ++it) {
        if (it->m_nReportType == reportType) {
            inRun = true;
        } else if (inRun) {
            position = it;
            break;
        }
    }
    reports.insert(position, report);
    m_changes.Note(CModelChanges::Reports);

    const QString text = report.GetCommandText();
    // Adding A and then B gives an undo text of dr B, dr A and a redo text of cr A, cr B, so
    // undoing takes the newest step first.
    undo.prepend(QStringLiteral("dr ") + text);
    redo.append(QStringLiteral("cr ") + text);
    return report.m_nId;
}

// The id in info is not passed on; the added report gets a new one, which is returned.
int CManager::AddReportFromInfo(CReportList& reports, const CReportInfo& info, QString& undo, QString& redo, bool write)
{
    return AddReport(undo, redo, reports, info.m_strName, info.m_nReportType, info.m_nRangeType, info.m_start,
                     info.m_finish, &info.m_accountIds, &info.m_categoryIds, info.m_nReportOwner, info.m_bAllAccounts,
                     info.m_bAllCategories, info.m_bTransactions, write);
}

CReportInfo* CManager::FindReportByOwnerAndType(CReportList& reports, int reportOwner, int reportType)
{
    for (CReportInfo& report : reports)
        if (report.m_nReportOwner == reportOwner && report.m_nReportType == reportType)
            return &report;
    return nullptr;
}

CReportInfo* CManager::FindReportByName(CReportList& reports, const QString& typed)
{
    // A name given as typed finds the report it would be stored as.
    const QString name = StoredText::Cleaned(typed);
    // Both forms are compared because a loaded report keeps its name uncleaned. The first match
    // wins.
    for (CReportInfo& report : reports)
        if (report.m_strName == name || report.m_strName == typed)
            return &report;
    return nullptr;
}

CReportInfo* CManager::FindReportById(CReportList& reports, int id)
{
    for (CReportInfo& report : reports)
        if (report.m_nId == id)
            return &report;
    return nullptr;
}

// Compares the name exactly, without the cleaning FindReportByName tries, and removes only the
// first match. An unknown name changes and records nothing.
void CManager::DeleteReport(CReportList& reports, const QString& name, QString& undo, QString& redo)
{
    auto it = std::find_if(reports.begin(), reports.end(), [&](const CReportInfo& r) { return r.m_strName == name; });
    if (it == reports.end())
        return;
    Execute(QStringLiteral("delete from reports where id=?"), {CNumberText::Int(it->m_nId)});
    // Taken before erase() destroys the report that the iterator points to.
    const QString text = it->GetCommandText();
    undo.prepend(QStringLiteral("cr ") + text);
    redo.append(QStringLiteral("dr ") + text);
    reports.erase(it);
    m_changes.Note(CModelChanges::Reports);
}

void CManager::DeleteAllReports(CReportList& reports)
{
    // Deleting by the front's name always removes the front itself.
    while (!reports.empty()) {
        QString undo, redo;
        DeleteReport(reports, reports.front().m_strName, undo, redo);
    }
}

void CManager::SortReportList(CReportList& reports)
{
    // The reports are moved out so that the list can be rebuilt from empty through AddReport,
    // which places and numbers each one anew. Ids and pointers obtained before the sort must not
    // be used after it.
    CReportList taken;
    taken.swap(reports);
    m_changes.Note(CModelChanges::Reports);
    taken.sort([](const CReportInfo& a, const CReportInfo& b) { return a.m_strName < b.m_strName; });
    // Owner 0 goes in first, but AddReport still places by type: a report of owner 1 joins the
    // first run of its type, even among those of owner 0. Within a run, names keep their sorted
    // order for each owner.
    for (int owner : {0, 1})
        for (const CReportInfo& report : taken)
            if (report.m_nReportOwner == owner) {
                QString undo, redo;
                AddReportFromInfo(reports, report, undo, redo, true);
            }
}
