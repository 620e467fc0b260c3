/*
 * Turns a Project description into the bytes of one archive in a single forward pass, from marker
 * and header through categories, accounts, months, overruns and reports to the rate store. The
 * digit before the marker's closing bracket decides which fields and sections go out. List counts
 * come from the vectors, while ids, dates and flags go out as given, without being checked against
 * each other. Many texts are scrambled with the password text before they are stored in the chosen
 * text form. On the way, stream positions are noted by name for the caller.
 */
#pragma once

// Writes project files of earlier versions ("[ZQF-3.0]" to "[ZQF-3.3]") for
// the tests, field by field in the archive's layout, from a description the
// test fills in. The program itself never writes this format.

#include "core/CTextScrambler.h"
#include "tests/model/ArchiveBytes.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringEncoder>

#include <vector>

namespace OlderFixture {

// How texts are stored. Wide is the two-byte form with the shortest length;
// Narrow the one-byte form in the fixture's code page (a text the code page
// cannot hold falls back to Wide); the Long forms give the length in a wider
// field than it needs.
enum class TextForm
{
    Wide,
    Narrow,
    Wide16,
    Narrow32,
    Wide64,
};

struct Currency
{
    QString code, name, symbol;
    qint32 numeric = 0;
};

struct Category
{
    qint32 id = 0;
    QString name;
    bool flag = true;
    qint32 type = 0;
    qint16 budgetMode = 0;
    std::vector<double> budgets;
    // Written one level deep: a list that a subcategory holds itself does not reach the stream.
    std::vector<Category> subcategories;
};

struct Account
{
    qint32 id = 0;
    QString description, name;
    double current = 0.0, opening = 0.0;
    bool shown = true;
    QString number, bankName;
    qint32 type = 0;
    QString currencyCode;
};

struct Transaction
{
    qint32 id = 0, categoryId = -1, type = 0;
    qint32 minute = 0, hour = 9, second = 0;
    qint32 parentId = -1;
    QString name;
    double amount = 0.0;
    qint32 accountId = -1, targetAccountId = -1;
    bool checked = false;
    QString description;
    double reservedValue = 0.0;
    float rate = 0.0f;
    QString reservedText;
    qint32 extra = -1; // layout B only
};

struct Day
{
    qint32 day = 1, value = 0;
    QString note;
    std::vector<Transaction> transactions;
};

struct Month
{
    // dayCount goes into the record as given, while the number of Day records is counted from
    // days. With the default and two days filled in, the stream holds 31 and later 2.
    qint32 month = 1, firstWeekday = 0, dayCount = 31, year = 2009;
    QString name;
    std::vector<Day> days;
};

struct Overrun
{
    QString name;
    qint32 type = 1;
    qint32 year = 2009, month = 1, day = 1;
    qint32 hour = 9, minute = 0, second = 0;
    double amount = 0.0;
    qint32 accountId = -1, categoryId = -1;
    QString reservedText;
    qint32 reservedValue = 0;
    double limit = 0.0, spent = 0.0;
};

struct Report
{
    qint32 id = 0;
    QString name;
    qint32 reportType = 0, rangeType = 0, owner = 1;
    bool allAccounts = true, allCategories = true;
    qint32 startYear = 2009, startMonth = 1, startDay = 1;
    qint32 finishYear = 2009, finishMonth = 12, finishDay = 31;
    std::vector<qint32> accountIds, categoryIds;
};

struct Project
{
    QString marker = "[ZQF-3.3]";
    bool narrowMarker = false;
    TextForm textForm = TextForm::Wide;
    QByteArray codePage = "windows-1252";

    qint32 passwordFlag = 0;
    // The header's password text: the stored check and the scrambling key.
    QString passwordText;
    QString hint, name;
    double valueA = 0.0, valueB = 0.0;
    qint32 startDay = 1, startMonth = 1, startYear = 2009;
    qint32 finishDay = 31, finishMonth = 12, finishYear = 2009;
    QString baseCode;
    QString reserved1, reserved2;
    std::vector<Currency> currencies;
    std::vector<Category> categories;
    std::vector<Account> accounts;
    std::vector<Month> months;
    std::vector<Overrun> overruns; // written for 3.3 only
    std::vector<Report> reports;   // records written for 3.2 and 3.3 only
    qint32 earlierReportCount = 0; // the bare count of 3.0 and 3.1
    // Not derived from rateStore, so a test with real bytes sets both. With both defaults the
    // stream announces 22 and ends right after the length.
    quint64 rateStoreLength = 22;
    QByteArray rateStore; // written after the length as it is
};

// Where some fields start in the written stream, by name, so a test can cut
// or patch the stream there.
using Offsets = QMap<QString, qint64>;

class Writer
{
public:
    // Takes the minor version from the marker's last two characters: "[ZQF-3.2]" gives "2]", then
    // "2". A character there that is no digit gives 0, the layout of 3.0. The project is held by
    // reference and must outlive the writer.
    explicit Writer(const Project& p) : m_p(p), m_minor(p.marker.right(2).left(1).toInt()) {}

