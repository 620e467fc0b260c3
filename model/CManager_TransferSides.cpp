// Which account's statements brought an imported transfer in. The table is
// the project's own: programs that do not know it pass over it, and the
// ids it names are never given again, so a row left behind by a deleted
// transfer names no other one.
#include "core/CNumberText.h"
#include "model/CManager.h"
#include "model/SQLite3Exception.h"
#include "model/SQLite3Table.h"

namespace {

// A file written before the days were kept has the first two columns only.
const char kCreateSides[] = "create table if not exists importedTransferSides (id int not null, side int not null, "
                            "sourceDay int not null default 0, targetDay int not null default 0, primary key ( id ))";

bool IsKnownSide(int side)
{
    return side >= CManager::SourceSide && side <= CManager::BothSides;
}

} // namespace

QHash<int, CManager::CTransferSide> CManager::LoadTransferSides()
{
    QHash<int, CTransferSide> sides;
    if (Query(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = 'importedTransferSides'"))
            .RowCount() == 0)
        return sides;
    const bool days = Query(QStringLiteral("select 1 from pragma_table_info('importedTransferSides') "
                                           "where name = 'targetDay'"))
                          .RowCount() > 0;
    SQLite3Table rows = Query(days ? QStringLiteral("select id, side, sourceDay, targetDay from importedTransferSides")
                                   : QStringLiteral("select id, side, 0, 0 from importedTransferSides"));
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SelectRow(row);
        const CTransferSide side{FieldToInt(rows, 1), FieldToInt(rows, 2), FieldToInt(rows, 3)};
        if (IsKnownSide(side.nSide))
            sides.insert(FieldToInt(rows, 0), side);
    }
    return sides;
}

void CManager::EnsureTransferSideDays()
{
    Execute(QString::fromLatin1(kCreateSides));
    if (Query(QStringLiteral("select 1 from pragma_table_info('importedTransferSides') where name = 'targetDay'"))
            .RowCount() > 0)
        return;
    Execute(QStringLiteral("alter table importedTransferSides add column sourceDay int not null default 0"));
    Execute(QStringLiteral("alter table importedTransferSides add column targetDay int not null default 0"));
}

void CManager::SetTransferSide(int transactionId, const CTransferSide& before, const CTransferSide& after,
                               QString& undo, QString& redo)
{
    if (transactionId <= 0 || before == after)
        return;
    const auto write = [&] {
        if (after.nSide == NoSide)
            Execute(QStringLiteral("delete from importedTransferSides where id = ?"),
                    {CNumberText::Int(transactionId)});
        else
            Execute(QStringLiteral("insert or replace into importedTransferSides (id, side, sourceDay, targetDay) "
                                   "values (?, ?, ?, ?)"),
                    {CNumberText::Int(transactionId), CNumberText::Int(after.nSide),
                     CNumberText::Int(after.nSourceDay), CNumberText::Int(after.nTargetDay)});
    };
    // The table is made, or given its day columns, by the first side a
    // project keeps; a failed statement leaves the open batch as it was.
    try {
        write();
    } catch (const SQLite3Exception&) {
        EnsureTransferSideDays();
        write();
    }
    const auto command = [transactionId](const CTransferSide& side) {
        return QStringLiteral("sx %1::%2::%3::%4;")
            .arg(transactionId)
            .arg(side.nSide)
            .arg(side.nSourceDay)
            .arg(side.nTargetDay);
    };
    undo.prepend(command(before));
    redo.append(command(after));
}
