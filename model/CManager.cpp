/*
 * Creates and upgrades a project's SQLite database and offers nested transactions, statements,
 * queries, field conversion, id lookup and text escaping on top of it. Statement text leaves
 * through ToAnsi and result text returns through FromAnsi, so the two must agree on the encoding.
 * Execute and Query run WriteKeptLineFields before they reach the database; calls made directly on
 * m_db pass it by. Begin and commit calls are counted, and only the outermost pair sends a
 * statement.
 */
#include "model/CManager.h"

#include "core/CNumberText.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "core/StoredText.h"
#include "model/CUndoCommand.h"
#include "model/SQLite3Exception.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The layout of a project database. These texts end up in sqlite_master of
// every project file, so they are kept byte for byte, spacing included.
const char* const s_createStatements[] = {
    "CREATE TABLE transactions (id int, name VARCHAR( 256 ) NOT NULL , amount double not null, description TEXT NOT "
    "NULL , type int not null, parentId int not null, accountId int not null, targetAccountId int not null, "
    "categoryId int not null, vendorId int not null, repeatRuleId int not null, startDate int not null, startTime int "
    "not null, isChecked varchar(1) not null, PRIMARY KEY ( id ));",
    "CREATE TABLE accounts (id int not null,name VARCHAR( 256 ) NOT NULL ,orderInList int not null, number VARCHAR( "
    "256 ) NOT NULL ,type varchar(3) not null,currencyCode varchar(3) not null,bankName VARCHAR( 256 ) NOT NULL "
    ",description TEXT NOT NULL ,PRIMARY KEY ( id ));",
    "CREATE TABLE categories (id int not null,name VARCHAR( 256 ) NOT NULL ,type int not null,orderInList int not "
    "null, color varchar(8) not null,parentCategoryId int NOT NULL ,budget1 double not null,budget2 double not "
    "null,budget3 double not null,budget4 double not null,budget5 double not null,budget6 double not null,budget7 "
    "double not null,budget8 double not null,budget9 double not null,budget10 double not null,budget11 double not "
    "null,budget12 double not null,PRIMARY KEY ( id ));",
    "CREATE TABLE currency (code int not null,name VARCHAR( 256 ) NOT NULL ,codeStr varchar(3) not null,symbol "
    "varchar(7) not null);",
    "CREATE TABLE rates (id int,code int not null,rate double not null,date int not null,PRIMARY KEY ( id ));",
    "CREATE TABLE vendors (id int,name varchar(256) not null,address text not null,city varchar(250) not null,zip "
    "varchar(250) not null,state varchar(250) not null,country varchar(250) not null, phone varchar(250) not "
    "null,phoneMobile varchar(250) not null,skype varchar(250) not null,icq varchar(250) not null,email varchar(250) "
    "not null,contactsOther text not null,description text not null,PRIMARY KEY ( id ));",
    "CREATE TABLE errors (id int,categoryLimit double not null,categoryAmount double not null);",
    "CREATE TABLE projectSettings (id counter,startDate int not null,finishDate int not null,baseCurrency varchar(3) "
    "not null,projectVersion int not null, currencies text not null, PRIMARY KEY ( id ));",
    "CREATE TABLE reports (id int,name varchar(250) not null,reportType int not null,rangeType int not null,reportOwner "
    "int not null,startDate int not null,finishDate int not null,isAllAccounts varchar(1) not null,isAllCategories "
    "varchar(1) not null,accountsId text not null,categoriesId text not null, isTransactions varchar(1), PRIMARY KEY ( "
    "id ));",
    "CREATE TABLE repeatRules (id int,repeatType int not null,paramInt1 int not null,paramInt2 int not null,paramInt3 "
    "int not null,paramInt4 int not null,paramInt5 int not null,paramInt6 int not null,paramInt7 int not "
    "null,paramInt8 int not null,paramInt9 int not null,paramInt10 int not null,paramInt11 int not null,paramInt12 int "
    "not null,paramInt13 int not null,paramInt14 int not null,paramInt15 int not null,paramInt16 int not "
    "null,repeatCount int not null,repeatToDate int not null,PRIMARY KEY ( id ));",
    "CREATE TABLE reminders (id int,transactionId int not null,PRIMARY KEY ( id ));",
    "CREATE TABLE notes (dayId INT NOT NULL, content TEXT NOT NULL);",
    "CREATE TABLE shoping (id INT NOT NULL, name TEXT NOT NULL, priority INT NOT NULL, checkState INT NOT NULL, shop "
    "TEXT NOT NULL, category TEXT NOT NULL, comments TEXT NOT NULL, price TEXT NOT NULL, transactionsId TEXT NOT NULL "
    ");",
};
// The zero-based place of the shoping table in s_createStatements. A statement inserted before it
// moves this number.
const int s_shopingStatement = 12;

