// Statements of a checking and a savings account, as a person imports
// them month after month through the Import command, in whatever order
// they come: every balance and every transfer count is what the files
// give, whether the program stays open between files or the project is
// closed and opened again, and an import undone and made again changes
// nothing of that. QIF and CSV alike.
#include "../document/FilesTestTools.h"
#include "ExchangeTestTools.h"

#include "exchange/CDlgImport.h"
#include "exchange/ExchangeDialogs.h"
#include "model/SQLite3DB.h"
#include "model/SQLite3Table.h"

#include <QLineEdit>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <map>

using namespace ExchangeTest;

namespace {

// One line of a statement: a transfer to or from the other account (its
// sign says which way), or an income or expense of the account alone.
struct CLine
{
    QDate day;
    double amount = 0.0;
    QString title;
    bool bTransfer = false;
};

// One account's statement of a stretch of days.
struct CStatement
{
    QString account;
    QString other;
    QList<CLine> lines;
};

QByteArray Qif(const CStatement& statement)
{
    QByteArray text = "!Account\nN" + statement.account.toUtf8() + "\nTBank\n^\n!Type:Bank\n";
    for (const CLine& line : statement.lines)
        text += "D" + line.day.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + "\nT" +
                QByteArray::number(line.amount, 'f', 2) + "\nP" + line.title.toUtf8() + "\n" +
                (line.bTransfer ? "L[" + statement.other.toUtf8() + "]\n" : QByteArray()) + "^\n";
    return text;
}

// The program's own layout, one block: the receiving account's row names
// the sender as its account and the block's account as its target.
QByteArray Csv(const CStatement& statement)
{
    QByteArray text = "Transactions\nAccount:,\"" + statement.account.toUtf8() +
                      "\"\n#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
    int number = 1;
    for (const CLine& line : statement.lines) {
        const bool out = line.amount < 0;
        const QByteArray type = line.bTransfer ? "Transfer" : (out ? "Expense" : "Income");
        const QString account = line.bTransfer && !out ? statement.other : statement.account;
        const QString target = !line.bTransfer ? QStringLiteral("-") : (out ? statement.other : statement.account);
        text += QByteArray::number(number++) + ",\"" + line.day.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() +
                "\",\"12:00\"," + line.title.toUtf8() + "," + type + ",\"" + account.toUtf8() + "\"," +
                (target == QLatin1String("-") ? QByteArray("-") : "\"" + target.toUtf8() + "\"") + ",\"-\",\"" +
                QByteArray::number(line.amount, 'f', 2) + "\",EUR,-,\"\"\n";
    }
    return text;
}

QString Cents(double value)
{
    return QString::number(std::round(value * 100) / 100, 'f', 2);
}

QDate Day(int year, int month, int day)
{
    return QDate(year, month, day);
}

// A weekly standing order of 50.00 from Checking to Savings every Friday,
// which the savings bank books on the next business day: Tuesday 21 May
// 2024 after Whit Monday. May and June, a statement of each a month.
QList<CStatement> StandingOrder2024()
{
    const auto out = [](int month, int day) { return CLine{Day(2024, month, day), -50.0, "STANDING ORDER", true}; };
    const auto in = [](int month, int day) { return CLine{Day(2024, month, day), 50.0, "FROM CHECKING", true}; };
    return {
        {"Checking", "Savings", {{Day(2024, 5, 2), 1500.0, "SALARY", false}, out(5, 17), out(5, 24), out(5, 31)}},
        {"Savings", "Checking", {in(5, 21), in(5, 27)}},
        {"Checking", "Savings", {out(6, 7)}},
        {"Savings", "Checking", {in(6, 3), in(6, 10)}},
    };
}

// The same a year later, taken newest first: Savings' June (2 and 10
// June 2025), Checking's June (6 June), Checking's May (30 May).
QList<CStatement> NewestFirst2025()
{
    return {
        {"Savings", "Checking", {{Day(2025, 6, 2), 50.0, "FROM CHECKING", true}, {Day(2025, 6, 10), 50.0, "FROM CHECKING", true}}},
        {"Checking", "Savings", {{Day(2025, 6, 6), -50.0, "STANDING ORDER", true}}},
        {"Checking", "Savings", {{Day(2025, 5, 2), 500.0, "SALARY", false}, {Day(2025, 5, 30), -50.0, "STANDING ORDER", true}}},
    };
}

bool IsHoliday(const QDate& day)
{
    // New Year, Easter Monday, Whit Monday and Christmas of the two years.
    static const QList<QDate> days = {Day(2024, 1, 1),  Day(2024, 4, 1),   Day(2024, 5, 20), Day(2024, 12, 25),
                                      Day(2024, 12, 26), Day(2025, 1, 1),  Day(2025, 4, 21), Day(2025, 6, 9),
                                      Day(2025, 12, 25), Day(2025, 12, 26)};
    return day.dayOfWeek() > 5 || days.contains(day);
}

QDate NextBusinessDay(QDate day)
{
    do
        day = day.addDays(1);
    while (IsHoliday(day));
    return day;
}

// Twenty-four months of both accounts, a statement each a month: the
// standing order, withdrawals from Savings into Checking booked the same
// day or the next business day, and one-off transfers of their own
// amounts booked up to three days later; salaries and interest beside.
QList<CStatement> TwoYears()
{
    std::map<QDate, QList<CLine>> checking;
    std::map<QDate, QList<CLine>> savings;
    QRandomGenerator random(20261218);
    for (QDate day(2024, 1, 1); day.year() < 2026; day = day.addDays(1)) {
        if (day.day() == 1)
            checking[day] << CLine{day, 2000.0, "SALARY", false};
        if (day.day() == 28)
            savings[day] << CLine{day, 0.37, "INTEREST", false};
        if (day.dayOfWeek() == Qt::Friday) {
            checking[day] << CLine{day, -50.0, "STANDING ORDER", true};
            const QDate booked = NextBusinessDay(day);
            savings[booked] << CLine{booked, 50.0, "STANDING ORDER", true};
        }
        if (day.dayOfWeek() == Qt::Wednesday && random.bounded(3) == 0 && day < Day(2025, 12, 20)) {
            const double amount = 20.0 * (1 + random.bounded(10));
            savings[day] << CLine{day, -amount, "WITHDRAWAL", true};
            const QDate booked = random.bounded(2) == 0 ? day : NextBusinessDay(day);
            checking[booked] << CLine{booked, amount, "FROM SAVINGS", true};
        }
        if (day.day() == 12 && day < Day(2025, 12, 20)) {
            const double amount = 100.0 + day.month() + day.year() % 10 / 100.0;
            checking[day] << CLine{day, -amount, "TRANSFER", true};
            const QDate booked = day.addDays(random.bounded(4));
            savings[booked] << CLine{booked, amount, "TRANSFER", true};
        }
    }
    QList<CStatement> statements;
    for (int month = 0; month < 24; ++month) {
        const QDate first = Day(2024, 1, 1).addMonths(month);
        for (const auto& [name, lines] : {std::make_pair(QStringLiteral("Checking"), &checking),
                                          std::make_pair(QStringLiteral("Savings"), &savings)}) {
            CStatement statement{name, name == QLatin1String("Checking") ? "Savings" : "Checking", {}};
            for (auto it = lines->lower_bound(first); it != lines->end() && it->first < first.addMonths(1); ++it)
                statement.lines += it->second;
            statements << statement;
        }
    }
    return statements;
}

// What the statements give: each account's sum and the transfers counted
// from the sending side.
struct CSums
{
    QStringList balances;
    int nTransfers = 0;
};

CSums SumsOf(const QList<CStatement>& statements)
{
    std::map<QString, double> sums{{QStringLiteral("Checking"), 0.0}, {QStringLiteral("Savings"), 0.0}};
    CSums result;
    for (const CStatement& statement : statements)
        for (const CLine& line : statement.lines) {
            sums[statement.account] += line.amount;
            result.nTransfers += line.bTransfer && line.amount < 0 ? 1 : 0;
        }
    for (const auto& [name, sum] : sums)
        result.balances << name + u'=' + Cents(sum);
    return result;
}

// The order the statements are imported in, by their place in the list.
QList<int> Ordered(int count, const QString& how)
{
    QList<int> order;
    for (int i = 0; i < count; ++i)
        order << i;
    if (how == QLatin1String("one account after the other"))
        std::stable_sort(order.begin(), order.end(), [](int a, int b) { return a % 2 < b % 2; });
    else if (how == QLatin1String("newest first"))
        std::reverse(order.begin(), order.end());
    else if (how == QLatin1String("shuffled"))
        std::shuffle(order.begin(), order.end(), QRandomGenerator(4711));
    return order;
}

// Runs the import dialog on a path and presses OK, as a person does.
class CImportOnly : public CScriptedChoice
{
public:
    CImportResult RunImport(const CImportRequest& request) override
    {
        CDlgImport dialog(&g_language, &g_utilFuncs, nullptr);
        FillImportDialog(dialog, request);
        dialog.OnInitDialog();
        dialog.PathEdit()->setText(strPath);
        dialog.OnImportOk();
        return ImportResultOf(dialog);
    }
    QString strPath;
};

} // namespace