    // Meant for one call per Writer: m_out is not emptied, so a second call would append another
    // archive to the first.
    QByteArray Write(Offsets* offsets = nullptr)
    {
        m_offsets = offsets;
        if (m_p.narrowMarker)
            m_out.Text8(m_p.marker.toLatin1());
        else
            m_out.Text(m_p.marker);
        Mark("passwordFlag");
        m_out.Int32(m_p.passwordFlag);
        WriteHeader();
        Mark("categoryCount");
        m_out.Int32(qint32(m_p.categories.size()));
        for (const Category& c : m_p.categories)
            WriteCategory(c, true);
        Mark("accountCount");
        m_out.Int32(qint32(m_p.accounts.size()));
        for (const Account& a : m_p.accounts)
            WriteAccount(a);
        WriteMonths();
        // Before 3.3 the section is missing altogether, without even a zero count, so the report
        // count directly follows the months.
        if (m_minor >= 3) {
            Mark("overrunCount");
            m_out.Int32(qint32(m_p.overruns.size()));
            for (const Overrun& o : m_p.overruns)
                WriteOverrun(o);
        }
        Mark("reportCount");
        if (m_minor >= 2) {
            m_out.Int32(qint32(m_p.reports.size()));
            for (const Report& r : m_p.reports)
                WriteReport(r);
        } else {
            m_out.Int32(m_p.earlierReportCount);
        }
        Mark("rateStoreLength");
        m_out.UInt64(m_p.rateStoreLength);
        Mark("rateStore");
        m_out.Bytes(m_p.rateStore);
        return m_out.Data();
    }

private:
    // Keeps the byte position just before a field, and only the first one per name: with three
    // months, "month" points at the first. Names already in the caller's map stay too, so every
    // run needs an empty map.
    void Mark(const QString& name)
    {
        if (m_offsets && !m_offsets->contains(name))
            m_offsets->insert(name, m_out.Data().size());
    }

    void Text(const QString& text)
    {
        switch (m_p.textForm) {
        case TextForm::Wide:
            m_out.Text(text);
            return;
        case TextForm::Wide16:
            // 0xFF and 0xFFFE announce two-byte units; the next 0xFF says that a 16-bit length
            // follows. The text must stay shorter than 0xFFFF units, as the cast would turn 65536
            // into 0 and 0xFFFF itself leads on to a wider field.
            m_out.Byte(0xFF).UInt16(0xFFFE).Byte(0xFF).UInt16(quint16(text.size()));
            WideUnits(text);
            return;
        case TextForm::Wide64:
            // Each narrower length field is filled with ones to lead on to the next, from 8
            // through 16 and 32 to 64 bits; only the last holds the length.
            m_out.Byte(0xFF).UInt16(0xFFFE).Byte(0xFF).UInt16(0xFFFF).UInt32(0xFFFFFFFFu).UInt64(quint64(text.size()));
            WideUnits(text);
            return;
        case TextForm::Narrow:
        case TextForm::Narrow32: {
            QStringEncoder encoder(m_p.codePage.constData());
            const QByteArray bytes = encoder.encode(text);
            // A character missing from the code page sets the error. A differing size means a code
            // page with several bytes per character, or a name Qt has no encoder for, which yields
            // no bytes. Such a text goes out in the shortest wide form, even for Narrow32, so one
            // archive can mix forms.
            if (encoder.hasError() || bytes.size() != text.size()) {
                m_out.Text(text);
                return;
            }
            if (m_p.textForm == TextForm::Narrow)
                m_out.Text8(bytes);
            else
                m_out.Byte(0xFF).UInt16(0xFFFF).UInt32(quint32(bytes.size())).Bytes(bytes);
            return;
        }
        }
    }
    void WideUnits(const QString& text)
    {
        for (QChar c : text)
            m_out.UInt16(c.unicode());
    }
    // Scrambling comes first, so it is the scrambled text, not the readable one, that has to fit
    // the code page.
    void Scrambled(const QString& text) { Text(CTextScrambler().Scramble(text, m_p.passwordText)); }

    void WriteHeader()
    {
        Mark("passwordText");
        // Precedes the first scrambled text, the project name, so that a reader already has the
        // key when it gets there.
        Text(m_p.passwordText);
        Mark("hint");
        Text(m_p.hint);
        Mark("projectName");
        Scrambled(m_p.name);
        m_out.Double(m_p.valueA).Double(m_p.valueB);
        Mark("startDate");
        // Day first, whereas overruns and reports put the year first. All are 32-bit numbers, so a
        // swap would shift nothing and show only as wrong dates.
        m_out.Int32(m_p.startDay).Int32(m_p.startMonth).Int32(m_p.startYear);
        m_out.Int32(m_p.finishDay).Int32(m_p.finishMonth).Int32(m_p.finishYear);
        Scrambled(m_p.baseCode);
        Text(m_p.reserved1);
        Text(m_p.reserved2);
        Mark("currencyCount");
        m_out.Int32(qint32(m_p.currencies.size()));
        for (const Currency& c : m_p.currencies) {
            Text(c.code);
            Text(c.name);
            Text(c.symbol);
            m_out.Int32(c.numeric);
        }
    }

