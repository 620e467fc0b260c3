#include "exchange/CQifReader.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "document/CDialogFactory.h"
#include "exchange/CQifWriter.h"
#include "exchange/ExchangeIds.h"
#include "model/CDay.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "platform/DialogResults.h"

#include <cmath>

namespace {

QString Trimmed(const std::optional<QString>& field)
{
    return field ? field->trimmed() : QString();
}

} // namespace

CQifReader::CQifReader(CImportTarget& target) : m_target(target) {}

QString CQifReader::GetFieldText(QStringView line)
{
    const QStringView rest = line.mid(1);
    return rest.isEmpty() ? QStringLiteral(" ") : rest.toString();
}

CQifReader::Kind CQifReader::KindOfHeader(QStringView line, Kind current)
{
    static const struct
    {
        QLatin1String prefix;
        Kind kind;
    } headers[] = {
        {QLatin1String("!Account"), Kind::AccountList},     {QLatin1String("!Type:Cat"), Kind::Categories},
        {QLatin1String("!Type:Bank"), Kind::Transactions},  {QLatin1String("!Type:Cash"), Kind::Transactions},
        {QLatin1String("!Type:CCard"), Kind::Transactions}, {QLatin1String("!Type:Oth A"), Kind::Transactions},
        {QLatin1String("!Type:Oth L"), Kind::Transactions}, {QLatin1String("!Type:Invst"), Kind::Ignored},
        {QLatin1String("!Type:Class"), Kind::Ignored},      {QLatin1String("!Type:Memorized"), Kind::Ignored},
    };
    for (const auto& header : headers)
        if (line.startsWith(header.prefix))
            return header.kind;
    return current;
}

void CQifReader::Collect(QStringView line, CRecord& record)
{
    if (line.isEmpty())
        return;
    const QString value = GetFieldText(line);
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
    default:
        // The other QIF fields (E, B, R, S, Y, Q, O, $, /, 1 to 7, A and the
        // K pairs) are not used.
        break;
    }
}

template <typename OnRecord> void CQifReader::Walk(const QString& text, bool bReading, OnRecord onRecord)
{
    Kind kind = Kind::None;
    CRecord record;
    qsizetype start = 0;
    int lines = 0;
    while (start < text.size()) {
        if (bReading && (++lines & 0x3ff) == 0)
            m_target.Step(start, text.size());
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        start = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (CImportTarget::IsLineTooLong(line.size())) {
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
            Collect(line, record);
        }
    }
}

QString CQifReader::TwinKey(const QString& source, const QString& target, const CRecord& record)
{
    return source + u'\x1f' + target + u'\x1f' + Trimmed(record.d) + u'\x1f' + Trimmed(record.p) + u'\x1f' +
           Trimmed(record.m);
}

namespace {

bool IsOutgoing(const QString& n, double amount)
{
    return n == QLatin1String("TXFR") || amount < 0;
}

QString BracketName(const QString& l)
{
    QString name = l.trimmed();
    if (name.startsWith(u'['))
        name.remove(0, 1);
    if (name.endsWith(u']'))
        name.chop(1);
    return name.trimmed();
}

} // namespace

void CQifReader::Survey(const QString& text)
{
    Walk(text, false, [this](Kind kind, const CRecord& record) {
        const QString name = Trimmed(record.n);
        if (kind != Kind::AccountList || name.isEmpty() || m_accountTypes.contains(name))
            return;
        const int type = CQifWriter::TypeFromQifName(Trimmed(record.t));
        m_accountTypes.insert(name, type < 0 ? int(CAccount::Other) : type);
    });
}

void CQifReader::Read(const QString& text)
{
    Survey(text);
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
    for (const CIncoming& incoming : m_incoming) {
        auto twin = m_outgoing.find(incoming.strKey);
        if (twin != m_outgoing.end() && twin.value() > 0)
            --twin.value();
        else
            InsertIncoming(incoming);
    }
    m_incoming.clear();
}

void CQifReader::ReadCategory(const CRecord& record)
{
    const QString path = CImportTarget::CategoryPath(Trimmed(record.n));
    if (path.isEmpty())
        return;
    m_target.AddCategory(path, record.bIncomeMark ? CCategory::Income : CCategory::Expense);
}

CAccount* CQifReader::AccountNamed(const QString& name, const QString& notes)
{
    if (CAccount* pAccount = m_target.FindAccount(name))
        return pAccount;
    CProject& project = *m_target.pProject;
    const QString base = project.m_pBase ? project.m_pBase->codeStr : QString();
    return m_target.AddAccount(name, QString(), m_accountTypes.value(name, CAccount::Other), base, QString(), notes);
}

// An account record without a name (another program's list of account
// kinds, say) names no account and changes nothing.
void CQifReader::ReadAccount(const CRecord& record)
{
    const QString name = Trimmed(record.n);
    if (name.isEmpty())
        return;
    m_pCurrentAccount = AccountNamed(name, Trimmed(record.d));
}

