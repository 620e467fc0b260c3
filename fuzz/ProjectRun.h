#pragma once

// Projects made the way a person makes them, proved to open again. A run
// takes its choices from a string of bytes (a fixed seed's in the suite, the
// fuzzer's input in fuzz_ProjectRun) and works through the program's own
// commands with them: new transactions and series through the sheet, the
// transaction list's edits, drags and pastes on the month grid, group edits,
// imports of the project's own exports and of mutated ones, changes of the
// period with days picked in mid-month, currencies and rates, accounts and
// categories added, renamed and deleted, budgets set (mostly small ones on
// categories that hold expense lines, so that most runs meet overruns),
// overruns acknowledged and read as the over-budget page shows them,
// transactions moved to other categories and the categories acknowledged
// overruns name deleted, undo and redo. Texts are anything
// the bytes give, control characters included. Every so many commands the
// project is saved and opened again beside the one in use: the open must
// pass its check without a message, and every table must read as it was
// saved.

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "document/CDialogFactory.h"
#include "document/CGroupEdit.h"
#include "document/COverrunRows.h"
#include "document/CTovrinDoc.h"
#include "exchange/CCsvReader.h"
#include "exchange/CCsvWriter.h"
#include "exchange/CImportTarget.h"
#include "exchange/CImportText.h"
#include "exchange/CQifReader.h"
#include "exchange/CQifWriter.h"
#include "model/CClipboardText.h"
#include "model/CRateManager.h"
#include "model/SQLite3Exception.h"
#include "platform/CClock.h"
#include "platform/CFolders.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/CUiServices.h"
#include "platform/DialogResults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace ProjectRun {

// The run's choices, read from the bytes in order; past their end every
// choice is the first one.
class CChoices
{
public:
    explicit CChoices(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    bool AtEnd() const { return m_nPos >= m_bytes.size(); }
    int Byte() { return AtEnd() ? 0 : uchar(m_bytes.at(m_nPos++)); }
    // 0 to n - 1.
    int Pick(int n)
    {
        if (n <= 1)
            return 0;
        const int value = (Byte() << 8) | Byte();
        return value % n;
    }
    bool Chance(int percent) { return Pick(100) < percent; }
    // A text as a person might type or paste it: mostly words, now and
    // then any character at all (control characters, quotes, the escaping
    // tokens, characters beyond Latin).
    QString Text(int most)
    {
        static const char* const words[] = {"Rent",    "Food", "Lunch", "Salary",       "a'b", "x\"y",  "50%", "a/b\\c",
                                            "__amp__", "=3D",  "k:l",   "line\r\nnext", "\t",  "Ärger", "Жук", "*"};
        QString text;
        const int length = Pick(most + 1);
        while (text.size() < length) {
            if (Chance(70)) {
                text += QString::fromUtf8(words[Pick(int(std::size(words)))]);
            } else {
                const int kind = Pick(4);
                const char16_t c = kind == 0   ? char16_t(Pick(0x20))
                                   : kind == 1 ? char16_t(0x7f + Pick(0x21))
                                   : kind == 2 ? char16_t(0x20 + Pick(0x5f))
                                               : char16_t(0xa0 + Pick(0xd700 - 0xa0));
                text += QChar(c);
            }
        }
        return text.left(most);
    }
    QByteArray Bytes(int most)
    {
        QByteArray bytes;
        for (int n = Pick(most + 1); n > 0; --n)
            bytes.append(char(Byte()));
        return bytes;
    }

private:
    QByteArray m_bytes;
    qsizetype m_nPos = 0;
};

// Messages are counted; a question is answered Yes, as a person who goes
// on would.
class CMessages : public CMessageBox
{
public:
    int Show(const QString& text, const QString&, int, int buttons) override
    {
        shown << text;
        return buttons == ButtonsYesNo ? IDYES : UnattendedAnswer(buttons);
    }
    QStringList shown;
};

// The dialogs the commands open, answered with the run's values.
class CAnswers : public CDialogFactory
{
public:
    CNewTransactionResult newTransaction;
    CCalendarPeriodResult period;
    // The file an import reads, and its kind.
    QByteArray importBytes;
    bool bImportCsv = false;

    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest& request) override
    {
        // A sheet that refuses what was typed stays open, and the person
        // then cancels it.
        if (request.acceptValues && !request.acceptValues(newTransaction)) {
            CNewTransactionResult cancelled;
            cancelled.nModalResult = IDCANCEL;
            return cancelled;
        }
        return newTransaction;
    }
    CCalendarPeriodResult RunCalendarPeriod(const CCalendarPeriodRequest&) override { return period; }
    CSelectAccountResult RunSelectAccount(const CSelectAccountRequest& request) override
    {
        CSelectAccountResult result;
        result.nModalResult = IDOK;
        if (request.pAccounts && !request.pAccounts->empty())
            result.strChosenName = request.pAccounts->front().m_strName;
        return result;
    }
    // As the import dialog runs a reader: one batch, one undo record.
    CImportResult RunImport(const CImportRequest& request) override
    {
        CImportResult result;
        result.nModalResult = IDOK;
        CImportTarget target;
        target.pManager = request.pManager;
        target.pProject = request.pProject;
        target.pAccounts = request.pAccounts;
        target.pCategories = request.pCategories;
        target.pMonths = request.pMonths;
        target.pSettings = request.pSettings;
        target.pCalculator = request.pCalculator;
        target.pUtilFuncs = &g_utilFuncs;
        target.pLanguage = &g_language;
        const CImportText text = CImportText::FromBytes(importBytes);
        try {
            target.RunBatch([&] {
                if (bImportCsv)
                    CCsvReader(target).Read(text);
                else
                    CQifReader(target).Read(text);
                target.ThrowIfRefused();
            });
        } catch (const std::exception&) {
            result.bRolledBack = true;
            return result;
        } catch (const CImportRefused&) {
            result.bRolledBack = true;
            return result;
        } catch (const CImportCancelled&) {
            result.bRolledBack = true;
            return result;
        }
        result.bImported = !target.report.IsEmpty();
        if (result.bImported)
            result.undoRecords.push_back(target.TakeUndoRecord());
        return result;
    }
};

