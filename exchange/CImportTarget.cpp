#include "exchange/CImportTarget.h"

#include "core/CCvTextFile.h"
#include "core/CUtilFuncs.h"
#include "model/CArchiveReader.h"
#include "model/CManager.h"

#include <QStringDecoder>

bool CImportTarget::InRange(const CTime& date) const
{
    if (bAllDates)
        return true;
    const CTime noon(date.GetYear(), date.GetMonth(), date.GetDay(), 12, 0, 0);
    return rangeStart <= noon && noon <= rangeEnd;
}

std::optional<QString> CImportTarget::ReadFileText(const QString& path)
{
    CCvTextFile file;
    if (!file.Open(path, CCvTextFile::modeRead))
        return std::nullopt;
    QByteArray bytes = file.ReadAllAnsi();
    file.Close();
    return DecodeText(std::move(bytes));
}

QString CImportTarget::DecodeText(QByteArray bytes)
{
    // Some programs write UTF-16, always after a byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder legacy(CArchiveReader::DefaultLegacyCodePage);
    if (!legacy.isValid())
        return QString::fromLatin1(bytes);
    return legacy.decode(bytes);
}

QString CImportTarget::CategoryPath(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return text.trimmed();
    return text.left(colon).trimmed() + u':' + text.mid(colon + 1).trimmed();
}

void CImportTarget::BeginBatch()
{
    pManager->BeginTransaction();
}

// A commit that fails (the database dropped the batch itself) leaves the
// connection outside every transaction, as the next command expects.
void CImportTarget::EndBatch()
{
    try {
        pManager->CommitTransaction();
    } catch (...) {
        pManager->RollbackOpenTransaction();
        throw;
    }
}

std::optional<CTime> CImportTarget::ParseDate(const QString& text)
{
    auto it = m_dates.constFind(text);
    if (it == m_dates.cend())
        it = m_dates.insert(text, pUtilFuncs->ParseDate(text));
    return it.value();
}

std::optional<CTime> CImportTarget::ParseTime(const QString& text)
{
    auto it = m_times.constFind(text);
    if (it == m_times.cend())
        it = m_times.insert(text, pUtilFuncs->ParseTime(text));
    return it.value();
}

int CImportTarget::NextTransactionId()
{
    if (m_nNextId <= 0)
        m_nNextId = pManager->GetMaxId(QStringLiteral("transactions")) + 1;
    return m_nNextId;
}

void CImportTarget::TransactionInserted(int id)
{
    if (id >= m_nNextId)
        m_nNextId = id + 1;
}
