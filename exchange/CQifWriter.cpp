#include "exchange/CQifWriter.h"

#include "core/CUtilFuncs.h"
#include "model/CDay.h"
#include "model/CTransaction.h"

CQifWriter::CQifWriter(const CExportOptions& options) : m_options(options), m_selection(options) {}

QByteArray CQifWriter::Write()
{
    QString text;
    // Room for a usual record per transaction, so the text grows seldom.
    text.reserve(qsizetype(CExportSelection::CountTransactions(*m_options.pMonths)) * 100);
    if (m_options.bCategories)
        text += Categories();
    if (m_options.bAccounts)
        text += AccountList();
    if (m_options.bTransactions)
        m_selection.WriteTransactions(*this, text);
    return text.toUtf8();
}

// Checking and savings accounts are bank accounts to QIF; a name QIF does
// not know would turn the records after it into account records.
QString CQifWriter::QifTypeName(int type)
{
    switch (type) {
    case CAccount::Bank:
    case CAccount::Checking:
    case CAccount::Saving:
        return QStringLiteral("Bank");
    case CAccount::Cash:
        return QStringLiteral("Cash");
    case CAccount::CreditCard:
        return QStringLiteral("CCard");
    default:
        return QStringLiteral("Oth A");
    }
}

int CQifWriter::TypeFromQifName(const QString& name)
{
    const QString type = name.trimmed();
    if (type == QLatin1String("Bank"))
        return CAccount::Bank;
    if (type == QLatin1String("Cash"))
        return CAccount::Cash;
    if (type == QLatin1String("CCard"))
        return CAccount::CreditCard;
    if (type == QLatin1String("Oth A") || type == QLatin1String("Oth L"))
        return CAccount::Other;
    return -1;
}

// A line break or "^" in a name would end the field or the record early.
QString CQifWriter::Field(QString text)
{
    return CExportSelection::BlankControls(std::move(text));
}

// "Parent:Child", as QIF writes a subcategory.
QString CQifWriter::CategoryPath(const CCategory* pCategory)
{
    if (!pCategory)
        return QString();
    const QString name = Field(pCategory->m_strName);
    return pCategory->m_pParent ? Field(pCategory->m_pParent->m_strName) + u':' + name : name;
}

QString CQifWriter::Categories() const
{
    QString out = QStringLiteral("!Type:Cat\n");
    const auto record = [&](const CCategory& category) {
        out += u'N' + CategoryPath(&category) + u'\n';
        out += category.GetType() == CCategory::Expense ? QStringLiteral("E\n") : QStringLiteral("I\n");
        out += QStringLiteral("^\n");
    };
    for (const CCategory& category : *m_options.pCategories) {
        record(category);
        for (const CCategory& sub : category.m_subcategories)
            record(sub);
    }
    return out;
}

QString CQifWriter::AccountList() const
{
    QString out = QStringLiteral("!Option:AutoSwitch\n!Account\n");
    for (const CAccount& account : *m_options.pAccounts)
        out += u'N' + Field(account.m_strName) + QStringLiteral("\nT") + QifTypeName(account.m_nType) +
               QStringLiteral("\n^\n");
    return out + QStringLiteral("!Clear:AutoSwitch\n!Option:AutoSwitch\n");
}

QString CQifWriter::BlockHead(const CAccount& account)
{
    const QString type = QifTypeName(account.m_nType);
    return QStringLiteral("!Account\nN") + Field(account.m_strName) + QStringLiteral("\nT") + type +
           QStringLiteral("\n^\n!Type:") + type + u'\n';
}

// An approved transaction is reconciled ("CX"); any other has no mark, as
// QIF readers take "C*" for cleared.
QString CQifWriter::RecordStart(const CTransaction& transaction, const CDay& day, const QString& amountText) const
{
    return u'D' + m_selection.DateText(day) + (transaction.m_bChecked ? QStringLiteral("\nCX\nT") : QStringLiteral("\nT")) +
           amountText + u'\n';
}

// The title is the payee, so another program and this one's reader take it
// back as the title.
QString CQifWriter::PayeeLine(const CTransaction& transaction)
{
    return u'P' + Field(transaction.m_strName) + u'\n';
}

QString CQifWriter::MemoLine(const CTransaction& transaction)
{
    const QString memo = Field(CExportSelection::CleanDescription(transaction.m_strDescription));
    return memo.isEmpty() ? QString() : u'M' + memo + u'\n';
}

QString CQifWriter::OwnRecord(const CAccount&, const CTransaction& transaction, const CDay& day)
{
    const QString sign = transaction.IsExpense() ? QStringLiteral("-") : QString();
    // No "L" line without a category: other programs would make one named
    // after whatever stood there.
    const QString category = CategoryPath(transaction.m_pCategory);
    return RecordStart(transaction, day, sign + m_selection.AmountText(transaction.GetAmount())) +
           PayeeLine(transaction) + MemoLine(transaction) +
           (category.isEmpty() ? QString() : u'L' + category + u'\n') + QStringLiteral("^\n");
}

QString CQifWriter::OutgoingTransfer(const CAccount&, const CTransaction& transaction, const CDay& day)
{
    const CAccount* pTarget = transaction.GetTargetAccount();
    return RecordStart(transaction, day, u'-' + m_selection.AmountText(transaction.GetAmount())) +
           QStringLiteral("NTXFR\n") + PayeeLine(transaction) + MemoLine(transaction) + QStringLiteral("L[") +
           (pTarget ? Field(pTarget->m_strName) : QString()) + QStringLiteral("]\n^\n");
}

QString CQifWriter::IncomingTransfer(const CAccount&, const CTransaction& transaction, const CDay& day,
                                     const QString& amountText)
{
    const CAccount* pSource = transaction.GetAccount();
    return RecordStart(transaction, day, amountText) + PayeeLine(transaction) + MemoLine(transaction) +
           QStringLiteral("L[") + (pSource ? Field(pSource->m_strName) : QString()) + QStringLiteral("]\n^\n");
}