// The quoted numbers are stored as integers through the columns' int affinity. Version 6 keeps
// UpgradeDatabase from running its version 4 step on a new project.
const char s_defaultSettingsRow[] =
    "insert into projectSettings ( id, startDate, finishDate, baseCurrency, projectVersion, currencies ) values ('1', "
    "'20100101', '20111231', 'USD', '6', 'USD' )";

// IsProjectTable accepts just these names, so a table added to s_createStatements has to be added
// here too before GetMaxId takes it.
const std::array<const char*, 13> s_tableNames = {"transactions", "accounts",  "categories",      "currency", "rates",
                                                  "vendors",      "errors",    "projectSettings", "reports",
                                                  "repeatRules",  "reminders", "notes",           "shoping"};

// Applied in this order when storing and in the same order when loading.
const std::pair<QLatin1Char, QLatin1String> s_sqlTokens[] = {
    {QLatin1Char('"'), QLatin1String("__quotex2__")}, {QLatin1Char('\''), QLatin1String("__quotex1__")},
    {QLatin1Char('&'), QLatin1String("__amp__")},     {QLatin1Char('*'), QLatin1String("__star__")},
    {QLatin1Char(':'), QLatin1String("__dp__")},      {QLatin1Char('%'), QLatin1String("__per__")},
    {QLatin1Char('\\'), QLatin1String("__sl__")},     {QLatin1Char('/'), QLatin1String("__ls__")},
    {QLatin1Char('\r'), QLatin1String("__r__")},      {QLatin1Char('\n'), QLatin1String("__n__")},
};

} // namespace

CManager::CManager() = default;

const char* CManager::TransactionTableLayout()
{
    // Relies on the transactions table staying first in the list.
    return s_createStatements[0];
}

CManager::~CManager()
{
    m_db.Close();
}

bool CManager::IsTransactionOpen() const
{
    // SQLite turns autocommit off while a transaction is open, so 0 means one is running.
    return m_db.IsOpen() && sqlite3_get_autocommit(m_db.Handle()) == 0;
}

void CManager::BeginTransaction()
{
    if (m_nTransactionDepth == 0) {
        // Remembered until the batch ends, because commit and rollback must close the same kind of
        // scope that was opened here: a savepoint or a whole transaction.
        m_bJoinedTransaction = IsTransactionOpen();
        // The savepoint a batch takes inside a transaction it did not begin.
        m_db.Execute(m_bJoinedTransaction ? "savepoint ct_batch" : "begin transaction");
    }
    // Counted after the statement, so a begin that throws leaves the depth at 0.
    ++m_nTransactionDepth;
}

void CManager::CommitTransaction()
{
    if (m_nTransactionDepth == 0)
        return;
    // Of two nested batches, the inner commit only takes the depth from 2 to 1, and the outer one
    // writes. The depth falls before the statement runs, so after a commit that throws
    // RollbackTransaction returns early, while RollbackOpenTransaction still asks SQLite.
    if (--m_nTransactionDepth == 0)
        m_db.Execute(m_bJoinedTransaction ? "release savepoint ct_batch" : "commit transaction");
}

void CManager::RollbackTransaction()
{
    if (m_nTransactionDepth == 0)
        return;
    // A rollback at any level gives up the whole batch: a depth of 3 goes straight to 0, and the
    // commits of the outer levels then return without a statement.
    m_nTransactionDepth = 0;
    // Set ahead of the check below, so that it is also raised when SQLite has already ended the
    // transaction.
    m_bLinesMayDiffer = true;
    // SQLite ends a transaction by itself after some failures (a full disk,
    // no memory); there is nothing left to roll back then.
    if (!IsTransactionOpen())
        return;
    // Rolling back to a savepoint undoes its changes but leaves it in place, so it is released as
    // well. The transaction that was joined stays open for its owner.
    if (m_bJoinedTransaction) {
        m_db.Execute("rollback to savepoint ct_batch");
        m_db.Execute("release savepoint ct_batch");
    } else {
        m_db.Execute("rollback transaction");
    }
}