class tst_ImportStatements : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CProjectDoc> m_pProject;
    CImportOnly m_factory;
    QTemporaryDir m_files;
    int m_nFiles = 0;

    CTovrinDoc& Doc() { return m_pProject->Doc(); }

    void NewProject()
    {
        m_pProject = std::make_unique<CProjectDoc>(m_pEnv->settings);
        m_pProject->WidenPeriod(CTime(2024, 1, 1, 0, 0, 0), CTime(2025, 12, 31, 23, 59, 59));
        m_pProject->AddAccount(QStringLiteral("Checking"), CAccount::Checking);
        m_pProject->AddAccount(QStringLiteral("Savings"), CAccount::Saving);
        Doc().RebuildAccountFilter();
        Doc().SaveProject(QString());
        QVERIFY(FilesTest::SettleSaves(Doc()));
    }

    // One file of the statements, one block each.
    void Import(const QList<CStatement>& statements, bool qif)
    {
        m_factory.strPath = QDir(m_files.path())
                                .filePath(QStringLiteral("statement%1.%2").arg(++m_nFiles).arg(qif ? "qif" : "csv"));
        QByteArray text;
        for (const CStatement& statement : statements)
            text += qif ? Qif(statement) : Csv(statement);
        QVERIFY(WriteText(m_factory.strPath, text));
        Doc().OnImport();
    }
    void Import(const CStatement& statement, bool qif) { Import(QList<CStatement>{statement}, qif); }

    // The program ends after the save and starts again on the file.
    void Reopen()
    {
        QVERIFY(FilesTest::SettleSaves(Doc()));
        const QString path = Doc().GetProjectPath();
        m_pProject->pDoc.reset();
        m_pProject->pDoc = std::make_unique<CTestDoc>(m_pEnv->settings);
        QVERIFY(Doc().OpenProjectFile(path));
    }

    CSums Held()
    {
        std::map<QString, double> totals;
        CSums held;
        for (const CAccount& account : Doc().m_accounts)
            totals[account.m_strName] = 0.0;
        for (CMonth& month : *Doc().m_pMonths)
            for (CDay& day : month.m_days)
                for (CTransaction& t : day.m_transactions) {
                    totals[t.m_pAccount->m_strName] += (t.IsIncome() ? 1.0 : -1.0) * t.GetAmount();
                    if (t.IsTransfer() && t.m_pTargetAccount) {
                        totals[t.m_pTargetAccount->m_strName] += t.GetAmount();
                        ++held.nTransfers;
                    }
                }
        for (const auto& [name, total] : totals)
            held.balances << name + u'=' + Cents(total);
        return held;
    }