// The run's surroundings: a folder of its own with the shipped rate store
// and the projects folder, today pinned in the middle of the years the
// period dialog offers, and the seams answered by the run.
class CEnvironment
{
public:
    CEnvironment()
    {
        install = QDir(dir.path()).filePath(QStringLiteral("install"));
        projects = QDir(dir.path()).filePath(QStringLiteral("projects"));
        QDir().mkpath(QDir(install).filePath(QStringLiteral("Resources")));
        QDir().mkpath(projects);
        WriteRateStore(QDir(install).filePath(QStringLiteral("Resources/default.dat")));
        CFolders::SetInstallFolder(install);
        CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1009"), projects);
        CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1002"), QString());
        CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1041"), QString());
        CClock::SetFixed(CTime(2024, 11, 15, 12, 0, 0).GetTime());
        CMessageBox::Register(&messages);
        CUiServices::Register(&ui);
        CDialogFactory::Register(&answers);
        settings.defaultCurrency = QStringLiteral("EUR");
        settings.language = QStringLiteral("en");
    }
    ~CEnvironment()
    {
        CDialogFactory::Register(nullptr);
        CMessageBox::Register(nullptr);
        CUiServices::Register(nullptr);
        CClock::UseSystemClock();
        CFolders::SetInstallFolder(QString());
    }
    CEnvironment(const CEnvironment&) = delete;
    CEnvironment& operator=(const CEnvironment&) = delete;

    // A rate store of the shipped layout, every rate 1.
    static void WriteRateStore(const QString& path)
    {
        QByteArray bytes(CRateManager::FileBytes, '\0');
        qToLittleEndian<qint32>(2000, bytes.data());
        qToLittleEndian<qint32>(1, bytes.data() + 4);
        qToLittleEndian<qint32>(1, bytes.data() + 8);
        for (qint64 at = CRateManager::HeaderBytes; at + 4 <= bytes.size(); at += 4)
            qToLittleEndian<float>(1.0f, bytes.data() + at);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    QTemporaryDir dir;
    QString install;
    QString projects;
    CMessages messages;
    CUiServices ui;
    CAnswers answers;
    CSettings settings;
};

// Every row of every table, in a fixed order, as text; the format version
// is left out, as the open upgrades it.
inline QStringList DumpTables(SQLite3DB& db)
{
    QStringList dump;
    SQLite3Table tables = db.QueryTable("select name from sqlite_master where type = 'table' order by name");
    for (int t = 0; t < tables.RowCount(); ++t) {
        tables.SelectRow(t);
        const QByteArray table(tables.FieldText(0));
        dump << QStringLiteral("== ") + QString::fromUtf8(table);
        SQLite3Table rows = db.QueryTable(("select * from \"" + table + "\"").constData());
        QStringList lines;
        for (int row = 0; row < rows.RowCount(); ++row) {
            rows.SelectRow(row);
            QStringList fields;
            for (int column = 0; column < rows.ColumnCount(); ++column) {
                const char* text = rows.FieldText(column);
                const bool version = table == "projectSettings" && column == 4;
                fields << (version ? QStringLiteral("<version>")
                           : text  ? QString::fromUtf8(text)
                                   : QStringLiteral("<null>"));
            }
            lines << fields.join(QLatin1Char('|'));
        }
        lines.sort();
        dump << lines;
    }
    return dump;
}

// The first line where two dumps differ, for the failure's message.
inline QString FirstDifference(const QStringList& saved, const QStringList& reopened)
{
    for (qsizetype i = 0; i < std::max(saved.size(), reopened.size()); ++i)
        if (saved.value(i) != reopened.value(i))
            return QStringLiteral("saved \"%1\", reopened \"%2\"")
                .arg(saved.value(i).left(200), reopened.value(i).left(200));
    return QString();
}

// One run: a new project and the commands the choices pick.
class CProjectRun
{
public:
    // The commands by name, for the failure's message.
    enum Command
    {
        NewTransaction,
        NewSeries,
        ListEdit,
        DeleteTransaction,
        Drag,
        Paste,
        GroupEdit,
        ImportExport,
        ImportMutated,
        Period,
        Currency,
        Rate,
        AddAccount,
        RenameAccount,
        DeleteAccount,
        AddCategory,
        RenameCategory,
        DeleteCategory,
        Note,
        Shopping,
        Undo,
        Redo,
        Budget,
        Acknowledge,
        ChangeCategory,
        ReadOverruns,
        CommandCount
    };

