// What a project file must hold before the open project is let go of for
// it. A file that fails here is refused with the damage named, and the
// project that was open stays open with its path.

#include "document/CTovrinDoc.h"

#include "core/CNumberText.h"
#include "core/CSimpleDate.h"
#include "core/EngineTexts.h"
#include "model/CProject.h"
#include "model/CRateManager.h"
#include "model/SQLite3DB.h"
#include "model/SQLite3Exception.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

#include <sqlite3.h>

namespace {

// The loaders read the settings row up to its sixth column (the project's
// currencies).
constexpr int kSettingsColumns = 6;

QString DatabaseDamage(const QString& databasePath)
{
    SQLite3DB db;
    try {
        db.Open(QFile::encodeName(databasePath).constData());
        SQLite3Table check = db.QueryTable("pragma quick_check");
        if (check.RowCount() < 1)
            return EngineTexts::Get(EngineTexts::DatabaseDamagedPages);
        check.SelectRow(0);
        if (QByteArray(check.FieldText(0)) != "ok")
            return EngineTexts::Get(EngineTexts::DatabaseDamagedPages);

        SQLite3Table tables = db.QueryTable("select name from sqlite_master where type = 'table'");
        QSet<QString> present;
        for (int row = 0; row < tables.RowCount(); ++row) {
            tables.SelectRow(row);
            present.insert(QString::fromUtf8(tables.FieldText(0)));
        }
        for (const QString& name : CManager::TableNames())
            if (!present.contains(name))
                return EngineTexts::Get(EngineTexts::DatabaseLacksTable).arg(name);

        SQLite3Table settings = db.QueryTable("select * from projectSettings");
        if (settings.RowCount() < 1 || settings.ColumnCount() < kSettingsColumns)
            return EngineTexts::Get(EngineTexts::DatabaseLacksSettings);
        settings.SelectRow(0);
        CSimpleDate start(0, 0, 0);
        CSimpleDate finish(0, 0, 0);
        start.SetPacked(CNumberText::ToInt(settings.FieldText(1)));
        finish.SetPacked(CNumberText::ToInt(settings.FieldText(2)));
        const QString period = CProject::PeriodDamage(start.ToTime(), finish.ToTime());
        if (!period.isEmpty())
            return EngineTexts::Get(EngineTexts::InItsSettings).arg(period);
    } catch (const SQLite3Exception& error) {
        if (error.errorCode() == SQLITE_CORRUPT)
            return EngineTexts::Get(EngineTexts::DatabaseDamagedPagesDetail)
                .arg(QString::fromUtf8(error.errorMessage()));
        return EngineTexts::Get(EngineTexts::DatabaseUnreadable).arg(QString::fromUtf8(error.errorMessage()));
    }
    return QString();
}

// A rate store has exactly the size of a whole store and starts with the
// header 2000, 1, 1; anything else reads as 0 for every rate and cannot be
// saved again.
bool IsRateStore(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != CRateManager::FileBytes)
        return false;
    char header[CRateManager::HeaderBytes];
    if (file.read(header, sizeof header) != qint64(sizeof header))
        return false;
    return qFromLittleEndian<qint32>(header) == 2000 && qFromLittleEndian<qint32>(header + 4) == 1 &&
           qFromLittleEndian<qint32>(header + 8) == 1;
}

} // namespace

bool CTovrinDoc::CheckUnpackedProject(const QString& databasePath, const QString& rateStorePath, QString& damage,
                                      bool* pbRatesReplaced) const
{
    if (pbRatesReplaced)
        *pbRatesReplaced = false;
    damage = DatabaseDamage(databasePath);
    if (!damage.isEmpty())
        return false;
    if (IsRateStore(rateStorePath))
        return true;
    const QString shipped = ShippedRateStorePath();
    QFile::remove(rateStorePath);
    if (shipped.isEmpty() || !QFile::copy(shipped, rateStorePath)) {
        damage = EngineTexts::Get(EngineTexts::DefaultRatesNotCopied);
        return false;
    }
    // The copy keeps the shipped file's permissions; the project's store is
    // written on every close.
    QFile::setPermissions(rateStorePath, QFile::permissions(rateStorePath) | QFileDevice::WriteOwner);
    if (pbRatesReplaced)
        *pbRatesReplaced = true;
    return true;
}