CAccount* CQifReader::AskForAccount()
{
    CSelectAccountRequest request;
    request.pAccounts = m_target.pAccounts;
    request.pMonths = m_target.pMonths;
    request.pManager = m_target.pManager;
    request.pProject = m_target.pProject;
    request.pSettings = m_target.pSettings;
    request.pCalculator = m_target.pCalculator;
    CSelectAccountResult result;
    m_target.OnWindowThread([&] { result = CDialogFactory::Current().RunSelectAccount(request); });
    // The accounts dialog it opens may have added accounts.
    m_target.Reindex();
    if (result.nModalResult != IDOK || result.strChosenName.isEmpty())
        return nullptr;
    return m_target.FindAccount(result.strChosenName);
}

void CQifReader::ReadTransaction(const CRecord& record)
{
    CManager& manager = *m_target.pManager;
    CLanguage& language = *m_target.pLanguage;

    QString title = Trimmed(record.m);
    if (!record.m)
        title = Trimmed(record.p);
    if (title.isEmpty())
        title = QStringLiteral("%1 %2").arg(language.GetText(ExchangeId::TransactionText)).arg(m_nTitleCounter++);

    const double amount = CUtilFuncs::ParseFileNumber(record.t.value_or(QString())).value_or(0.0);
    const QString l = Trimmed(record.l);
    const bool transfer = l.startsWith(u'[') || Trimmed(record.n) == QLatin1String("TXFR");

    CCategory* pCategory = nullptr;
    int type = CTransaction::Income;
    if (transfer) {
        type = CTransaction::Transfer;
    } else if (l == QLatin1String("-")) {
        // What the export writes for a transaction without a category.
        type = amount < 0 ? CTransaction::Expense : CTransaction::Income;
    } else {
        const QString path = CImportTarget::CategoryPath(l);
        if (!path.isEmpty())
            pCategory = m_target.AddCategory(path, amount < 0 ? CCategory::Expense : CCategory::Income);
        if (!pCategory)
            pCategory = m_target.AddCategory(language.GetText(ExchangeId::StartupIncomeText), CCategory::Income);
        if (pCategory)
            type = pCategory->GetType() == CCategory::Expense ? CTransaction::Expense : CTransaction::Income;
    }

    if (!m_pCurrentAccount)
        m_pCurrentAccount = AskForAccount();

    QString dateText = record.d.value_or(QString());
    dateText.replace(u'\'', u'/');
    const std::optional<CTime> date = m_target.ParseDate(dateText.trimmed());
    // A record whose date cannot be read is not given a made-up day.
    if (!date || !m_target.InRange(*date) || !m_pCurrentAccount)
        return;
    CDay* pDay = manager.FindDay(*date, *m_target.pMonths);
    if (!pDay)
        return;

    const QString approvedMark = Trimmed(record.c);
    const bool approved =
        record.c && (approvedMark.isEmpty() || approvedMark.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 ||
                     approvedMark.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0);
    const double absolute = std::fabs(amount);
    if (!transfer) {
        Insert(pDay, *date, title, type, m_pCurrentAccount, pCategory, nullptr, absolute, approved, Trimmed(record.m));
        return;
    }
    const QString other = BracketName(l);
    if (other.isEmpty())
        return;
    if (IsOutgoing(Trimmed(record.n), amount)) {
        CAccount* pTarget = AccountNamed(other, QString());
        if (!pTarget || pTarget == m_pCurrentAccount)
            return;
        ++m_outgoing[TwinKey(m_pCurrentAccount->m_strName, other, record)];
        Insert(pDay, *date, title, type, m_pCurrentAccount, nullptr, pTarget, absolute, approved, Trimmed(record.m));
        return;
    }
    CIncoming incoming{TwinKey(other, m_pCurrentAccount->m_strName, record),
                       pDay,
                       *date,
                       title,
                       Trimmed(record.m),
                       m_pCurrentAccount,
                       other,
                       absolute,
                       approved};
    auto twin = m_outgoing.find(incoming.strKey);
    if (twin != m_outgoing.end() && twin.value() > 0)
        --twin.value();
    else
        m_incoming.push_back(std::move(incoming));
}

// The money came from the other account: the transfer is that account's,
// in its currency.
void CQifReader::InsertIncoming(const CIncoming& incoming)
{
    CAccount* pSource = AccountNamed(incoming.strSource, QString());
    if (!pSource || pSource == incoming.pTarget)
        return;
    const CTime& d = incoming.date;
    const double amount = m_target.pProject->Convert(incoming.dAmount, incoming.pTarget->GetCurrencyCode(),
                                                     pSource->GetCurrencyCode(), d.GetYear(), d.GetMonth(), d.GetDay());
    Insert(incoming.pDay, incoming.date, incoming.strTitle, CTransaction::Transfer, pSource, nullptr, incoming.pTarget,
           amount, incoming.bApproved, incoming.strDescription);
}

void CQifReader::Insert(CDay* pDay, const CTime&, const QString& title, int type, CAccount* pAccount,
                        CCategory* pCategory, CAccount* pTarget, double amount, bool approved,
                        const QString& description)
{
    m_target.InsertTransaction(pDay, CSimpleTime(12, 0, 0), title, type, pAccount, pCategory, pTarget, amount,
                               approved, description);
}
