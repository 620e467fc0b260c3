#pragma once

#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CMonth.h"
#include "platform/CTime.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class CLanguage;
class CManager;
class CProject;
class CProjectCalculator;
class CSettings;
class CUtilFuncs;

// Where an import puts what it reads, which parts it takes and which dates.
struct CImportTarget
{
    CManager* pManager = nullptr;
    CProject* pProject = nullptr;
    CAccountList* pAccounts = nullptr;
    CCategoryList* pCategories = nullptr;
    CMonthList* pMonths = nullptr;
    // Its currency list holds every known currency.
    CSettings* pSettings = nullptr;
    // What the account choice hands the accounts dialog.
    CProjectCalculator* pCalculator = nullptr;
    CUtilFuncs* pUtilFuncs = nullptr;
    CLanguage* pLanguage = nullptr;
    bool bTransactions = true;
    bool bAccounts = true;
    bool bCategories = true;
    bool bAllDates = true;
    // 00:00:00 of the first day and 23:59:59 of the last.
    CTime rangeStart;
    CTime rangeEnd;

    // Whether a transaction of that date (at noon) lies in the range.
    bool InRange(const CTime& date) const;
    // A date or time of the file as the user's locale reads it; a file
    // repeats the same few texts many times, so each is read once.
    std::optional<CTime> ParseDate(const QString& text);
    std::optional<CTime> ParseTime(const QString& text);
    // The id of the next transaction: one above the largest in the
    // database, taken once and then counted on.
    int NextTransactionId();
    void TransactionInserted(int id);

    // A file's text: UTF-16 after its byte-order mark, or UTF-8 after one
    // leading byte-order mark; a file that is not valid UTF-8 was written by
    // an older program in the legacy code page. Nothing when the file cannot be opened.
    static std::optional<QString> ReadFileText(const QString& path);
    static QString DecodeText(QByteArray bytes);

    // "Parent:Child" from "Parent : Child", so the parent is found or made
    // by its own name; a top-level name trimmed.
    static QString CategoryPath(const QString& text);

    // Runs the reader's changes as one batch of the database. Each change
    // reaches memory only when its statement succeeded, so after a failure
    // what was read so far is kept and the failure goes on to the caller.
    template <typename Work> void RunBatch(Work work);

private:
    void BeginBatch();
    void EndBatch();

    QHash<QString, std::optional<CTime>> m_dates;
    QHash<QString, std::optional<CTime>> m_times;
    int m_nNextId = 0;
};

template <typename Work> void CImportTarget::RunBatch(Work work)
{
    BeginBatch();
    try {
        work();
    } catch (...) {
        EndBatch();
        throw;
    }
    EndBatch();
}
