#pragma once

// What the document tests share: an install folder of their own holding a
// copy of the shipped rate store, a projects folder, fakes of the seams that
// record what the document asked for, a view that records its updates, and
// a document that counts the saves it asked for.

#include "core/CSettings.h"
#include "core/CSimpleDate.h"
#include "document/CDialogFactory.h"
#include "document/CTovrinDoc.h"
#include "platform/CClock.h"
#include "platform/CFolders.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/CUiServices.h"
#include "platform/CViewBase.h"
#include "platform/DialogResults.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace DocumentTest {

struct CShownMessage
{
    QString text;
    QString caption;
    int icon = 0;
    int buttons = 0;
};

class CRecordingMessageBox : public CMessageBox
{
public:
    int Show(const QString& text, const QString& caption, int icon, int buttons) override
    {
        shown.append({text, caption, icon, buttons});
        return answer;
    }
    QList<CShownMessage> shown;
    int answer = IDOK;
};

class CRecordingUiServices : public CUiServices
{
public:
    void SetLanguage(int index) override { languages << index; }
    void DestroyCalculator() override { ++nCalculatorDestroyed; }
    QList<int> languages;
    int nCalculatorDestroyed = 0;
};

// What a pane sees when it is told to update: the flags, hint and
// accounts-changed value of that moment. Like the side panes, it sets the
// print mode back to 0 once it has seen it.
struct CSeenUpdate
{
    CUpdateViews flags;
    int nPrintMode = 0;
};

class CRecordingView : public CViewBase
{
public:
    explicit CRecordingView(QList<QString>* pOrder = nullptr, QString name = QString())
        : m_pOrder(pOrder), m_strName(std::move(name))
    {
    }
    void OnUpdate(CViewBase*, long, void*) override
    {
        auto* pDoc = static_cast<CTovrinDoc*>(GetDocumentBase());
        CSeenUpdate seen;
        seen.flags = pDoc->m_updateViews;
        seen.nPrintMode = pDoc->m_nPrintMode;
        updates << seen;
        pDoc->m_nPrintMode = 0;
        if (m_pOrder)
            *m_pOrder << m_strName;
    }
    QList<CSeenUpdate> updates;

private:
    QList<QString>* m_pOrder;
    QString m_strName;
};

class CTestDoc : public CTovrinDoc
{
public:
    using CTovrinDoc::CTovrinDoc;
    using CTovrinDoc::MapCommand;
    void SaveProject(const QString& path) override
    {
        savedPaths << path;
        CTovrinDoc::SaveProject(path);
    }
    QStringList savedPaths;
};

inline QByteArray FileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    // Read in pieces: the rate stores and project files are megabytes, and
    // a buffer of the whole is slow to get under the sanitizers.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The moment every document test runs at: 15 November 2024, noon. A new
// project then runs from 1 November 2024 to 31 December 2025.
inline qint64 kTestNow()
{
    return CTime(2024, 11, 15, 12, 0, 0).GetTime();
}

// The period dialog answering with the period it is given.
class CPeriodAnswer : public CDialogFactory
{
public:
    CCalendarPeriodResult RunCalendarPeriod(const CCalendarPeriodRequest&) override
    {
        CCalendarPeriodResult result;
        result.nModalResult = IDOK;
        result.start = start;
        result.finish = finish;
        return result;
    }
    CTime start;
    CTime finish;
};

// One test's surroundings: its own install folder with a copy of the
// shipped rate store (the build's own file is only read), a projects folder
// in the remembered value "1009", pinned time, and recording seams.
class CEnvironment
{
public:
    CEnvironment()
    {
        const QString built = BuiltRateStore();
        // The built store's digest as the first environment of the program
        // found it: a test that changed the file shows against that.
        static const QByteArray firstDigest = FileDigest(built);
        builtDigest = firstDigest;
        install = QDir(dir.path()).filePath(QStringLiteral("install"));
        projects = QDir(dir.path()).filePath(QStringLiteral("projects"));
        QDir().mkpath(QDir(install).filePath(QStringLiteral("Resources")));
        QDir().mkpath(projects);
        shippedStore = QDir(install).filePath(QStringLiteral("Resources/default.dat"));
        QFile::copy(built, shippedStore);
        shippedDigest = FileDigest(shippedStore);
        CFolders::SetInstallFolder(install);
        CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1009"), projects);
        CClock::SetFixed(kTestNow());
        CMessageBox::Register(&messages);
        CUiServices::Register(&ui);
        settings.defaultCurrency = QStringLiteral("EUR");
        settings.language = QStringLiteral("en");
    }
    ~CEnvironment()
    {
        CMessageBox::Register(nullptr);
        CUiServices::Register(nullptr);
        CDialogFactory::Register(nullptr);
        CClock::UseSystemClock();
        CFolders::SetInstallFolder(QString());
    }

    static QString BuiltRateStore()
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources/default.dat"));
    }

    QTemporaryDir dir;
    QString install;
    QString projects;
    QString shippedStore;
    QByteArray builtDigest;
    QByteArray shippedDigest;
    CRecordingMessageBox messages;
    CRecordingUiServices ui;
    CSettings settings;
};

inline bool WriteText(const QString& path, const QByteArray& data = QByteArray("not a project"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

inline int CountRows(CTovrinDoc& doc, const char* sql)
{
    SQLite3Table table = doc.m_manager.GetDatabase().QueryTable(sql);
    if (table.RowCount() < 1)
        return -1;
    table.SelectRow(0);
    return QByteArray(table.FieldText(0)).toInt();
}

inline QStringList Column(CTovrinDoc& doc, const char* sql)
{
    QStringList values;
    SQLite3Table table = doc.m_manager.GetDatabase().QueryTable(sql);
    for (int row = 0; row < table.RowCount(); ++row) {
        table.SelectRow(row);
        values << QString::fromUtf8(table.FieldText(0));
    }
    return values;
}

// The connection is outside every transaction.
inline bool InAutocommit(CTovrinDoc& doc)
{
    return sqlite3_get_autocommit(doc.m_manager.GetDatabase().Handle()) != 0;
}

// The document's day of that date, or null outside the period.
inline CDay* DayOf(CTovrinDoc& doc, int year, int month, int day)
{
    return doc.m_manager.FindDay(CSimpleDate(year, month, day), *doc.m_pMonths);
}

inline int AccountCount(CTovrinDoc& doc)
{
    return int(doc.m_accounts.size());
}

// Two lines on every day of the period, one on each of the first and the
// last account, named "line 0", "line 1"... in date order.
inline void FillThePeriodTwoLinesADay(CTovrinDoc& doc)
{
    int n = 0;
    doc.m_manager.RunInTransaction([&] {
        for (CMonth& month : *doc.m_pMonths)
            for (CDay& day : month.m_days)
                for (CAccount* pAccount : {&doc.m_accounts.front(), &doc.m_accounts.back()}) {
                    CTransaction t;
                    t.m_nType = n % 2 ? CTransaction::Income : CTransaction::Expense;
                    t.SetAccount(pAccount);
                    t.m_strName = QStringLiteral("line %1").arg(n);
                    t.SetAmount(1.0 + (n % 17) * 0.25);
                    QString undo;
                    QString redo;
                    doc.m_manager.AddTransactionToDay(&day, &t, doc.m_pMonths.get(), undo, redo, true);
                    ++n;
                }
    });
    doc.RecalculateAfterChange();
}

} // namespace DocumentTest
