#include "exchange/CCsvReader.h"

#include "core/Bounds.h"
#include "core/CLanguage.h"
#include "core/CNumberText.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/StoredText.h"
#include "exchange/ExchangeIds.h"
#include "exchange/ImportTexts.h"
#include "model/CManager.h"
#include "model/CProject.h"

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>

using namespace ExchangeId;

namespace {

QString Field(const QStringList& row, int index)
{
    return index < row.size() ? row.at(index) : QString();
}

QString Quote(const QStringList& row)
{
    return row.join(u',');
}

enum class Section
{
    None,
    Categories,
    Accounts,
    Transactions,
    // Under a title in no language the reader knows.
    Unknown
};

// A row of one field: a section's title.
bool IsTitleShaped(const QStringList& row)
{
    for (int i = 1; i < row.size(); ++i)
        if (!row.at(i).trimmed().isEmpty())
            return false;
    return !row.front().trimmed().isEmpty();
}

// The rows that follow a section's title: the column header of the
// categories ("Name,Type,...") and accounts ("Name,Number,..."), or a
// transactions block head ("Account:,name") and its column header ("#,...").
bool IsHeaderShaped(const QStringList& row)
{
    const QString head = row.front().trimmed();
    return head == QLatin1String("Name") || head == QLatin1String("#") ||
           (row.size() >= 2 && head.size() > 1 && head.endsWith(u':'));
}

} // namespace

CCsvReader::CCsvReader(CImportTarget& target) : m_target(target), m_matcher(target, m_report) {}

CCsvReader::CRowCursor::CRowCursor(const CImportText& text, int* pLongRows, qsizetype from, qsizetype to)
    : m_cursor(text, from, to), m_pLongRows(pLongRows)
{
}