// Unlike RollbackTransaction, this ends the whole SQLite transaction, including one that a batch
// had merely joined, and it works at depth 0 too.
void CManager::RollbackOpenTransaction()
{
    // Asked before the depth is reset, since the depth is half of the condition.
    if (m_nTransactionDepth > 0 || IsTransactionOpen())
        m_bLinesMayDiffer = true;
    m_nTransactionDepth = 0;
    m_bJoinedTransaction = false;
    if (IsTransactionOpen())
        m_db.Execute("rollback transaction");
}

bool CManager::IsProjectTable(const QString& table)
{
    for (const char* name : s_tableNames)
        if (table == QLatin1String(name))
            return true;
    return false;
}

QByteArray CManager::ToAnsi(const QString& text) const
{
    // Without the helper the text is UTF-8, and FromAnsi makes the same choice, so a text survives
    // the round trip only while m_pUtilFuncs is set or unset for both.
    return m_pUtilFuncs ? m_pUtilFuncs->WideToAnsi(text) : text.toUtf8();
}

QString CManager::FromAnsi(const QByteArray& text) const
{
    return m_pUtilFuncs ? m_pUtilFuncs->AnsiToWide(text) : QString::fromUtf8(text);
}

int CManager::Execute(const QString& sql, const SQLite3Params& params)
{
    WriteKeptLineFields();
    return m_db.Execute(ToAnsi(sql).constData(), params);
}

SQLite3Table CManager::Query(const QString& sql, const SQLite3Params& params)
{
    WriteKeptLineFields();
    return m_db.QueryTable(ToAnsi(sql).constData(), params);
}

QString CManager::FieldToText(const SQLite3Table& table, int column) const
{
    const char* text = table.FieldText(column);
    // A null field pointer reads as an empty text. The number readers below go through here too,
    // so they parse text and do not use SQLite's own numeric values.
    return FromAnsi(QByteArray(text ? text : ""));
}

int CManager::FieldToInt(const SQLite3Table& table, int column) const
{
    return CNumberText::ToInt(FieldToText(table, column));
}

double CManager::FieldToDouble(const SQLite3Table& table, int column) const
{
    return CNumberText::ToDouble(FieldToText(table, column));
}

// The months of the period are built next, with a balance store per
// account: a damaged period must end the load before it asks for millions.
void CManager::RefuseImplausiblePeriod(const CTime& start, const CTime& finish)
{
    const QString damage = CProject::PeriodDamage(start, finish);
    if (!damage.isEmpty())
        throw SQLite3Exception(SQLite3Exception::WrapperError,
                               EngineTexts::Get(EngineTexts::SettingsDamaged).arg(damage).toUtf8().constData());
}

QStringList CManager::TableNames()
{
    QStringList names;
    for (const char* name : s_tableNames)
        names << QString::fromLatin1(name);
    return names;
}

// The statements have no "if not exists", so the path must not name a database that already holds
// these tables.
void CManager::CreateDatabase(const QString& path)
{
    m_db.Close();
    m_strDbPath = path;
    m_db.Open(ToAnsi(path).constData());
    // A new project's database is a working copy like an opened one's: its
    // commits never wait for the disk (see CTovrinDoc::CLoadedProject).
    m_db.Execute("PRAGMA synchronous=OFF");
    for (const char* statement : s_createStatements)
        m_db.Execute(statement);
    m_db.Execute(s_defaultSettingsRow);
}

// Two independent steps: the reports column is added whatever the version is, and the shoping
// table belongs to the move from version 4 to 5.
void CManager::UpgradeDatabase()
{
    bool hasIsTransactions = false;
    SQLite3Table columns = m_db.QueryTable("PRAGMA table_info(reports)");
    for (int row = 0; row < columns.RowCount(); ++row) {
        columns.SelectRow(row);
        // Column 1 of table_info holds the column's name.
        if (FieldToText(columns, 1) == QLatin1String("isTransactions"))
            hasIsTransactions = true;
    }
    // The column allows NULL, which is what existing reports get, so readers must expect it.
    if (!hasIsTransactions)
        m_db.Execute("alter table reports add column isTransactions varchar(1);");

    SQLite3Table version = m_db.QueryTable("select projectVersion from projectSettings");
    if (version.RowCount() < 1)
        return;
    version.SelectRow(0);
    if (FieldToInt(version, 0) != 4)
        return;
    // Looked up first, because creating a table that already exists would fail.
    SQLite3Table shoping = m_db.QueryTable("select * from sqlite_master where name='shoping'");
    if (shoping.RowCount() == 0)
        m_db.Execute(s_createStatements[s_shopingStatement]);
    // Written last: if creating the table throws, the version stays 4 and the next call tries the
    // step again.
    m_db.Execute("Update projectSettings set projectVersion='5'");
}

