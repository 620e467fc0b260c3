/*
 * Builds the addresses and form bodies for the service and reads its answers, without sending
 * anything itself. A base address passes through NormalizeBaseUrl once, and the address builders
 * then append to it unchecked, so they expect its non-empty result. On the way back each parser
 * turns an answer that does not fit into an empty or false result, which callers have to test
 * before they use it. No state is kept between calls.
 */
#include "online/CWebService.h"

#include "core/CCvMd5.h"
#include "core/CUtilFuncs.h"
#include "online/CHttpClient.h"
#include "platform/CRegistryStore.h"
#include "platform/CTime.h"

#include <QRegularExpression>
#include <QUrl>

#include <charconv>
#include <cmath>

QString CWebService::BaseUrl(CUtilFuncs& toolbox)
{
    return NormalizeBaseUrl(
        toolbox.RegReadString(true, CRegistryStore::ProductKey(), QLatin1String(kServiceUrlValue)));
}

QString CWebService::NormalizeBaseUrl(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QUrl url(trimmed, QUrl::StrictMode);
    // Paths are appended to the base as plain text, so after a query or fragment they would become
    // part of it and no longer name a file on the server.
    if (!CHttpClient::IsAllowedUrl(url) || url.hasQuery() || url.hasFragment())
        return QString();
    QString base = url.toString(QUrl::FullyEncoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString CWebService::ServiceUrl(const QString& base)
{
    return base + QLatin1String("/service.php");
}

QString CWebService::StartupForm(CUtilFuncs& toolbox, const QString& version)
{
    return QLatin1String("q=0&p2=") + version + QLatin1String("&p3=")
           + toolbox.EncodeBase64(toolbox.GetProcessorName().trimmed());
}

QString CWebService::ArchiveUrl(const QString& base, const QString& version)
{
    return base + QLatin1String("/updates/tovrin-") + version + QLatin1String("-32.zip");
}

QString CWebService::UpdateCheckUrl(const QString& base)
{
    return ServiceUrl(base) + QLatin1String("?q=0");
}

// Gives the same address as UpdateCheckUrl, so the address does not tell the two requests apart.
QString CWebService::ConnectionTestUrl(const QString& base)
{
    return ServiceUrl(base) + QLatin1String("?q=0");
}

QString CWebService::RateUrl(CUtilFuncs& toolbox, const QString& base, const QString& code, const CTime& day)
{
    CCvMd5 md5;
    return ServiceUrl(base) + QLatin1String("?q=0&p2=&p3=") + md5.GetHash(code) + QLatin1String("&p4=")
           + QString::number(toolbox.DateToYmd(day));
}

bool CWebService::IsVersionText(const QString& text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}(\\.[0-9]{1,9}){3}")));
    return pattern.match(text).hasMatch();
}

std::optional<QString> CWebService::StartupUpdateVersion(const QString& answer, const QString& ownVersion)
{
    // The answer names a file on the service and in the temporary folder,
    // so nothing but a version text is used.
    if (answer.isEmpty() || answer == ownVersion || !IsVersionText(answer))
        return std::nullopt;
    return answer;
}

std::optional<float> CWebService::ParseRate(const QString& answer)
{
    const qsizetype bar = answer.indexOf(u'|');
    if (bar < 0)
        return std::nullopt;
    // The leading number, read in the C locale as far as it goes.
    const QByteArray text = answer.left(bar).toLatin1();
    const char* pBegin = text.constData();
    const char* pEnd = pBegin + text.size();
    while (pBegin != pEnd && (*pBegin == ' ' || *pBegin == '\t'))
        ++pBegin;
    // std::from_chars accepts a minus sign but no plus sign, so a plus is skipped by hand. For "
    // +0.9123 x|y" the blank and the plus go, 0.9123 is read and the rest up to the bar is
    // ignored.
    if (pBegin != pEnd && *pBegin == '+')
        ++pBegin;
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(pBegin, pEnd, value);
    if (result.ec != std::errc())
        return std::nullopt;
    const float rate = float(value);
    // Tested after the narrowing to float, because a double such as 1e-50 is above 0 but becomes 0
    // as a float. This also rejects "inf" and "nan", which std::from_chars reads as numbers.
    if (!std::isfinite(rate) || !(rate > 0.0f))
        return std::nullopt;
    return rate;
}

bool CWebService::IsConnected(const QString& answer)
{
    // Compared without trimming, so "Ok" with a line break after it counts as not connected.
    return answer == u"Ok";
}

CWebService::CUpdateOffer CWebService::ParseUpdateCheck(const QString& answer)
{
    CUpdateOffer offer;
    if (!answer.startsWith(QLatin1String("vers:")))
        return offer;
    QString text = answer;
    text.remove(u'\r').remove(u'\n');
    text.replace(QLatin1String("size:"), QLatin1String(";size:"));
    text.replace(QLatin1String("link:"), QLatin1String(";link:"));
    const QStringList pieces = text.split(u';', Qt::SkipEmptyParts);
    QString* const fields[3] = {&offer.version, &offer.size, &offer.link};
    // The position of a piece picks its field and the labels are merely stripped, so the answer
    // has to keep the order version, size, link. Fields without a piece stay empty.
    for (int i = 0; i < 3 && i < pieces.size(); ++i) {
        *fields[i] = pieces[i];
        fields[i]->remove(QLatin1String("vers:")).remove(QLatin1String("size:")).remove(QLatin1String("link:"));
    }
    return offer;
}

bool CWebService::OffersUpdate(const CUpdateOffer& offer, const QString& ownVersion)
{
    return offer.version.size() > 5 && IsVersionText(offer.version) && offer.version != ownVersion;
}

QString CWebService::SupportValue(CUtilFuncs& toolbox, const QString& text)
{
    // A reader has to undo the three layers from the outside in. Base64 text can hold "+", "/" and
    // "=", which have meanings of their own in a form body, so it is escaped once more.
    return CUtilFuncs::EncodeEscapedUtf8(toolbox.EncodeBase64(CUtilFuncs::EncodeEscapedUtf8(text)));
}

QString CWebService::SupportForm(CUtilFuncs& toolbox, const CSupportFields& fields)
{
    // Each value, even the fixed product name, goes through this one encoding; a new field needs
    // it as well.
    const auto e = [&toolbox](const QString& text) { return SupportValue(toolbox, text); };
    return QLatin1String("q=0&p1=") + e(fields.subject) + QLatin1String("&p2=") + e(QLatin1String(kProductName))
           + QLatin1String("&p3=") + e(fields.email) + QLatin1String("&p4=") + e(fields.systemInformation)
           + QLatin1String("&p5=") + e(fields.productAndVersion) + QLatin1String("&p6=") + e(fields.name)
           + QLatin1String("&p7=") + e(fields.message) + QLatin1String("&p8=") + e(fields.categoryReport);
}