bool CCsvReader::CRowCursor::Next(QStringList& row)
{
    row.clear();
    QString field;
    bool quoted = false;
    // A row past the bound keeps nothing more and is skipped at its end.
    qsizetype rowLength = 0;
    // True when the row ended; false when it was skipped (empty or long).
    const auto endRow = [&] {
        row << field;
        field.clear();
        if (CImportTarget::IsLineTooLong(rowLength)) {
            if (m_pLongRows)
                ++*m_pLongRows;
        } else if (row.size() > 1 || !row.front().isEmpty()) {
            for (QString& taken : row)
                taken = StoredText::Cleaned(taken);
            return true;
        }
        row.clear();
        rowLength = 0;
        return false;
    };
    while (!m_cursor.AtEnd()) {
        QChar c = m_cursor.Next();
        // A carriage return alone ends a line as a line feed does.
        if (c == u'\r') {
            if (quoted || (!m_cursor.AtEnd() && m_cursor.Peek() == u'\n'))
                continue;
            c = u'\n';
        }
        if (c != u'\n' && CImportTarget::IsLineTooLong(++rowLength)) {
            if (c == u'"')
                quoted = !quoted;
            field.clear();
            row.clear();
            continue;
        }
        if (quoted) {
            if (c == u'"') {
                if (!m_cursor.AtEnd() && m_cursor.Peek() == u'"') {
                    field += c;
                    m_cursor.Next();
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            if (endRow())
                return true;
        } else {
            field += c;
        }
        // The plain characters that follow, at once: the same as one at a
        // time above.
        if (c != u'\n' && c != u'\r') {
            const QStringView run = m_cursor.NextRun(
                [](QChar next) { return next == u',' || next == u'"' || next == u'\r' || next == u'\n'; });
            if (!run.isEmpty()) {
                field += run;
                rowLength += run.size();
                if (CImportTarget::IsLineTooLong(rowLength)) {
                    field.clear();
                    row.clear();
                }
            }
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        return endRow();
    return false;
}

std::vector<QStringList> CCsvReader::SplitRows(const QString& text, int* pLongRows)
{
    std::vector<QStringList> rows;
    const CImportText source(text);
    CRowCursor cursor(source, pLongRows);
    QStringList row;
    while (cursor.Next(row))
        rows.push_back(row);
    return rows;
}

// A file is read by its own words, whichever of the five languages wrote
// it.
bool CCsvReader::IsWord(const QString& field, const char* english, int textNumber) const
{
    const QString word = field.trimmed();
    if (word == QLatin1String(english))
        return true;
    for (int language = 0; language < CLanguage::kTableCount; ++language) {
        const QString& text = m_target.pLanguage->GetTextIn(language, textNumber);
        if (!text.isEmpty() && word == text)
            return true;
    }
    return false;
}

int CCsvReader::TypeOf(const QString& word)
{
    const auto known = m_typeWords.constFind(word);
    if (known != m_typeWords.cend())
        return *known;
    int kind = -1;
    if (IsWord(word, "Expense", ExpenseText))
        kind = CTransaction::Expense;
    else if (IsWord(word, "Transfer", TransferText))
        kind = CTransaction::Transfer;
    else if (word.trimmed().isEmpty() || IsWord(word, "Income", IncomeText))
        kind = CTransaction::Income;
    // A file uses a few words; a file of a million different ones is not
    // kept whole.
    if (m_typeWords.size() < 64)
        m_typeWords.insert(word, kind);
    return kind;
}

std::optional<CCategory*> CCsvReader::CategoryNamed(const QString& field)
{
    const auto known = m_categoryTexts.constFind(field);
    if (known != m_categoryTexts.cend())
        return *known;
    std::optional<CCategory*> named = nullptr;
    const QString text = field.trimmed();
    if (text != QLatin1String("-")) {
        const std::optional<QString> path = ImportTexts::CategoryPath(text);
        if (!path)
            named = std::nullopt;
        else if (!path->isEmpty())
            named = m_target.FindCategory(*path);
    }
    // The texts of a file's first categories; a file of more is read
    // without keeping them all.
    if (m_categoryTexts.size() < 4096)
        m_categoryTexts.insert(field, named);
    return named;
}

// The sections are found first; the categories and accounts are then read
// from their rows, and the transactions, which may be millions, row by row
// from the text. A title in no known language, followed by a column header,
// opens a section whose records are skipped and counted.
void CCsvReader::Read(const CImportText& text)
{
    CRows sections[3];
    std::vector<CRange> transactions;
    Section current = Section::None;
    CRowCursor cursor(text, &m_target.nLongLines);
    QStringList row;
    // An unknown title, kept until the next row tells whether it opens a
    // section or is a row of the current one.
    std::optional<QStringList> pending;
    qsizetype pendingStart = 0;
    CSurvey survey;
    const auto open = [&](Section section, qsizetype start, qsizetype contentStart) {
        if (current == Section::Transactions)
            transactions.back().end = start;
        current = section;
        if (current == Section::Transactions) {
            transactions.push_back({contentStart, text.Size()});
            survey.bHeader = false;
        }
    };
    const auto take = [&](QStringList& taken) {
        if (current == Section::Categories || current == Section::Accounts)
            sections[int(current)].push_back(std::move(taken));
        else if (current == Section::Transactions)
            Survey(taken, survey);
        else if (current == Section::Unknown && !IsHeaderShaped(taken) && !IsTitleShaped(taken))
            m_report.Skip(CImportReport::UnknownSection, Quote(taken));
    };
    for (qsizetype start = 0; cursor.Next(row); start = cursor.Position()) {
        const bool title = IsTitleShaped(row);
        Section section = Section::None;
        if (title && IsWord(row.front(), "Categories", CategoriesText))
            section = Section::Categories;
        else if (title && IsWord(row.front(), "Accounts", AccountsText))
            section = Section::Accounts;
        else if (title && IsWord(row.front(), "Transactions", TransactionsText))
            section = Section::Transactions;
        if (pending) {
            // A block head in the transactions starts its block, whatever
            // one-field line (a subtotal, a note) stands before it.
            const bool blockHead = current == Section::Transactions && IsBlockHead(row);
            if (section == Section::None && IsHeaderShaped(row) && !blockHead) {
                open(Section::Unknown, pendingStart, start);
            } else {
                take(*pending);
            }
            pending.reset();
        }
        if (section != Section::None) {
            open(section, start, cursor.Position());
        } else if (title && current != Section::Unknown) {
            pending = std::move(row);
            pendingStart = start;
        } else {
            take(row);
        }
        if ((++m_nRowsSeen & 0x3ff) == 0)
            m_target.Step(0, 1);
    }
    if (pending)
        take(*pending);
    // The budgets and amounts show the file's decimal mark.
    for (const QStringList& row : sections[int(Section::Categories)])
        for (int month = 0; month < 12; ++month)
            m_numbers.Observe(Field(row, 2 + month));
    if (m_target.bCategories)
        ReadCategories(sections[int(Section::Categories)]);
    if (m_target.bAccounts)
        ReadAccounts(sections[int(Section::Accounts)]);
    if (m_target.bTransactions)
        ReadTransactions(text, transactions, survey);
    m_report.skipped[CImportReport::LineTooLong] += m_target.nLongLines;
    m_report.nUnratedConversions = m_target.nUnratedConversions;
    m_target.report = m_report;
}

// The column header comes first. A month written "-" has no budget; a month
// the line lacks counts 0. Budgets are never negative.
void CCsvReader::ReadCategories(const CRows& rows)
{
    CManager& manager = *m_target.pManager;
    for (size_t r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        const std::optional<QString> path = ImportTexts::CategoryPath(Field(row, 0));
        if (!path) {
            m_report.Skip(CImportReport::CategoryTooDeep, Quote(row));
            continue;
        }
        if (path->isEmpty())
            continue;
        // No type word at all reads as income.
        const QString typeWord = Field(row, 1);
        int type = CCategory::Income;
        if (IsWord(typeWord, "Expense", ExpenseText)) {
            type = CCategory::Expense;
        } else if (!typeWord.trimmed().isEmpty() && !IsWord(typeWord, "Income", IncomeText)) {
            m_report.Skip(CImportReport::UnknownWord, Quote(row));
            continue;
        }
        std::array<double, 12> budgets{};
        std::array<bool, 12> given{};
        bool bounded = true;
        for (int month = 0; month < 12; ++month) {
            const QString value = Field(row, 2 + month).trimmed();
            given[size_t(month)] = value != QLatin1String("-");
            if (given[size_t(month)])
                budgets[size_t(month)] = std::fabs(m_numbers.Read(value).value_or(0.0));
            bounded = bounded && Bounds::IsAmountInBounds(budgets[size_t(month)]);
        }
        if (!bounded) {
            m_report.Skip(CImportReport::AmountOutOfBounds, Quote(row));
            continue;
        }
        const qsizetype colon = path->indexOf(u':');
        const bool known = m_target.FindCategory(*path) != nullptr;
        const bool newParent = colon >= 0 && !m_target.FindCategory(path->left(colon));
        CCategory* pCategory = m_target.AddCategory(*path, type);
        if (!pCategory)
            continue;
        if (!known)
            m_report.nCategories += newParent ? 2 : 1;
        int mode = CCategory::NoBudget;
        if (given[0])
            mode = given[1] ? CCategory::PerMonth : CCategory::SameEveryMonth;
        if (known) {
            if (!BudgetsDiffer(*pCategory, mode, budgets))
                continue;
            ++m_report.nBudgets;
        }
        QString undo;
        QString redo;
        manager.SetCategoryBudgets(pCategory, mode, budgets, undo, redo);
        m_target.Keep(undo, redo);
    }
}

// Compared as the database stores them.
bool CCsvReader::BudgetsDiffer(const CCategory& category, int mode, const std::array<double, 12>& budgets)
{
    if (category.m_nBudgetMode != mode)
        return true;
    const int months = mode == CCategory::PerMonth ? 12 : (mode == CCategory::SameEveryMonth ? 1 : 0);
    for (int month = 1; month <= months; ++month)
        if (CNumberText::Amount(category.GetMonthBudget(month)) != CNumberText::Amount(budgets[size_t(month - 1)]))
            return true;
    return false;
}

int CCsvReader::AccountType(const QString& text) const
{
    static const struct
    {
        const char* english[2];
        int textNumber;
        int type;
    } types[] = {
        {{"Bank", nullptr}, BankText, CAccount::Bank},
        {{"Cash", nullptr}, CashText, CAccount::Cash},
        {{"Checking", nullptr}, CheckingText, CAccount::Checking},
        {{"CCard", "Credit Card"}, CreditCardText, CAccount::CreditCard},
        {{"Saving", "Savings"}, SavingsText, CAccount::Saving},
    };
    for (const auto& entry : types) {
        for (const char* english : entry.english)
            if (english && IsWord(text, english, entry.textNumber))
                return entry.type;
    }
    return CAccount::Other;
}

void CCsvReader::ReadAccounts(const CRows& rows)
{
    CManager& manager = *m_target.pManager;
    CProject& project = *m_target.pProject;
    for (size_t r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        const QString name = ImportTexts::Name(Field(row, 0));
        QString number = Field(row, 1).left(Bounds::kMaxNameLength);
        if (number.startsWith(u'#'))
            number.remove(0, 1);
        const int type = AccountType(Field(row, 2));
        const QString code = Field(row, 3).trimmed();
        const QString bank = Field(row, 4).left(Bounds::kMaxNameLength);
        const QString notes = ImportTexts::Description(Field(row, 5));
        if (name.isEmpty())
            continue;
        CCurrencyItem* pKnown = manager.FindCurrencyByCodeStr(code, m_target.pSettings->currencyItems);
        if (!pKnown)
            continue;
        if (!project.HasCurrency(pKnown->code)) {
            QString undo;
            QString redo;
            manager.AddProjectCurrency(code, m_target.pSettings->currencyItems, project, undo, redo);
            m_target.Keep(undo, redo);
        }
        const auto add = [&](const QString& accountName) {
            if (m_target.AddAccount(accountName, number, type, code, bank, notes))
                ++m_report.nAccounts;
        };
        // An account of that name already there: the file's account comes
        // in beside it, marked, once.
        const QString marked = name + QStringLiteral(" ( i )");
        const CAccount* pExisting = m_target.FindAccount(name);
        // In a project of several currencies the person may place the
        // file's account in one of the project's accounts of its currency.
        if (!pExisting && m_target.MayPlaceAccount(name, pKnown->codeStr) &&
            m_target.AskForAccount(name, pKnown->codeStr))
            continue;
        if (!pExisting)
            add(name);
        else if (pExisting->GetCurrencyCodeText() != code || !m_target.FindAccount(marked))
            add(marked);
    }
}

// The column header our writer puts after every block head; another
// writer may leave it out, and then the block's first row is a record.
bool CCsvReader::IsColumnHeader(const QStringList& row)
{
    return row.front().trimmed() == QLatin1String("#");
}

// A line of one or two fields (a note, "Subtotal,10.00"), a line of empty
// fields and a column header met again have no date, type and amount: they
// are no record, whatever their first field says.
bool CCsvReader::IsRecordShaped(const QStringList& row)
{
    constexpr int kFewestFields = 3;
    int filled = 0;
    for (const QString& field : row)
        filled += field.trimmed().isEmpty() ? 0 : 1;
    return filled >= kFewestFields && !IsTitleShaped(row) && !IsColumnHeader(row);
}

bool CCsvReader::IsBlockHead(const QStringList& row) const
{
    const QString head = row.front().trimmed();
    return row.size() >= 2 && head.endsWith(u':') && IsWord(head.chopped(1), "Account", AccountText);
}

// The rows the transactions' walk reads (a block's column header is none),
// looked at once.
void CCsvReader::Survey(const QStringList& row, CSurvey& survey)
{
    const bool header = survey.bHeader;
    survey.bHeader = false;
    if (header && IsColumnHeader(row))
        return;
    if (IsBlockHead(row)) {
        survey.block = Field(row, 1);
        survey.bHeader = true;
        return;
    }
    if (!IsRecordShaped(row))
        return;
    // The amounts show the file's decimal mark.
    survey.numbers.Observe(Field(row, 8));
    // Rows of a day follow each other: a date is looked at once, and
    // counted for every row.
    if (Field(row, 1) != survey.lastDate) {
        survey.lastDate = Field(row, 1);
        survey.lastVote = CImportTarget::DateOrderVote(survey.lastDate);
    }
    const CImportTarget::CDateVote& vote = survey.lastVote;
    if (vote.nVote != 0)
        ++survey.votes[vote.nVote > 0 ? 0 : 1];
    survey.nDotted += vote.bDotted ? 1 : 0;
    survey.nDated += vote.nVote != 0 || vote.bEitherWay || vote.bDotted ? 1 : 0;
    survey.bEitherWay = survey.bEitherWay || vote.bEitherWay;
}

void CCsvReader::ReadTransactions(const CImportText& text, const std::vector<CRange>& ranges, const CSurvey& survey)
{
    const int* votes = survey.votes;
    m_numbers.Add(survey.numbers);
    // A file's dates are all written in its writer's order: one date that
    // only one order reads decides it for the whole file. Dates that
    // disagree are read in the order most of them show, and reported.
    // Without a date that decides, dotted dates are day first; others are
    // read as the user's locale writes them, and the message says which
    // order that was.
    m_report.bDatesDisagree = votes[0] > 0 && votes[1] > 0;
    const bool dotted = survey.nDotted * 2 > survey.nDated;
    const bool dayFirst = CImportTarget::DayFirstByVotes(votes[0], votes[1], dotted);
    m_report.nDayFirstVotes = votes[0];
    m_report.nMonthFirstVotes = votes[1];
    m_report.bDatesReadDayFirst = dayFirst;
    if (votes[0] != votes[1] || dotted)
        m_target.ReadDatesDayFirst(dayFirst);
    if (votes[0] == 0 && votes[1] == 0 && survey.bEitherWay)
        m_report.nDateOrderTaken = dayFirst ? 1 : -1;
    CAccount* pCurrent = nullptr;
    int rows = 0;
    // The rows of the section, one at a time; the column header follows a
    // block head. Rows past the bound were counted when the sections were
    // found.
    QStringList row;
    for (const CRange& range : ranges) {
        CRowCursor cursor(text, nullptr, range.start, range.end);
        bool header = false;
        while (cursor.Next(row)) {
            if (std::exchange(header, false) && IsColumnHeader(row))
                continue;
            if ((++rows & 0x3ff) == 0)
                m_target.Step(cursor.Position(), text.Size());
            if (IsBlockHead(row)) {
                // Names are cut as the accounts were when they were made.
                pCurrent = m_target.FindAccount(ImportTexts::Name(Field(row, 1)));
                header = true;
            } else if (!IsRecordShaped(row)) {
                m_report.Skip(CImportReport::NotARecord, Quote(row));
            } else if (pCurrent) {
                m_matcher.NoteStatement(pCurrent);
                ReadTransactionRow(row, pCurrent);
            } else {
                m_report.Skip(CImportReport::UnknownAccount, Quote(row));
            }
        }
    }
    m_target.SettleRepeated(m_matcher, m_report);
    m_matcher.Finish();
}

std::optional<double> CCsvReader::Amount(const QString& field, const QStringList& row)
{
    const std::optional<double> amount = m_numbers.Read(field);
    if (!amount) {
        m_report.Skip(CImportReport::NoAmount, Quote(row));
        return std::nullopt;
    }
    if (!Bounds::IsAmountInBounds(*amount)) {
        m_report.Skip(CImportReport::AmountOutOfBounds, Quote(row));
        return std::nullopt;
    }
    return std::fabs(*amount);
}

void CCsvReader::ReadTransactionRow(const QStringList& row, CAccount* pCurrent)
{
    CManager& manager = *m_target.pManager;
    const std::optional<CTime> date = m_target.ParseDate(Field(row, 1).trimmed());
    const std::optional<CTime> time = m_target.ParseTime(Field(row, 2).trimmed());
    // A row whose date or time cannot be read is not given made-up ones.
    if (!date || !time) {
        m_report.Skip(CImportReport::UnreadableDate, Quote(row));
        return;
    }
    if (!m_target.InRange(*date)) {
        m_report.Skip(CImportReport::OutsideRange, Quote(row));
        return;
    }
    CDay* pDay = manager.FindDay(*date, *m_target.pMonths);
    if (!pDay) {
        m_report.Skip(CImportReport::OutsidePeriod, Quote(row));
        return;
    }

    const int kind = TypeOf(Field(row, 4));
    if (kind < 0) {
        m_report.Skip(CImportReport::UnknownWord, Quote(row));
        return;
    }
    const std::optional<CCategory*> named = CategoryNamed(Field(row, 7));
    if (!named) {
        m_report.Skip(CImportReport::CategoryTooDeep, Quote(row));
        return;
    }
    CCategory* pCategory = *named;
    std::optional<double> amount = Amount(Field(row, 8), row);
    if (!amount)
        return;
    if (kind != CTransaction::Transfer) {
        bool againstKind = false;
        pCategory = m_target.CategoryForType(pCategory, kind, againstKind);
        if (againstKind)
            ++m_report.nAgainstKind;
    }

    if (kind == CTransaction::Transfer) {
        // The receiving account's row names the block's account as its
        // target; its amount is in the block's currency.
        const QString targetName = Field(row, 6);
        CAccount* pTarget =
            targetName == QLatin1String("-") ? nullptr : m_target.FindAccount(ImportTexts::Name(targetName));
        const bool incoming = pTarget == pCurrent;
        CAccount* pSource = incoming ? m_target.FindAccount(ImportTexts::Name(Field(row, 5))) : pCurrent;
        if (!pSource || !pTarget) {
            m_report.Skip(CImportReport::UnknownAccount, Quote(row));
            return;
        }
        if (pSource == pTarget)
            return;
        CTransferLeg leg;
        leg.pSource = pSource;
        leg.pTarget = pTarget;
        leg.nSide = incoming ? CManager::TargetSide : CManager::SourceSide;
        leg.pDay = pDay;
        leg.dAmount = *amount;
        leg.time = CSimpleTime(*time);
        leg.strTitle = ImportTexts::Name(Field(row, 3));
        leg.strDescription = ImportTexts::Description(Field(row, 11));
        leg.bApproved = Field(row, 10).trimmed() == QLatin1String("+");
        leg.pCategory = pCategory;
        leg.strQuote = Quote(row);
        m_matcher.Add(std::move(leg));
        return;
    }
    // The bound holds for the amount as stored, after a conversion too.
    if (!Bounds::IsAmountInBounds(*amount)) {
        m_report.Skip(CImportReport::AmountOutOfBounds, Quote(row));
        return;
    }
    if (m_target.InsertTransaction(pDay, CSimpleTime(*time), ImportTexts::Name(Field(row, 3)), kind, pCurrent,
                                   pCategory, nullptr, *amount, Field(row, 10).trimmed() == QLatin1String("+"),
                                   ImportTexts::Description(Field(row, 11))) != CImportTarget::kHeldBack)
        ++m_report.nTransactions;
}