    // How far a run got into the budget check's lists, counted over its
    // steps.
    struct CReach
    {
        // Steps after which the engine held a current or acknowledged
        // overrun.
        int nStepsWithOverruns = 0;
        // Overruns the Acknowledge command acknowledged.
        int nAcknowledged = 0;
        // Categories deleted while an acknowledged overrun named them.
        int nNamedCategoriesDeleted = 0;
    };
    const CReach& Reach() const { return m_reach; }

    // The commands to pick from: every one when none are given. Long texts
    // reach past the bound on texts now and then.
    explicit CProjectRun(const QByteArray& bytes, std::vector<Command> commands = {}, bool bLongTexts = false)
        : m_choices(bytes), m_commands(std::move(commands)), m_bLongTexts(bLongTexts)
    {
    }

    // Runs until the choices end or the steps are done, saving, checking
    // and reopening after every compareEvery commands and at the end. The
    // failure, empty when every save opened again as it was saved.
    QString Run(int steps, int compareEvery)
    {
        CEnvironment env;
        m_pEnv = &env;
        CTovrinDoc doc(env.settings);
        m_pDoc = &doc;
        doc.CreateWorkingDatabase();
        doc.SaveProject(QStringLiteral("%1/Run.tovrin").arg(env.projects));
        QString failure;
        for (int step = 1; step <= steps && !m_choices.AtEnd() && failure.isEmpty(); ++step) {
            const int command = m_commands.empty() ? m_choices.Pick(CommandCount)
                                                   : int(m_commands[size_t(m_choices.Pick(int(m_commands.size())))]);
            m_history << QString::number(command);
            try {
                RunCommand(Command(command));
            } catch (const SQLite3Exception& error) {
                failure = QStringLiteral("command %1 failed: %2").arg(command).arg(error.errorMessage());
            }
            if (!doc.m_calculator.m_newOverruns.empty() || !doc.m_calculator.m_acknowledgedOverruns.empty())
                ++m_reach.nStepsWithOverruns;
            if (failure.isEmpty() && step % compareEvery == 0)
                failure = SaveAndReopen();
        }
        if (failure.isEmpty())
            failure = SaveAndReopen();
        doc.OnCloseDocument();
        m_pDoc = nullptr;
        m_pEnv = nullptr;
        if (!failure.isEmpty())
            failure += QStringLiteral(" (commands %1)").arg(m_history.join(QLatin1Char(' ')));
        return failure;
    }

    // Saves, runs the open check on the saved database and opens the file
    // beside the project in use.
    QString SaveAndReopen()
    {
        CTovrinDoc& doc = *m_pDoc;
        m_pEnv->messages.shown.clear();
        if (!doc.SaveNow())
            return QStringLiteral("the save failed: %1").arg(m_pEnv->messages.shown.join(QLatin1Char(' ')));
        const QString damage = CTovrinDoc::DatabaseDamageOf(doc.m_manager.GetDatabasePath());
        if (!damage.isEmpty())
            return QStringLiteral("the open check refused the saved database: %1").arg(damage);
        const QStringList saved = DumpTables(doc.m_manager.GetDatabase());
        // A copy of the file is opened, as on another machine: the project
        // in use keeps its own file.
        const QString copy = QDir(m_pEnv->projects).filePath(QStringLiteral("Reopened.tovrin"));
        QFile::remove(copy);
        if (!QFile::copy(doc.GetProjectPath(), copy))
            return QStringLiteral("the saved project cannot be copied");
        CTovrinDoc reopened(m_pEnv->settings);
        const bool opened = reopened.OpenProjectFile(copy);
        if (!opened || !m_pEnv->messages.shown.isEmpty())
            return QStringLiteral("the saved project did not open: %1")
                .arg(m_pEnv->messages.shown.join(QLatin1Char(' ')));
        return FirstDifference(saved, DumpTables(reopened.m_manager.GetDatabase()));
    }

private:
    CTovrinDoc& Doc() { return *m_pDoc; }
    CChoices& C() { return m_choices; }

