#include "exchange/CQifReader.h"

#include "core/Bounds.h"
#include "core/CLanguage.h"
#include "core/CLocaleInfo.h"
#include "core/CUtilFuncs.h"
#include "core/StoredText.h"
#include "exchange/CQifWriter.h"
#include "exchange/ExchangeIds.h"
#include "exchange/ImportTexts.h"
#include "model/CDay.h"
#include "model/CManager.h"
#include "model/CProject.h"

#include <QDate>

#include <algorithm>
#include <cmath>

using ImportTexts::CategoryPath;
using ImportTexts::Description;
using ImportTexts::Name;

namespace {

QString Trimmed(const std::optional<QString>& field)
{
    return field ? field->trimmed() : QString();
}

// A date's three numbers as the file wrote them, whatever follows them.
struct CDateParts
{
    int value[3] = {};
    int digits[3] = {};
    QChar yearMark;
};

std::optional<CDateParts> SplitDate(QStringView text)
{
    CDateParts parts;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && text.at(i) == u' ')
            ++i;
    };
    const auto isMark = [](QChar c) { return c == u'/' || c == u'.' || c == u'-' || c == u'\''; };
    for (int k = 0; k < 3; ++k) {
        skipBlanks();
        const qsizetype start = i;
        int value = 0;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9' && i - start < 5)
            value = value * 10 + (text.at(i++).unicode() - u'0');
        const int digits = int(i - start);
        if (digits == 0 || digits > 4 || (i < text.size() && text.at(i).isDigit()))
            return std::nullopt;
        parts.value[k] = value;
        parts.digits[k] = digits;
        skipBlanks();
        const bool marked = i < text.size() && isMark(text.at(i));
        if (k == 2) {
            // Text may follow a date ("10:15 AM", "cleared"); a fourth
            // number joined by a date mark makes it no date.
            if (marked) {
                ++i;
                skipBlanks();
                if (i < text.size() && text.at(i).isDigit())
                    return std::nullopt;
            }
            break;
        }
        if (!marked)
            return std::nullopt;
        const QChar mark = text.at(i);
        if (k == 1)
            parts.yearMark = mark;
        ++i;
    }
    return parts;
}

// "'" stands before a year of the 2000s; three digits count from 1900.
int FullYear(int value, int digits, QChar mark)
{
    if (digits >= 4)
        return value;
    if (digits == 3)
        return 1900 + value;
    if (mark == u'\'')
        return 2000 + value;
    return value < 50 ? 2000 + value : 1900 + value;
}

// "*" and "c" mark a cleared record, "X" and "R" a reconciled one; a "C"
// with nothing after it is how some programs write "no status".
bool IsApproved(const std::optional<QString>& mark)
{
    if (!mark)
        return false;
    const QString value = mark->trimmed();
    if (value.size() != 1)
        return false;
    const QChar c = value.front().toUpper();
    return c == u'*' || c == u'C' || c == u'X' || c == u'R';
}

QString BracketName(const QString& l)
{
    QString name = l.trimmed();
    if (name.startsWith(u'['))
        name.remove(0, 1);
    const qsizetype close = name.indexOf(u']');
    if (close >= 0)
        name.truncate(close);
    return Name(name);
}

} // namespace

CQifReader::CQifReader(CImportTarget& target) : m_target(target), m_matcher(target, m_report) {}

QString CQifReader::GetFieldText(QStringView line)
{
    const QStringView rest = line.mid(1);
    return rest.isEmpty() ? QStringLiteral(" ") : StoredText::Cleaned(rest.toString());
}

