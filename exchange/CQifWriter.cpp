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

QString CQifWriter::Categories() const
{
    CUtilFuncs& util = *m_options.pUtilFuncs;
    QString out = QStringLiteral("!Type:Cat\n");
    const auto record = [&](const CCategory& category) {
        out += u'N' + util.GetCategoryDisplayName(&category) + u'\n';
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
        out +=
            u'N' + account.m_strName + QStringLiteral("\nT") + QifTypeName(account.m_nType) + QStringLiteral("\n^\n");
    return out + QStringLiteral("!Clear:AutoSwitch\n!Option:AutoSwitch\n");
}

QString CQifWriter::BlockHead(const CAccount& account)
{
    const QString type = QifTypeName(account.m_nType);
    return QStringLiteral("!Account\nN") + account.m_strName + QStringLiteral("\nT") + type +
           QStringLiteral("\n^\n!Type:") + type + u'\n';
}

QString CQifWriter::RecordStart(const CTransaction& transaction, const CDay& day, const QString& amountText) const
{
    return u'D' + m_selection.DateText(day) +
           (transaction.m_bChecked ? QStringLiteral("\nCX\nT") : QStringLiteral("\nC*\nT")) + amountText + u'\n';
}

QString CQifWriter::MemoLine(const CTransaction& transaction)
{
    const QString memo = CExportSelection::CleanDescription(transaction.m_strDescription);
    return memo.isEmpty() ? QString() : u'M' + memo + u'\n';
}

QString CQifWriter::OwnRecord(const CAccount&, const CTransaction& transaction, const CDay& day)
{
    const QString sign = transaction.IsExpense() ? QStringLiteral("-") : QString();
    return RecordStart(transaction, day, sign + m_selection.AmountText(transaction.GetAmount())) + u'P' +
           transaction.m_strName + u'\n' + MemoLine(transaction) + u'L' + m_selection.CategoryText(transaction) +
           QStringLiteral("\n^\n");
}

QString CQifWriter::OutgoingTransfer(const CAccount&, const CTransaction& transaction, const CDay& day)
{
    const CAccount* pTarget = transaction.GetTargetAccount();
    return RecordStart(transaction, day, u'-' + m_selection.AmountText(transaction.GetAmount())) +
           QStringLiteral("NTXFR\nP") + transaction.m_strName + u'\n' + MemoLine(transaction) + QStringLiteral("L[") +
           (pTarget ? pTarget->m_strName : QString()) + QStringLiteral("]\n^\n");
}

QString CQifWriter::IncomingTransfer(const CAccount&, const CTransaction& transaction, const CDay& day,
                                     const QString& amountText)
{
    const CAccount* pSource = transaction.GetAccount();
    return RecordStart(transaction, day, amountText) + u'P' + transaction.m_strName + u'\n' + MemoLine(transaction) +
           QStringLiteral("L[") + (pSource ? pSource->m_strName : QString()) + QStringLiteral("]\n^\n");
}