    // A day of the period's months, the days before the start and after the
    // finish included.
    CDay* AnyDay()
    {
        CMonthList& months = *Doc().m_pMonths;
        if (months.empty())
            return nullptr;
        auto month = months.begin();
        std::advance(month, C().Pick(int(months.size())));
        if (month->m_days.empty())
            return nullptr;
        auto day = month->m_days.begin();
        std::advance(day, C().Pick(int(month->m_days.size())));
        return &*day;
    }
    // A transaction of the project and its day, or none.
    std::pair<CDay*, CTransaction*> AnyTransaction()
    {
        for (int tries = 0; tries < 8; ++tries) {
            CDay* pDay = AnyDay();
            if (pDay && !pDay->m_transactions.empty()) {
                auto it = pDay->m_transactions.begin();
                std::advance(it, C().Pick(int(pDay->m_transactions.size())));
                return {pDay, &*it};
            }
        }
        return {nullptr, nullptr};
    }
    CAccount* AnyAccount()
    {
        CAccountList& accounts = Doc().m_accounts;
        if (accounts.empty())
            return nullptr;
        auto it = accounts.begin();
        std::advance(it, C().Pick(int(accounts.size())));
        return &*it;
    }
    CCategory* AnyCategory()
    {
        std::vector<CCategory*> all;
        for (CCategory& category : Doc().m_categories) {
            all.push_back(&category);
            for (CCategory& sub : category.m_subcategories)
                all.push_back(&sub);
        }
        return all.empty() ? nullptr : all[size_t(C().Pick(int(all.size())))];
    }
    // A category of the type, or none.
    CCategory* AnyCategory(int type)
    {
        std::vector<CCategory*> all;
        for (CCategory& category : Doc().m_categories) {
            if (category.m_nType == type)
                all.push_back(&category);
            for (CCategory& sub : category.m_subcategories)
                if (sub.m_nType == type)
                    all.push_back(&sub);
        }
        return all.empty() ? nullptr : all[size_t(C().Pick(int(all.size())))];
    }
    // The answers of the new-transaction sheet opened on the day, OK and
    // nothing else yet.
    CNewTransactionResult& SheetOn(CDay& day)
    {
        GoTo(&day);
        CNewTransactionResult& values = m_pEnv->answers.newTransaction;
        values = CNewTransactionResult();
        values.nModalResult = IDOK;
        return values;
    }
    // An expense in the category with an amount the sheet takes, on a day
    // of the period, entered through the new-transaction sheet.
    void SpendIn(const CCategory& category)
    {
        CDay* pDay = AnyDay();
        CAccount* pAccount = AnyAccount();
        if (!pDay || !pAccount)
            return;
        CNewTransactionResult& values = SheetOn(*pDay);
        values.strName = LineText(30, kSheetNameLimit);
        values.strAmount = QString::number(1 + C().Pick(50000) / 100.0, 'f', 2);
        values.nType = CTransaction::Expense;
        values.strAccount = pAccount->m_strName;
        values.nCategoryId = category.m_nId;
        values.nHour = C().Pick(24);
        values.nMinute = C().Pick(60);
        Doc().OnNewTransaction();
    }
    // The category of an expense line of the project, or none: a budget
    // there can be overrun.
    CCategory* CategoryOfAnExpense()
    {
        std::vector<CCategory*> used;
        for (CMonth& month : *Doc().m_pMonths)
            for (CDay& day : month.m_days)
                for (CTransaction& t : day.m_transactions)
                    if (t.IsExpense() && t.m_pCategory)
                        used.push_back(t.m_pCategory);
        return used.empty() ? nullptr : used[size_t(C().Pick(int(used.size())))];
    }
    // A category an acknowledged overrun names, or none.
    CCategory* CategoryOfAnAcknowledgedOverrun()
    {
        CBudgetErrorList& acknowledged = Doc().m_calculator.m_acknowledgedOverruns;
        if (acknowledged.empty())
            return nullptr;
        auto it = acknowledged.begin();
        std::advance(it, C().Pick(int(acknowledged.size())));
        return it->m_pCategory;
    }
    bool NamedByAnAcknowledgedOverrun(const CCategory* pCategory)
    {
        for (const CBudgetError& overrun : Doc().m_calculator.m_acknowledgedOverruns)
            if (overrun.m_pCategory &&
                (overrun.m_pCategory == pCategory || overrun.m_pCategory->m_pParent == pCategory))
                return true;
        return false;
    }
    QString AmountText()
    {
        switch (C().Pick(6)) {
        case 0:
            return QStringLiteral("99999999999999");
        case 1:
            return QStringLiteral("1e300");
        case 2:
            return C().Text(12);
        default:
            return QString::number(C().Pick(100000) / 100.0, 'f', 2);
        }
    }
    // The command's ending as the document's commands end: the record kept,
    // the balances brought up to date, the project saved in the background.
    void Finish(const CUndoRecord& record)
    {
        Doc().AddUndoRecord(record);
        Doc().RecalculateAfterChange();
        Doc().SaveProject(QString());
    }
    void GoTo(CDay* pDay)
    {
        const CSimpleDate date = pDay->GetDate();
        Doc().SetCurrentMonth(date.GetMonth(), date.GetYear());
        Doc().SetCurrentDay(date.GetDay());
    }