// Sections of other kinds (investments, securities, prices, memorised
// transactions, classes) are passed over whole, so their records never
// turn into accounts or transactions.
CQifReader::Kind CQifReader::KindOfHeader(QStringView line, Kind current)
{
    const QStringView header = line.trimmed();
    const auto is = [&](const char* name) { return header.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (header.startsWith(QLatin1String("!Account"), Qt::CaseInsensitive))
        return Kind::AccountList;
    if (!header.startsWith(QLatin1String("!Type:"), Qt::CaseInsensitive))
        return current;
    if (is("!Type:Cat"))
        return Kind::Categories;
    // Older exports of this program named checking, savings and other
    // accounts by their own words.
    for (const char* name : {"!Type:Bank", "!Type:Cash", "!Type:CCard", "!Type:Oth A", "!Type:Oth L", "!Type:Checking",
                             "!Type:Saving", "!Type:Other"})
        if (is(name))
            return Kind::Transactions;
    return Kind::Ignored;
}

void CQifReader::Collect(QStringView line, CRecord& record)
{
    if (line.isEmpty())
        return;
    const QString value = GetFieldText(line);
    const auto split = [&]() -> CSplit& {
        if (record.splits.empty())
            record.splits.emplace_back();
        return record.splits.back();
    };
    switch (line.at(0).unicode()) {
    case u'N':
        record.n = value;
        break;
    case u'D':
        record.d = value;
        break;
    case u'T':
        record.t = value;
        break;
    case u'U':
        record.u = value;
        break;
    case u'C':
        record.c = value;
        break;
    case u'P':
        record.p = value;
        break;
    case u'M':
        record.m = value;
        break;
    case u'L':
        record.l = value;
        break;
    case u'I':
        record.bIncomeMark = true;
        break;
    case u'S':
        record.splits.push_back({value.trimmed(), QString(), std::nullopt});
        break;
    case u'E':
        // The expense mark of a category record, or a split's memo.
        split().strMemo = value.trimmed();
        break;
    case u'$':
        split().amount = value;
        break;
    default:
        // The other QIF fields (B, R, Y, Q, O, /, 1 to 7, A and the K pairs)
        // are not used.
        break;
    }
}

// Lines end at a line feed, a carriage return or both.
template <typename OnRecord> void CQifReader::Walk(const CImportText& text, bool bReading, OnRecord onRecord)
{
    Kind kind = Kind::None;
    CRecord record;
    CImportText::CCursor cursor(text);
    // A line past the bound is skipped: only its length counts.
    QString line;
    qsizetype length = 0;
    int lines = 0;
    while (!cursor.AtEnd()) {
        if (bReading && (++lines & 0x3ff) == 0)
            m_target.Step(cursor.Position(), text.Size());
        cursor.NextLine(line, length, Bounds::kMaxImportLineLength + 1);
        if (CImportTarget::IsLineTooLong(length)) {
            record.bLongLine = true;
        } else if (line.startsWith(u'!')) {
            if (!line.startsWith(QLatin1String("!Clear")))
                kind = KindOfHeader(line, kind);
        } else if (line.startsWith(u'^')) {
            if (!record.bLongLine)
                onRecord(kind, record);
            else if (bReading)
                ++m_target.nLongLines;
            record = CRecord();
        } else {
            if (record.strQuote.size() < CImportReport::kQuoteLength && !line.trimmed().isEmpty()) {
                if (!record.strQuote.isEmpty())
                    record.strQuote += u' ';
                record.strQuote += line.left(CImportReport::kQuoteLength);
            }
            Collect(line, record);
        }
    }
}

QString CQifReader::TitleOf(const CRecord& record)
{
    const QString payee = Name(Trimmed(record.p));
    return payee.isEmpty() ? Name(Trimmed(record.m)) : payee;
}

// The order of day and month is the file's: the dates that only one
// order reads decide it, a vote a record. A file whose dates fit both is
// read day first when they are dotted, else as the user's own short dates
// are written (which is how this program exports them), and the message
// says which.
void CQifReader::Survey(const CImportText& text)
{
    int dayFirst = 0;
    int monthFirst = 0;
    int dotted = 0;
    int dated = 0;
    bool eitherWay = false;
    Walk(text, false, [&](Kind kind, const CRecord& record) {
        const QString name = Trimmed(record.n);
        if (kind == Kind::AccountList && !name.isEmpty() && !m_accountTypes.contains(Name(name))) {
            const int type = CQifWriter::TypeFromQifName(Trimmed(record.t));
            m_accountTypes.insert(Name(name), type < 0 ? int(CAccount::Other) : type);
        }
        if (kind != Kind::Transactions)
            return;
        for (const std::optional<QString>& amount : {record.t, record.u})
            if (amount)
                m_numbers.Observe(*amount);
        for (const CSplit& split : record.splits)
            if (split.amount)
                m_numbers.Observe(*split.amount);
        const QString date = Trimmed(record.d);
        const std::optional<CDateParts> parts = SplitDate(date);
        if (!parts || parts->digits[0] >= 3)
            return;
        const CImportTarget::CDateVote vote = CImportTarget::DateOrderVote(date);
        ++dated;
        dotted += parts->yearMark == u'.' ? 1 : 0;
        eitherWay = eitherWay || vote.bEitherWay;
        if (vote.nVote > 0)
            ++dayFirst;
        else if (vote.nVote < 0)
            ++monthFirst;
    });
    m_report.bDatesDisagree = dayFirst > 0 && monthFirst > 0;
    const bool first = CImportTarget::DayFirstByVotes(dayFirst, monthFirst, dotted * 2 > dated);
    m_report.nDayFirstVotes = dayFirst;
    m_report.nMonthFirstVotes = monthFirst;
    m_report.bDatesReadDayFirst = first;
    m_dateOrder = first ? DateOrder::DayFirst : DateOrder::MonthFirst;
    if (dayFirst == 0 && monthFirst == 0 && eitherWay)
        m_report.nDateOrderTaken = first ? 1 : -1;
}

std::optional<QDate> CQifReader::ParseDate(const QString& text) const
{
    const std::optional<CDateParts> parts = SplitDate(text);
    if (!parts)
        return std::nullopt;
    int year = 0;
    int month = 0;
    int day = 0;
    if (parts->digits[0] >= 3) {
        if (parts->digits[0] == 3 || parts->digits[1] > 2 || parts->digits[2] > 2)
            return std::nullopt;
        year = parts->value[0];
        month = parts->value[1];
        day = parts->value[2];
    } else {
        if (parts->digits[1] > 2)
            return std::nullopt;
        const bool dayFirst = m_dateOrder == DateOrder::DayFirst;
        month = parts->value[dayFirst ? 1 : 0];
        day = parts->value[dayFirst ? 0 : 1];
        year = FullYear(parts->value[2], parts->digits[2], parts->yearMark);
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1900)
        return std::nullopt;
    return date;
}

bool CQifReader::Prepare(const CImportText& text)
{
    if (m_bPrepared)
        return !m_report.bCancelled;
    m_bPrepared = true;
    Survey(text);
    if (!m_target.bTransactions)
        return true;
    // Whether a transaction comes before the file names its account.
    bool named = false;
    bool needed = false;
    Walk(text, false, [&](Kind kind, const CRecord& record) {
        if (kind == Kind::AccountList && !Trimmed(record.n).isEmpty())
            named = true;
        else if (kind == Kind::Transactions && !named)
            needed = true;
    });
    if (!needed)
        return true;
    m_pChosenAccount = m_target.AskForAccount();
    m_pCurrentAccount = m_pChosenAccount;
    if (m_pChosenAccount)
        m_strCurrentName = m_pChosenAccount->m_strName;
    m_report.bCancelled = !m_pChosenAccount;
    return m_pChosenAccount != nullptr;
}

void CQifReader::Read(const CImportText& text)
{
    // Cancel in the account question stops the import before it wrote
    // anything.
    if (!Prepare(text))
        throw CImportCancelled();
    SurveyRecords(text);
    Walk(text, true, [this](Kind kind, const CRecord& record) {
        switch (kind) {
        case Kind::AccountList:
            ReadAccount(record);
            break;
        case Kind::Categories:
            ReadCategory(record);
            break;
        case Kind::Transactions:
            ReadTransaction(record);
            break;
        default:
            break;
        }
    });
    m_target.SettleRepeated(m_matcher, m_report);
    m_matcher.Finish();
    m_report.skipped[CImportReport::LineTooLong] += m_target.nLongLines;
    m_report.nUnratedConversions = m_target.nUnratedConversions;
    m_target.report = m_report;
}

CCategory* CQifReader::CategoryOf(const QString& path, int type)
{
    if (CCategory* pCategory = m_target.FindCategory(path))
        return pCategory;
    if (!m_target.bCategories)
        return nullptr;
    const qsizetype colon = path.indexOf(u':');
    const bool newParent = colon >= 0 && !m_target.FindCategory(path.left(colon));
    CCategory* pCategory = m_target.AddCategory(path, type);
    if (pCategory)
        m_report.nCategories += newParent ? 2 : 1;
    return pCategory;
}

// "Food/Vacation" is the category "Food" of the class "Vacation". A name
// that holds a "/" of its own is kept whole when the project has it.
QString CQifReader::WithoutClass(const QString& text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        return text;
    if (!text.startsWith(u'[')) {
        const std::optional<QString> whole = CategoryPath(text);
        if (whole && !whole->isEmpty() && m_target.FindCategory(*whole))
            return text;
    }
    return text.left(slash).trimmed();
}

void CQifReader::ReadCategory(const CRecord& record)
{
    if (!m_target.bCategories)
        return;
    const std::optional<QString> path = CategoryPath(Trimmed(record.n));
    if (!path) {
        m_report.Skip(CImportReport::CategoryTooDeep, record.strQuote);
        return;
    }
    if (path->isEmpty())
        return;
    CategoryOf(*path, record.bIncomeMark ? CCategory::Income : CCategory::Expense);
}

CAccount* CQifReader::AccountNamed(const QString& name, const QString& notes)
{
    if (CAccount* pAccount = m_target.FindAccount(name))
        return pAccount;
    // The file does not say the account's currency: in a project of
    // several currencies the person may place its records in an account of
    // the currency they are in, rather than in a new one in the base
    // currency.
    if (m_target.MayPlaceAccount(name))
        if (CAccount* pChosen = m_target.AskForAccount(name))
            return pChosen;
    if (!m_target.bAccounts || name.isEmpty())
        return nullptr;
    CProject& project = *m_target.pProject;
    const QString base = project.m_pBase ? project.m_pBase->codeStr : QString();
    CAccount* pAccount = m_target.AddAccount(name, QString(), m_accountTypes.value(name, CAccount::Other), base,
                                             QString(), Description(notes));
    if (pAccount) {
        ++m_report.nAccounts;
        m_report.strNewAccountCurrency = pAccount->GetCurrencyCodeText();
        // Its records may be in another currency, of the project or of the
        // one the file was written from, whatever currencies the project
        // has: a transfer's two legs need not agree.
        m_matcher.NoteUnsure(pAccount);
        if (project.HasSeveralCurrencies())
            ++m_report.nAccountsWithoutCurrency;
    }
    return pAccount;
}

// An account record without a name (another program's list of account
// kinds, say) names no account and changes nothing. A named account the
// import may not make leaves its block's transactions without an account.
void CQifReader::ReadAccount(const CRecord& record)
{
    const QString name = Name(Trimmed(record.n));
    if (name.isEmpty())
        return;
    m_pCurrentAccount = AccountNamed(name, Trimmed(record.d));
    m_strCurrentName = name;
    m_bBlockStart = true;
}

void CQifReader::ReadTransaction(const CRecord& record)
{
    if (!m_target.bTransactions)
        return;
    QString title = TitleOf(record);
    if (title.isEmpty())
        title = QStringLiteral("%1 %2")
                    .arg(m_target.pLanguage->GetText(ExchangeId::TransactionText))
                    .arg(m_nTitleCounter++);
    const bool blockStart = m_bBlockStart;
    m_bBlockStart = false;

    if (!m_pCurrentAccount) {
        m_report.Skip(CImportReport::UnknownAccount, record.strQuote);
        return;
    }
    m_matcher.NoteStatement(m_pCurrentAccount);
    const std::optional<QDate> day = ParseDate(Trimmed(record.d));
    if (!day) {
        m_report.Skip(CImportReport::UnreadableDate, record.strQuote);
        return;
    }
    const CTime date(day->year(), day->month(), day->day(), 12, 0, 0);
    if (!m_target.InRange(date)) {
        m_report.Skip(CImportReport::OutsideRange, record.strQuote);
        return;
    }
    CDay* pDay = m_target.pManager->FindDay(date, *m_target.pMonths);
    if (!pDay) {
        m_report.Skip(CImportReport::OutsidePeriod, record.strQuote);
        return;
    }

    const bool approved = IsApproved(record.c);
    const QString description = Description(Trimmed(record.m));
    // An amount that is missing, no number or beyond every real one.
    const auto amountOf = [&](const std::optional<QString>& text) -> std::optional<double> {
        const std::optional<double> value = text ? m_numbers.Read(*text) : std::nullopt;
        if (!value) {
            m_report.Skip(CImportReport::NoAmount, record.strQuote);
            return std::nullopt;
        }
        if (!Bounds::IsAmountInBounds(*value)) {
            m_report.Skip(CImportReport::AmountOutOfBounds, record.strQuote);
            return std::nullopt;
        }
        return value;
    };

    // An opening balance names the block's own account.
    const QString l = Trimmed(record.l);
    const bool opening = l.startsWith(u'[') &&
                         (BracketName(l) == m_strCurrentName ||
                          (blockStart && title.compare(QLatin1String("Opening Balance"), Qt::CaseInsensitive) == 0));
    if (!record.splits.empty() && !opening) {
        ReadSplits(record, pDay, date, title, l, description, approved);
        return;
    }
    const std::optional<double> amount = amountOf(record.t ? record.t : record.u);
    if (!amount)
        return;
    if (opening) {
        // An account that starts with nothing needs no record to say so.
        if (std::round(*amount * 100.0) == 0.0)
            return;
        Insert(pDay, date, title, *amount < 0 ? CTransaction::Expense : CTransaction::Income, m_pCurrentAccount,
               nullptr, nullptr, std::fabs(*amount), approved, description, record.strQuote);
        return;
    }
    ReadPart(record, pDay, date, title, l, *amount, description, approved);
}

// The account gets the record's total: what the split lines leave of it (a
// line without an amount, lines that add up to less or more) goes to one
// line more in the record's own category, and is counted.
void CQifReader::ReadSplits(const CRecord& record, CDay* pDay, const CTime& date, const QString& title,
                            const QString& l, const QString& description, bool approved)
{
    double placed = 0.0;
    bool anyAmount = false;
    for (const CSplit& split : record.splits) {
        const std::optional<double> amount = split.amount ? m_numbers.Read(*split.amount) : std::nullopt;
        if (!amount)
            continue;
        anyAmount = true;
        if (Bounds::IsAmountInBounds(*amount))
            placed += *amount;
        ReadPart(record, pDay, date, title, split.strCategory, *amount,
                 split.strMemo.isEmpty() ? description : Description(split.strMemo), approved);
    }
    const std::optional<QString>& totalText = record.t ? record.t : record.u;
    const std::optional<double> total = totalText ? m_numbers.Read(*totalText) : std::nullopt;
    if (!total) {
        if (!anyAmount)
            m_report.Skip(CImportReport::NoAmount, record.strQuote);
        return;
    }
    const double remainder = std::round((*total - placed) * 100.0) / 100.0;
    if (remainder == 0.0)
        return;
    if (Bounds::IsAmountInBounds(remainder))
        ++m_report.nSplitRemainders;
    ReadPart(record, pDay, date, title, l.startsWith(u'[') ? QString() : l, remainder, description, approved);
}

void CQifReader::ReadPart(const CRecord& record, CDay* pDay, const CTime& date, const QString& title,
                          const QString& lText, double amount, const QString& description, bool approved)
{
    const QString l = WithoutClass(lText.trimmed());
    const double absolute = std::fabs(amount);
    const int type = amount < 0 ? CTransaction::Expense : CTransaction::Income;
    if (l.startsWith(u'[')) {
        const QString other = BracketName(l);
        if (other == m_strCurrentName) {
            Insert(pDay, date, title, type, m_pCurrentAccount, nullptr, nullptr, absolute, approved, description,
                   record.strQuote);
            return;
        }
        // The other account: where the money went, or where it came from.
        CAccount* pOther = AccountNamed(other, QString());
        if (!pOther) {
            m_report.Skip(CImportReport::UnknownAccount, record.strQuote);
            return;
        }
        // Both of the file's accounts placed in one account of the
        // project: the money stays where it is.
        if (pOther == m_pCurrentAccount)
            return;
        CTransferLeg leg;
        leg.pSource = amount < 0 ? m_pCurrentAccount : pOther;
        leg.pTarget = amount < 0 ? pOther : m_pCurrentAccount;
        leg.nSide = amount < 0 ? CManager::SourceSide : CManager::TargetSide;
        leg.pDay = pDay;
        leg.dAmount = absolute;
        leg.strTitle = title;
        leg.strDescription = description;
        leg.bApproved = approved;
        leg.strQuote = record.strQuote;
        m_matcher.Add(std::move(leg));
        return;
    }

    // No "L" line, or the "L-" of older exports: no category.
    CCategory* pCategory = nullptr;
    if (!l.isEmpty() && l != QLatin1String("-")) {
        const std::optional<QString> path = CategoryPath(l);
        if (!path) {
            m_report.Skip(CImportReport::CategoryTooDeep, record.strQuote);
            return;
        }
        if (!path->isEmpty()) {
            bool againstKind = false;
            const double net = m_categoryNet.value(*path, 0.0);
            const int kind = net > 0 ? CTransaction::Income : (net < 0 ? CTransaction::Expense : type);
            pCategory = m_target.CategoryForType(CategoryOf(*path, kind), type, againstKind);
            if (againstKind)
                ++m_report.nAgainstKind;
        }
    }
    Insert(pDay, date, title, type, m_pCurrentAccount, pCategory, nullptr, absolute, approved, description,
           record.strQuote);
}

// A category the file uses without listing it gets the kind most of its
// money (its net sum) gives: a refund that comes first does not make a
// spending category an income one.
void CQifReader::SurveyRecords(const CImportText& text)
{
    if (!m_target.bTransactions || !m_target.bCategories)
        return;
    const auto addToCategory = [&](const QString& field, double amount) {
        const QString l = WithoutClass(field.trimmed());
        if (l.isEmpty() || l.startsWith(u'[') || l == QLatin1String("-"))
            return;
        const std::optional<QString> path = CategoryPath(l);
        if (path && !path->isEmpty() && Bounds::IsAmountInBounds(amount))
            m_categoryNet[*path] += amount;
    };
    Walk(text, false, [&](Kind kind, const CRecord& record) {
        if (kind != Kind::Transactions)
            return;
        const std::optional<QString>& amountText = record.t ? record.t : record.u;
        const std::optional<double> amount = amountText ? m_numbers.Read(*amountText) : std::nullopt;
        double placed = 0.0;
        for (const CSplit& split : record.splits)
            if (const std::optional<double> part = split.amount ? m_numbers.Read(*split.amount) : std::nullopt) {
                addToCategory(split.strCategory, *part);
                placed += *part;
            }
        if (amount)
            addToCategory(Trimmed(record.l), *amount - placed);
    });
}

// Every amount is held to the bound as it is stored, a transfer's after it
// was converted into its account's currency too.
int CQifReader::Insert(CDay* pDay, const CTime&, const QString& title, int type, CAccount* pAccount,
                       CCategory* pCategory, CAccount* pTarget, double amount, bool approved,
                       const QString& description, const QString& quote)
{
    if (!Bounds::IsAmountInBounds(amount)) {
        m_report.Skip(CImportReport::AmountOutOfBounds, quote);
        return -1;
    }
    const int id = m_target.InsertTransaction(pDay, CSimpleTime(12, 0, 0), title, type, pAccount, pCategory, pTarget,
                                              amount, approved, description);
    if (id != CImportTarget::kHeldBack)
        ++m_report.nTransactions;
    return id;
}