    void WriteCategory(const Category& c, bool topLevel)
    {
        m_out.Int32(c.id);
        Scrambled(c.name);
        m_out.Bool(c.flag).Int32(c.type).Int16(c.budgetMode);
        Mark("budgetCount");
        m_out.Int32(qint32(c.budgets.size()));
        for (double b : c.budgets)
            m_out.Double(b);
        // A subcategory's record ends after its budgets, without a zero count. A category with two
        // subcategories writes its own fields, the count 2 and two such shorter records.
        if (!topLevel)
            return;
        Mark("subcategoryCount");
        m_out.Int32(qint32(c.subcategories.size()));
        for (const Category& s : c.subcategories)
            WriteCategory(s, false);
    }

    void WriteAccount(const Account& a)
    {
        m_out.Int32(a.id);
        Scrambled(a.description);
        Scrambled(a.name);
        m_out.Double(a.current).Double(a.opening).Bool(a.shown);
        Scrambled(a.number);
        Scrambled(a.bankName);
        m_out.Int32(a.type);
        Scrambled(a.currencyCode);
    }

    void WriteMonths()
    {
        Mark("monthCount");
        m_out.Int32(qint32(m_p.months.size()));
        for (const Month& m : m_p.months) {
            Mark("month");
            m_out.Int32(m.month).Int32(m.firstWeekday).Int32(m.dayCount).Int32(m.year);
            Scrambled(m.name);
            Mark("dayCount");
            m_out.Int32(qint32(m.days.size()));
            for (const Day& d : m.days) {
                Mark("day");
                m_out.Int32(d.day).Int32(d.value);
                Text(d.note);
                Mark("transactionCount");
                m_out.Int32(qint32(d.transactions.size()));
                for (const Transaction& t : d.transactions)
                    WriteTransaction(t);
            }
        }
    }

    void WriteTransaction(const Transaction& t)
    {
        Mark("transaction");
        m_out.Int32(t.id).Int32(t.categoryId).Int32(t.type);
        Mark("transactionTime");
        // Minute before hour, unlike the overruns, which start with the hour.
        m_out.Int32(t.minute).Int32(t.hour).Int32(t.second);
        m_out.Int32(t.parentId);
        Scrambled(t.name);
        m_out.Double(t.amount).Int32(t.accountId).Int32(t.targetAccountId).Bool(t.checked);
        Scrambled(t.description);
        m_out.Double(t.reservedValue).Float(t.rate);
        Text(t.reservedText);
        // A 3.0 record ends with reservedText. From 3.1 on this number closes each record, and
        // without it all later fields would shift.
        if (m_minor >= 1)
            m_out.Int32(t.extra);
    }

    void WriteOverrun(const Overrun& o)
    {
        // Overrun texts go out unscrambled, unlike the names of reports and transactions.
        Text(o.name);
        m_out.Int32(o.type);
        Mark("overrunDate");
        m_out.Int32(o.year).Int32(o.month).Int32(o.day);
        m_out.Int32(o.hour).Int32(o.minute).Int32(o.second);
        m_out.Double(o.amount).Int32(o.accountId).Int32(o.categoryId);
        Text(o.reservedText);
        m_out.Int32(o.reservedValue).Double(o.limit).Double(o.spent);
    }

    void WriteReport(const Report& r)
    {
        m_out.Int32(r.id);
        Scrambled(r.name);
        m_out.Int32(r.reportType).Int32(r.rangeType).Int32(r.owner).Bool(r.allAccounts).Bool(r.allCategories);
        Mark("reportStart");
        m_out.Int32(r.startYear).Int32(r.startMonth).Int32(r.startDay);
        m_out.Int32(r.finishYear).Int32(r.finishMonth).Int32(r.finishDay);
        Mark("reportAccountIdCount");
        // Both id lists are written even when allAccounts or allCategories is true; an empty
        // vector still writes its count of 0.
        m_out.Int32(qint32(r.accountIds.size()));
        for (qint32 id : r.accountIds)
            m_out.Int32(id);
        m_out.Int32(qint32(r.categoryIds.size()));
        for (qint32 id : r.categoryIds)
            m_out.Int32(id);
    }

    const Project& m_p;
    int m_minor;
    ArchiveBytes m_out;
    Offsets* m_offsets = nullptr;
};

inline QByteArray Write(const Project& p, Offsets* offsets = nullptr)
{
    return Writer(p).Write(offsets);
}

} // namespace OlderFixture
