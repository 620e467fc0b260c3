#include "model/CReportInfo.h"

#include "core/CNumberText.h"
#include "core/CSimpleDate.h"
#include "model/CUndoCommand.h"

CReportInfo::CReportInfo()
    : m_strName(QStringLiteral("Untitled")), m_start(CTime::GetCurrentTime()), m_finish(m_start)
{
}

void CReportInfo::SetDates(const CTime& start, const CTime& finish)
{
    m_start = start;
    m_finish = finish;
}

QString CReportInfo::EscapeField(QString text)
{
    return CUndoCommand::EscapeField(std::move(text));
}

QString CReportInfo::JoinIdsForTable(const std::vector<int>& ids)
{
    QString out;
    for (int id : ids)
        out += QString::fromLatin1(CNumberText::Int(id)) + QLatin1Char(';');
    return out;
}

std::vector<int> CReportInfo::SplitIds(const QString& text)
{
    std::vector<int> ids;
    for (const QString& token : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        ids.push_back(CNumberText::ToInt(token));
    return ids;
}

QString CReportInfo::GetCommandText() const
{
    auto joinWithComma = [](const std::vector<int>& ids) {
        QString out;
        for (int id : ids)
            out += QString::fromLatin1(CNumberText::Int(id)) + QLatin1Char(',');
        return out;
    };
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    auto num = [](qint64 v) { return QString::fromLatin1(CNumberText::Int(v)); };
    const QStringList fields = {
        num(m_nId),
        EscapeField(m_strName),
        num(m_nReportType),
        num(m_nRangeType),
        num(CSimpleDate(m_start).GetPacked()),
        num(CSimpleDate(m_finish).GetPacked()),
        flag(m_bAllAccounts),
        joinWithComma(m_accountIds),
        flag(m_bAllCategories),
        joinWithComma(m_categoryIds),
        flag(m_bTransactions),
        num(m_nReportOwner),
    };
    return CUndoCommand::MarkEmptyFields(fields.join(QLatin1String("::")) + QLatin1Char(';'));
}