    void RunCommand(Command command)
    {
        CManager& manager = Doc().m_manager;
        CMonthList& months = *Doc().m_pMonths;
        CProjectCalculator& calculator = Doc().m_calculator;
        CUndoRecord record;
        switch (command) {
        case NewTransaction:
        case NewSeries: {
            CDay* pDay = AnyDay();
            CAccount* pAccount = AnyAccount();
            CAccount* pTarget = AnyAccount();
            CCategory* pCategory = AnyCategory();
            if (!pDay || !pAccount)
                return;
            CNewTransactionResult& values = SheetOn(*pDay);
            values.strName = LineText(70, kSheetNameLimit);
            values.strAmount = AmountText();
            values.strNotes = Text(200);
            values.nType = C().Pick(3);
            values.strAccount = pAccount->m_strName;
            values.strTargetAccount = pTarget ? pTarget->m_strName : QString();
            values.nCategoryId = pCategory && C().Chance(80) ? pCategory->m_nId : -1;
            values.nHour = C().Pick(24);
            values.nMinute = C().Pick(60);
            values.nSecond = C().Pick(60);
            values.bApproved = C().Chance(30);
            values.bRemind = C().Chance(10);
            if (command == NewSeries) {
                values.nKind = 1 + C().Pick(4);
                values.nDailyInterval = 1 + C().Pick(20);
                values.nDayOrWorkday = C().Pick(2);
                values.nWeeklyInterval = 1 + C().Pick(4);
                for (bool& weekday : values.weekdays)
                    weekday = C().Chance(30);
                values.strDayNumber = QString::number(C().Pick(33));
                values.nMonthlyByDayInterval = 1 + C().Pick(3);
                values.nOrdinal = 1 + C().Pick(5);
                values.strWeekday = g_language.GetText(kSundayText + C().Pick(7));
                values.nMonthlyByWeekdayInterval = 1 + C().Pick(3);
                values.nEndChoice = C().Pick(2);
                values.strCount = QString::number(1 + C().Pick(40));
                values.start =
                    CTime(pDay->GetDate().GetYear(), pDay->GetDate().GetMonth(), pDay->GetDate().GetDay(), 0, 0, 0);
                CDay* pEnd = AnyDay();
                values.endBy = pEnd ? CTime(pEnd->GetDate().GetYear(), pEnd->GetDate().GetMonth(),
                                            pEnd->GetDate().GetDay(), 23, 59, 59)
                                    : Doc().m_pProject->m_finish;
            }
            Doc().OnNewTransaction();
            return;
        }
        case ListEdit: {
            auto [pDay, pTransaction] = AnyTransaction();
            if (!pTransaction)
                return;
            switch (C().Pick(6)) {
            case 0:
                manager.SetName(pTransaction, LineText(70, kListNameLimit).trimmed(), record.m_strUndo,
                                record.m_strRedo);
                break;
            case 1:
                manager.SetDescription(pTransaction, Text(300), record.m_strUndo, record.m_strRedo);
                break;
            case 2:
                manager.SetAmount(std::abs(C().Pick(10000000) / 100.0), pTransaction, pDay, Doc().m_pProject.get(),
                                  record.m_strUndo, record.m_strRedo);
                break;
            case 3:
                manager.SetTime(pTransaction, CSimpleTime(C().Pick(24), C().Pick(60), C().Pick(60)), record.m_strUndo,
                                record.m_strRedo);
                break;
            case 4:
                manager.SetChecked(pTransaction, C().Chance(50), record.m_strUndo, record.m_strRedo);
                break;
            default:
                if (CDay* pTarget = AnyDay())
                    manager.MoveTransaction(pTransaction, months, pDay, pTarget, calculator.m_newOverruns,
                                            calculator.m_acknowledgedOverruns, record.m_strUndo, record.m_strRedo);
                break;
            }
            Finish(record);
            return;
        }
        case DeleteTransaction: {
            auto [pDay, pTransaction] = AnyTransaction();
            if (!pTransaction)
                return;
            manager.DeleteTransaction(pDay, pTransaction->m_nId, record.m_strUndo, record.m_strRedo);
            Finish(record);
            return;
        }
        case Drag: {
            auto [pDay, pTransaction] = AnyTransaction();
            CDay* pTarget = AnyDay();
            if (!pTransaction || !pTarget)
                return;
            if (C().Chance(30)) {
                CTransaction duplicate(pTransaction);
                duplicate.m_nId = 0;
                manager.AddTransactionToDay(pTarget, &duplicate, &months, record.m_strUndo, record.m_strRedo, true);
                Finish(record);
                return;
            }
            // As the month grid moves a dropped transaction: the record
            // names it with its own id on both days.
            const int id = pTransaction->m_nId;
            const CSimpleDate target = pTarget->GetDate();
            CUndoRecord hand;
            const QString source = pTransaction->GetCommandText(pDay->GetDate().GetPacked());
            const QString moved = pTransaction->GetCommandText(target.GetPacked());
            hand.m_strUndo = QStringLiteral("dt ") + moved + QStringLiteral("ct ") + source;
            hand.m_strRedo = QStringLiteral("dt ") + source + QStringLiteral("ct ") + moved;
            manager.MoveTransactionFromDay(
                pTransaction, pDay, months, CTime(target.GetYear(), target.GetMonth(), target.GetDay(), 12, 0, 0),
                calculator.m_newOverruns, calculator.m_acknowledgedOverruns, record.m_strUndo, record.m_strRedo);
            if (pTarget->FindTransaction(id) && pTarget != pDay)
                Doc().AddUndoRecord(hand);
            Doc().RecalculateAfterChange();
            Doc().SaveProject(QString());
            return;
        }
        case Paste: {
            CDay* pDay = AnyDay();
            if (!pDay)
                return;
            // Another program's text, or transactions copied here with
            // texts of every kind.
            QString text = Text(80);
            if (C().Chance(60)) {
                CTransactionList copied;
                auto [pFrom, pTransaction] = AnyTransaction();
                if (pTransaction) {
                    CTransaction copy(pTransaction);
                    copy.m_strName = LineText(70, kListNameLimit);
                    copy.m_strDescription = Text(200);
                    copied.push_back(copy);
                    text = CClipboardText::WriteClipboardJson(copied);
                }
            }
            CTransactionList pasted;
            if (!CClipboardText::Read(text, Doc().m_accounts, Doc().m_categories, pasted))
                return;
            manager.RunInTransaction([&] {
                for (const CTransaction& transaction : pasted)
                    manager.AddTransactionToDay(pDay, &transaction, &months, record.m_strUndo, record.m_strRedo, true);
            });
            Finish(record);
            return;
        }
        case GroupEdit: {
            CFoundItems items;
            for (int n = 1 + C().Pick(4); n > 0; --n) {
                auto [pDay, pTransaction] = AnyTransaction();
                if (pTransaction)
                    items.push_back({pTransaction, pTransaction->m_nId, pDay->GetDate().GetYear(),
                                     pDay->GetDate().GetMonth(), pDay->GetDate().GetDay()});
            }
            CGroupEditValues values;
            if (C().Chance(50))
                values.strName = LineText(70, kListNameLimit);
            if (C().Chance(50))
                values.strAmount = AmountText();
            if (C().Chance(50))
                values.strNotes = Text(200);
            values.nApproved = C().Pick(3);
            values.nMove = C().Pick(5);
            values.nWeekday = 1 + C().Pick(7);
            values.bDayOff = C().Chance(50);
            if (CDay* pDay = AnyDay())
                values.date =
                    CTime(pDay->GetDate().GetYear(), pDay->GetDate().GetMonth(), pDay->GetDate().GetDay(), 12, 0, 0);
            values.nDays = C().Pick(400);
            values.bForward = C().Chance(50);
            CGroupEditLists lists;
            lists.pManager = &manager;
            lists.pUtilFuncs = &g_utilFuncs;
            lists.pMonths = &months;
            lists.pAccounts = &Doc().m_accounts;
            lists.pCategories = &Doc().m_categories;
            lists.pProject = Doc().m_pProject.get();
            lists.pCalculator = &calculator;
            lists.pSettings = &m_pEnv->settings;
            manager.RunInTransaction(
                [&] { GroupEdit::Apply(lists, values, items, record.m_strUndo, record.m_strRedo); });
            Finish(record);
            return;
        }
        case ImportExport:
        case ImportMutated: {
            CExportOptions options;
            options.pProject = Doc().m_pProject.get();
            options.pAccounts = &Doc().m_accounts;
            options.pCategories = &Doc().m_categories;
            options.pMonths = &months;
            options.pUtilFuncs = &g_utilFuncs;
            options.pLanguage = &g_language;
            options.strAccountChoice = CExportOptions::AllAccountsChoice(g_language);
            m_pEnv->answers.bImportCsv = C().Chance(50);
            QByteArray bytes = m_pEnv->answers.bImportCsv ? CCsvWriter(options).Write() : CQifWriter(options).Write();
            if (command == ImportMutated) {
                for (int n = 1 + C().Pick(12); n > 0 && !bytes.isEmpty(); --n) {
                    const qsizetype at = C().Pick(int(bytes.size()));
                    switch (C().Pick(3)) {
                    case 0:
                        bytes[at] = char(C().Byte());
                        break;
                    case 1:
                        bytes.insert(at, C().Bytes(16));
                        break;
                    default:
                        bytes.remove(at, 1 + C().Pick(16));
                        break;
                    }
                }
            }
            m_pEnv->answers.importBytes = bytes;
            Doc().OnImport();
            return;
        }
        case Period: {
            // Days picked in mid-month, as the new-project dialog's
            // calendars give them.
            const int startYear = 2023 + C().Pick(3);
            const int startMonth = 1 + C().Pick(12);
            const int months = 1 + C().Pick(30);
            const int finishIndex = startYear * 12 + startMonth - 1 + months - 1;
            CCalendarPeriodResult& period = m_pEnv->answers.period;
            period.nModalResult = IDOK;
            period.start = CTime(startYear, startMonth, 1 + C().Pick(28), 0, 0, 0);
            period.finish = CTime(finishIndex / 12, finishIndex % 12 + 1, 1 + C().Pick(28), 23, 59, 59);
            if (period.finish.GetTime() < period.start.GetTime())
                std::swap(period.start, period.finish);
            Doc().OnSetCalendarPeriod();
            return;
        }
        case Currency: {
            static const char* const codes[] = {"USD", "EUR", "RUB", "GBP", "JPY", "CHF"};
            const QString code = QString::fromLatin1(codes[C().Pick(int(std::size(codes)))]);
            if (C().Chance(70))
                manager.AddProjectCurrency(code, m_pEnv->settings.currencyItems, *Doc().m_pProject, record.m_strUndo,
                                           record.m_strRedo);
            else
                manager.SetBaseCurrency(code, m_pEnv->settings.currencyItems, *Doc().m_pProject, record.m_strUndo,
                                        record.m_strRedo);
            Finish(record);
            return;
        }
        case Rate: {
            CDay* pDay = AnyDay();
            if (!pDay)
                return;
            Doc().m_rateManager.SetRate(float(1 + C().Pick(2000)) / 100.0f, pDay->GetDate().GetDay(),
                                        pDay->GetDate().GetMonth(), pDay->GetDate().GetYear(), 1 + C().Pick(150));
            Doc().SaveProject(QString());
            return;
        }
        case AddAccount: {
            const QString code = Doc().m_pProject->m_currencies.empty()
                                     ? QStringLiteral("EUR")
                                     : Doc().m_pProject->m_currencies.front().codeStr;
            manager.AddAccount(LineText(40, kAccountFieldLimit), LineText(20, kAccountFieldLimit), C().Pick(6), code,
                               LineText(30, kAccountFieldLimit), LineText(100, kAccountFieldLimit), Doc().m_accounts,
                               Doc().m_pProject->m_currencies, *Doc().m_pProject, record.m_strUndo, record.m_strRedo,
                               true);
            Doc().RebuildAccountFilter();
            Finish(record);
            return;
        }
        case RenameAccount: {
            if (CAccount* pAccount = AnyAccount())
                manager.EditAccount(pAccount, LineText(40, kAccountFieldLimit), LineText(100, kAccountFieldLimit),
                                    LineText(30, kAccountFieldLimit), LineText(20, kAccountFieldLimit), C().Pick(6),
                                    record.m_strUndo, record.m_strRedo);
            Finish(record);
            return;
        }
        case DeleteAccount: {
            // The accounts dialog deletes only an account nothing books on.
            CAccount* pAccount = AnyAccount();
            if (!pAccount || Doc().m_accounts.size() < 2 || CManager::AccountIsUsed(pAccount, months))
                return;
            manager.DeleteAccount(pAccount->m_nId, Doc().m_accounts, record.m_strUndo, record.m_strRedo);
            Doc().RebuildAccountFilter();
            Finish(record);
            return;
        }
        case AddCategory: {
            QString path = LineText(30, kCategoryNameLimit).simplified();
            if (CCategory* pParent = AnyCategory(); pParent && !pParent->m_pParent && C().Chance(50))
                path = pParent->m_strName + QStringLiteral(":") + path;
            manager.AddCategoryByPath(path, C().Pick(2), Doc().m_categories, record.m_strUndo, record.m_strRedo, true);
            Finish(record);
            return;
        }
        case RenameCategory: {
            if (CCategory* pCategory = AnyCategory())
                manager.RenameCategory(pCategory, LineText(30, kCategoryNameLimit), record.m_strUndo, record.m_strRedo);
            Finish(record);
            return;
        }
        case DeleteCategory: {
            // The categories dialog deletes only a category that no
            // transaction and no shopping item names; now and then one an
            // acknowledged overrun still names, once its line has moved to
            // another category.
            CCategory* pCategory = C().Chance(50) ? CategoryOfAnAcknowledgedOverrun() : nullptr;
            if (!pCategory)
                pCategory = AnyCategory();
            if (!pCategory || g_utilFuncs.IsCategoryUsedByTransactions(pCategory->m_nId, months) ||
                g_utilFuncs.IsCategoryInList(pCategory->m_nId, Doc().m_shopingList))
                return;
            const bool named = NamedByAnAcknowledgedOverrun(pCategory);
            const int id = pCategory->m_nId;
            manager.DeleteCategory(id,
                                   pCategory->m_pParent ? pCategory->m_pParent->m_subcategories : Doc().m_categories,
                                   record.m_strUndo, record.m_strRedo);
            if (named && !manager.FindCategoryById(id, Doc().m_categories))
                ++m_reach.nNamedCategoriesDeleted;
            Finish(record);
            return;
        }
        case Note: {
            if (CDay* pDay = AnyDay())
                manager.SetDayNote(pDay, Text(300), record.m_strUndo, record.m_strRedo);
            Finish(record);
            return;
        }
        case Shopping: {
            CCategory* pCategory = AnyCategory();
            manager.AddShopingItem(Doc().m_shopingList, Doc().m_categories, LineText(40),
                                   pCategory ? pCategory->m_strName : QString(), C().Pick(3), AmountText(),
                                   LineText(20), LineText(100), record.m_strUndo, record.m_strRedo, true);
            Finish(record);
            return;
        }
        case Budget: {
            // As the categories dialog's Change keeps them: the values the
            // mode leaves out as -1. Mostly a small budget on a category
            // that holds expense lines, so that most runs meet overruns.
            CCategory* pCategory = C().Chance(75) ? CategoryOfAnExpense() : nullptr;
            if (!pCategory && C().Chance(75)) {
                // A person who sets a budget books the purchases it is for.
                pCategory = AnyCategory(CCategory::Expense);
                if (pCategory)
                    SpendIn(*pCategory);
            }
            if (!pCategory)
                pCategory = AnyCategory();
            if (!pCategory)
                return;
            const int mode = C().Chance(60) ? int(CCategory::SameEveryMonth) : C().Pick(3);
            const bool small = C().Chance(75);
            std::array<double, 12> budgets;
            budgets.fill(-1.0);
            for (int month = 0; month < (mode == CCategory::PerMonth ? 12 : mode); ++month)
                budgets[size_t(month)] = C().Pick(small ? 500 : 30000) / 100.0;
            manager.SetCategoryBudgets(pCategory, mode, budgets, record.m_strUndo, record.m_strRedo);
            Finish(record);
            return;
        }
        case Acknowledge: {
            // Ignore, or Don't Ignore, on the over-budget page.
            const bool acknowledge = calculator.m_acknowledgedOverruns.empty() || C().Chance(70);
            CBudgetErrorList& from = acknowledge ? calculator.m_newOverruns : calculator.m_acknowledgedOverruns;
            if (from.empty())
                return;
            auto it = from.begin();
            std::advance(it, C().Pick(int(from.size())));
            manager.SetBudgetError(it->m_nTransactionId, acknowledge, calculator.m_newOverruns,
                                   calculator.m_acknowledgedOverruns, record.m_strUndo, record.m_strRedo);
            if (acknowledge && !record.m_strUndo.isEmpty())
                ++m_reach.nAcknowledged;
            Finish(record);
            return;
        }
        case ChangeCategory: {
            // The transaction list's category box and Change, an overrun's
            // transaction more often than not.
            CTransaction* pTransaction = AnyTransaction().second;
            CBudgetErrorList& overruns = C().Chance(50) ? calculator.m_acknowledgedOverruns : calculator.m_newOverruns;
            if (!overruns.empty() && C().Chance(60)) {
                auto it = overruns.begin();
                std::advance(it, C().Pick(int(overruns.size())));
                pTransaction = OverrunRows::Resolve(*it, months, manager);
            }
            if (!pTransaction || pTransaction->IsTransfer())
                return;
            CCategory* pCategory = AnyCategory();
            if (!pCategory || pCategory->m_nType != (pTransaction->IsIncome() ? CCategory::Income : CCategory::Expense))
                return;
            CCategory* pLeft = pTransaction->m_pCategory;
            manager.SetCategory(pCategory, pTransaction, record.m_strUndo, record.m_strRedo);
            // Now and then the person goes on to the categories dialog from
            // the same list and deletes the category the line left, which an
            // acknowledged overrun may still name until the next check.
            if (pLeft && pLeft != pCategory && C().Chance(80) &&
                !g_utilFuncs.IsCategoryUsedByTransactions(pLeft->m_nId, months) &&
                !g_utilFuncs.IsCategoryInList(pLeft->m_nId, Doc().m_shopingList)) {
                const bool named = NamedByAnAcknowledgedOverrun(pLeft);
                const int id = pLeft->m_nId;
                manager.DeleteCategory(id, pLeft->m_pParent ? pLeft->m_pParent->m_subcategories : Doc().m_categories,
                                       record.m_strUndo, record.m_strRedo);
                if (named && !manager.FindCategoryById(id, Doc().m_categories))
                    ++m_reach.nNamedCategoriesDeleted;
            }
            Finish(record);
            return;
        }
        case ReadOverruns:
            // The over-budget page: every row and its description.
            for (CBudgetErrorList* pList : {&calculator.m_newOverruns, &calculator.m_acknowledgedOverruns})
                for (CBudgetError& overrun : *pList)
                    if (const CTransaction* pTransaction = OverrunRows::Resolve(overrun, months, manager))
                        m_nDescribed += OverrunRows::Description(overrun, *pTransaction, *Doc().m_pProject,
                                                                 m_pEnv->settings, g_utilFuncs, g_language)
                                            .size();
            return;
        case Undo:
            Doc().Undo();
            return;
        case Redo:
            Doc().Redo();
            return;
        case CommandCount:
            return;
        }
    } // What a line edit takes when its dialog sets no bound; those of the
    // dialogs that set one.
    static constexpr int kLineEditLimit = 32767;
    static constexpr int kSheetNameLimit = 60;
    static constexpr int kListNameLimit = 128;
    static constexpr int kAccountFieldLimit = 256;
    static constexpr int kCategoryNameLimit = 128;
    // The weekday names' first text.
    static constexpr int kSundayText = 24; // A text for a box of several lines, mostly short, now and then (long
    // texts) longer than any bound: such a box takes whatever is pasted.
    QString Text(int most)
    {
        if (m_bLongTexts && C().Chance(10))
            return Repeated(70000 + C().Pick(1000));
        return C().Text(most);
    }
    // A text for a box of one line, which takes at most limit characters
    // (a line edit's own bound when the dialog sets none), or as many.
    QString LineText(int most, int limit = kLineEditLimit)
    {
        if (m_bLongTexts && C().Chance(10))
            return Repeated(limit);
        return C().Text(std::min(most, limit));
    }
    QString Repeated(int length)
    {
        QString piece = C().Text(8);
        if (piece.isEmpty())
            piece = QStringLiteral("x");
        return piece.repeated(length / int(piece.size()) + 1).left(length);
    }

    CChoices m_choices;
    std::vector<Command> m_commands;
    bool m_bLongTexts = false;
    CEnvironment* m_pEnv = nullptr;
    CTovrinDoc* m_pDoc = nullptr;
    QStringList m_history;
    CReach m_reach;
    // The length of the descriptions read, so that reading them is not left
    // out.
    qsizetype m_nDescribed = 0;
};

} // namespace ProjectRun