private slots:
    void init()
    {
        m_pEnv = std::make_unique<CEnvironment>();
        UseLanguage(0, m_pEnv->settings);
        CDialogFactory::Register(&m_factory);
        m_nFiles = 0;
    }
    void cleanup()
    {
        m_pProject.reset();
        m_pEnv.reset();
        CLocaleInfo::ResetUserDefault();
    }

    // Each row: the statements, the order they come in, whether the project
    // is closed and opened again after each file, and the balances and
    // transfer count the files give, checked after the last file and, where
    // a step undoes an import and makes it again, after that too.
    void sequencesGiveTheFilesSums_data()
    {
        QTest::addColumn<bool>("qif");
        QTest::addColumn<QString>("statements");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("reopen");
        for (const bool qif : {true, false}) {
            const char* format = qif ? "QIF" : "CSV";
            QTest::addRow("%s, standing order, natural order", format) << qif << "2024" << "as they come" << false;
            QTest::addRow("%s, standing order, closed between files", format)
                << qif << "2024" << "as they come" << true;
            QTest::addRow("%s, standing order, newest first", format) << qif << "2024" << "newest first" << false;
            QTest::addRow("%s, standing order, both accounts a file", format)
                << qif << "2024" << "two accounts a file" << false;
            QTest::addRow("%s, equal distances, newest first", format) << qif << "2025" << "as they come" << false;
            QTest::addRow("%s, equal distances, closed between files", format)
                << qif << "2025" << "as they come" << true;
            QTest::addRow("%s, two years interleaved", format) << qif << "two years" << "as they come" << false;
            QTest::addRow("%s, two years, one account after the other", format)
                << qif << "two years" << "one account after the other" << false;
            QTest::addRow("%s, two years newest first", format) << qif << "two years" << "newest first" << false;
            QTest::addRow("%s, two years shuffled", format) << qif << "two years" << "shuffled" << false;
            QTest::addRow("%s, two years, both accounts a file", format)
                << qif << "two years" << "two accounts a file" << false;
        }
        QTest::addRow("QIF, two years shuffled, closed between files") << true << "two years" << "shuffled" << true;
        QTest::addRow("CSV, two years interleaved, closed between files")
            << false << "two years" << "as they come" << true;
    }
    void sequencesGiveTheFilesSums()
    {
        QFETCH(bool, qif);
        QFETCH(QString, statements);
        QFETCH(QString, order);
        QFETCH(bool, reopen);
        const QList<CStatement> all = statements == QLatin1String("2024")   ? StandingOrder2024()
                                      : statements == QLatin1String("2025") ? NewestFirst2025()
                                                                            : TwoYears();
        const CSums files = SumsOf(all);
        NewProject();
        const QList<int> indexes = Ordered(int(all.size()), order);
        // Both accounts' statements of a month in one file, as a program
        // writes all accounts.
        const int perFile = order == QLatin1String("two accounts a file") ? 2 : 1;
        for (qsizetype i = 0; i < indexes.size(); i += perFile) {
            QList<CStatement> file;
            for (qsizetype k = i; k < std::min(indexes.size(), i + perFile); ++k)
                file << all[indexes[k]];
            Import(file, qif);
            if (reopen)
                Reopen();
        }
        const CSums held = Held();
        QCOMPARE(held.balances, files.balances);
        QCOMPARE(held.nTransfers, files.nTransfers);
        // Nothing the import asked or said was a question.
        for (const CShownMessage& message : std::as_const(m_pEnv->messages.shown)) {
            QVERIFY2(!message.text.contains(QStringLiteral("more than 4 days away")), qPrintable(message.text));
            QVERIFY2(!message.text.contains(QStringLiteral("already in the project (the same")),
                     qPrintable(message.text));
        }
        // What the project file holds is the same.
        Reopen();
        const CSums reopened = Held();
        QCOMPARE(reopened.balances, files.balances);
        QCOMPARE(reopened.nTransfers, files.nTransfers);
    }

    // Checking's January, then Savings' January; its import undone and the
    // same file imported again (as the message about missing rates
    // advises): the transfer stays one, whether the program stayed open,
    // was closed before the Undo, or the Undo was redone first.
    void importUndoneAndMadeAgain_data()
    {
        QTest::addColumn<bool>("qif");
        QTest::addColumn<QString>("steps");
        for (const bool qif : {true, false}) {
            const char* format = qif ? "QIF" : "CSV";
            QTest::addRow("%s, undo, import again", format) << qif << "undo import";
            QTest::addRow("%s, closed, undo, import again", format) << qif << "reopen undo import";
            QTest::addRow("%s, undo, closed, import again", format) << qif << "undo reopen import";
            QTest::addRow("%s, undo, redo", format) << qif << "undo redo";
            QTest::addRow("%s, undo, redo, closed", format) << qif << "undo redo reopen";
        }
    }
    void importUndoneAndMadeAgain()
    {
        QFETCH(bool, qif);
        QFETCH(QString, steps);
        const CStatement checking{"Checking",
                                  "Savings",
                                  {{Day(2025, 1, 2), 2000.0, "SALARY", false},
                                   {Day(2025, 1, 29), -50.0, "TO SAVINGS", true}}};
        const CStatement savings{"Savings",
                                 "Checking",
                                 {{Day(2025, 1, 30), 50.0, "FROM CHECKING", true},
                                  {Day(2025, 1, 31), 0.10, "INTEREST", false}}};
        const QStringList expected = {"Checking=1950.00", "Savings=50.10"};
        NewProject();
        Import(checking, qif);
        Import(savings, qif);
        QCOMPARE(Held().balances, expected);
        QCOMPARE(Held().nTransfers, 1);
        for (const QString& step : steps.split(u' ')) {
            if (step == QLatin1String("undo"))
                Doc().Undo();
            else if (step == QLatin1String("redo"))
                Doc().Redo();
            else if (step == QLatin1String("reopen"))
                Reopen();
            else
                Import(savings, qif);
        }
        QCOMPARE(Held().balances, expected);
        QCOMPARE(Held().nTransfers, 1);
        // And the next statement of Savings, which repeats nothing: its
        // transfer pairs with Checking's February one.
        Import({"Checking", "Savings", {{Day(2025, 2, 27), -75.0, "TO SAVINGS", true}}}, qif);
        Import({"Savings", "Checking", {{Day(2025, 3, 3), 75.0, "FROM CHECKING", true}}}, qif);
        QCOMPARE(Held().balances, QStringList({"Checking=1875.00", "Savings=125.10"}));
        QCOMPARE(Held().nTransfers, 2);
    }

    // A statement that holds only transfers the project has from the other
    // account's file brings nothing new, but pairs them: that is saved at
    // once (the program may end without its own close) and is one step of
    // Undo, so the next month's transfer is not taken for one of them.
    void pairingAloneIsSavedAndUndone_data()
    {
        QTest::addColumn<bool>("qif");
        QTest::newRow("QIF") << true;
        QTest::newRow("CSV") << false;
    }
    void pairingAloneIsSavedAndUndone()
    {
        QFETCH(bool, qif);
        NewProject();
        auto& doc = static_cast<CTestDoc&>(Doc());
        Import({"Checking", "Savings", {{Day(2025, 3, 1), 1000.0, "SALARY", false}, {Day(2025, 3, 28), -50.0, "TO SAVINGS", true}}},
               qif);
        const qsizetype saves = doc.savedPaths.size();
        const size_t undos = doc.m_undoList.size();
        Import({"Savings", "Checking", {{Day(2025, 3, 28), 50.0, "FROM CHECKING", true}}}, qif);
        QCOMPARE(doc.savedPaths.size(), saves + 1);
        QCOMPARE(doc.m_undoList.size(), undos + 1);
        // The file holds the pairing: the next statement of Savings, with
        // a transfer a few days later, keeps that one.
        Reopen();
        Import({"Savings",
                "Checking",
                {{Day(2025, 4, 1), 50.0, "FROM CHECKING", true}, {Day(2025, 4, 2), 1.23, "INTEREST", false}}},
               qif);
        QCOMPARE(Held().nTransfers, 2);
        QCOMPARE(Held().balances, QStringList({"Checking=900.00", "Savings=101.23"}));
    }

    // A project whose sides were kept by a version that kept no days: its
    // one-sided transfer still pairs with the other account's record, the
    // table takes the days, and the project still opens.
    void sidesOfAnOlderVersionAreTakenOn_data()
    {
        QTest::addColumn<bool>("qif");
        QTest::newRow("QIF") << true;
        QTest::newRow("CSV") << false;
    }
    void sidesOfAnOlderVersionAreTakenOn()
    {
        QFETCH(bool, qif);
        NewProject();
        CManager& manager = Doc().m_manager;
        Import({"Checking", "Savings", {{Day(2025, 3, 1), 1000.0, "SALARY", false}, {Day(2025, 3, 28), -50.0, "TO SAVINGS", true}}},
               qif);
        // The table as the older version made it, with the side it kept.
        SQLite3DB& db = manager.GetDatabase();
        const int id = QByteArray(db.QueryTable("select id from importedTransferSides").FieldText(0)).toInt();
        db.Execute("drop table importedTransferSides");
        db.Execute("create table importedTransferSides (id int not null, side int not null, primary key ( id ))");
        db.Execute(QByteArray("insert into importedTransferSides values (" + QByteArray::number(id) + ", 1)").constData());
        Import({"Savings", "Checking", {{Day(2025, 3, 31), 50.0, "FROM CHECKING", true}}}, qif);
        QCOMPARE(Held().nTransfers, 1);
        QCOMPARE(Held().balances, QStringList({"Checking=950.00", "Savings=50.00"}));
        SQLite3Table row = db.QueryTable("select side, sourceDay, targetDay from importedTransferSides");
        QCOMPARE(row.RowCount(), 1);
        QCOMPARE(QByteArray(row.FieldText(0)), QByteArray("3"));
        QCOMPARE(QByteArray(row.FieldText(1)), QByteArray("20250328"));
        QCOMPARE(QByteArray(row.FieldText(2)), QByteArray("20250331"));
        QCOMPARE(CTovrinDoc::DatabaseDamageOf(manager.GetDatabasePath()), QString());
        // The pairing alone is taken back: the transfer is Checking's again,
        // and the same file pairs once more.
        Doc().Undo();
        QCOMPARE(CountRows(Doc(), "select count(*) from importedTransferSides where side = 1"), 1);
        Reopen();
        Import({"Savings", "Checking", {{Day(2025, 3, 31), 50.0, "FROM CHECKING", true}}}, qif);
        QCOMPARE(Held().nTransfers, 1);
        QCOMPARE(Held().balances, QStringList({"Checking=950.00", "Savings=50.00"}));
    }
};

QTEST_MAIN(tst_ImportStatements)
#include "tst_ImportStatements.moc"