// The table must have an id column; currency and notes are accepted names that lack one.
int CManager::GetMaxId(const QString& table)
{
    // A table name cannot be bound; only the project's own names are let in.
    if (!IsProjectTable(table))
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Unknown table");
    // The name is joined into the SQL text, so the check above has to stay ahead of this line.
    SQLite3Table result = Query(QStringLiteral("select max(id) from ") + table);
    if (result.RowCount() < 1)
        return 0;
    result.SelectRow(0);
    return FieldToInt(result, 0);
}

int CManager::GetMaxCategoryOrder()
{
    SQLite3Table result = m_db.QueryTable("select max(orderInList) from categories");
    if (result.RowCount() < 1)
        return 0;
    result.SelectRow(0);
    return FieldToInt(result, 0);
}

int CManager::GetMaxTransactionId()
{
    return GetMaxId(QStringLiteral("transactions"));
}

int CManager::GetMaxAccountId()
{
    return GetMaxId(QStringLiteral("accounts"));
}

int CManager::GetMaxCategoryId()
{
    return GetMaxId(QStringLiteral("categories"));
}

// Gives one more than the highest id stored or noted: with 12 in the table and 15 noted, the
// result is 16. The new id is not reserved, so a second call returns the same number unless the id
// is stored or passed to NoteIdInUse in between.
int CManager::GetFreshId(IdKind kind)
{
    int stored = 0;
    switch (kind) {
    case IdKind::Transaction:
        stored = GetMaxTransactionId();
        break;
    case IdKind::Account:
        stored = GetMaxAccountId();
        break;
    case IdKind::Category:
        stored = GetMaxCategoryId();
        break;
    }
    // The stored maximum is noted as well, so deleting the newest row later does not bring its id
    // back.
    NoteIdInUse(kind, stored);
    return m_highestIds[size_t(kind)] + 1;
}

void CManager::NoteIdInUse(IdKind kind, int id)
{
    int& highest = m_highestIds[size_t(kind)];
    // The mark only rises here; a lower id leaves it alone.
    highest = std::max(highest, id);
}

int CManager::GetMaxReportId()
{
    return GetMaxId(QStringLiteral("reports"));
}

QString CManager::EscapeSqlText(const QString& given) const
{
    // Whatever way a text came in by, it is stored as the program's own
    // writers write it.
    const QString text = StoredText::Cleaned(given);
    // Most texts hold nothing that the escaping changes: plain ASCII without
    // "=" or a token character. They are stored as they are, without the
    // passes below (a period change escapes every transaction's texts).
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
        const char16_t c = ch.unicode();
        // These characters take the long way because EncodeEscapedUtf8 may rewrite them.
        if (c >= 0x80 || c == u'=')
            return false;
        for (const auto& token : s_sqlTokens)
            if (c == token.first.unicode())
                return false;
        return true;
    });
    if (plain)
        return text;
    QString stored = CUtilFuncs::EncodeEscapedUtf8(text);
    // In this loop a/b becomes a__ls__b. Tokens consist of letters, digits and underscores, none
    // of which is replaced itself, so a later pass leaves the earlier results alone. A new token
    // has to keep to that.
    for (const auto& [character, token] : s_sqlTokens)
        stored.replace(character, token);
    return stored;
}

QString CManager::UnescapeSqlText(const QString& stored) const
{
    QString text = CUtilFuncs::DecodeEscapedUtf8(stored);
    // Turns __per__ back into %. The same table serves both directions, so changing a token would
    // leave texts already stored under the old one unconverted.
    for (const auto& [character, token] : s_sqlTokens)
        text.replace(token, QString(character));
    return text;
}

QString CManager::EscapeCommandField(const QString& text) const
{
    // Undo commands have their own field format, separate from the SQL tokens above.
    return CUndoCommand::EscapeField(text);
}
