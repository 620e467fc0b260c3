// The web service's answers as the program reads them: the body's bytes as
// the client turns them into text, then each reader in turn. The start-up
// answer may only name an archive on the service's own host; the rate
// answer only a finite rate above 0; the update check's offer only an
// installer file inside the download folder.

#include "FuzzTools.h"
#include "online/CHttpClient.h"
#include "online/CInstallerDownload.h"
#include "online/CWebService.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cmath>
#include <cstdlib>

namespace {

const QString kOwnVersion = QStringLiteral("4.0.0.1");
const QString kBase = QStringLiteral("https://service.example.com");

void ReadStartupAnswer(const QString& answer)
{
    const std::optional<QString> version = CWebService::StartupUpdateVersion(answer, kOwnVersion);
    if (!version)
        return;
    const QUrl archive(CWebService::ArchiveUrl(kBase, *version), QUrl::StrictMode);
    if (!CHttpClient::IsAllowedUrl(archive) || archive.host() != u"service.example.com"
        || !archive.path().startsWith(u"/updates/"))
        std::abort();
}

void ReadRateAnswer(const QString& answer)
{
    const std::optional<float> rate = CWebService::ParseRate(answer);
    if (rate && !(std::isfinite(*rate) && *rate > 0.0f))
        std::abort();
}

void ReadUpdateAnswer(const QString& answer)
{
    const CWebService::CUpdateOffer offer = CWebService::ParseUpdateCheck(answer);
    if (!CWebService::OffersUpdate(offer, kOwnVersion))
        return;
    const qint64 expected = CInstallerDownload::ExpectedBytes(offer.size);
    if (expected < 0)
        std::abort();
    CInstallerDownload::ProgressPercent(expected / 2, expected);
    const QString folder = FuzzTools::Folder();
    const QString path = CInstallerDownload::MakeInstallerPath(folder, offer.version);
    if (path.isEmpty() || QFileInfo(path).absolutePath() != QDir(folder).absolutePath())
        std::abort();
    CHttpClient::IsAllowedUrl(QUrl(offer.link, QUrl::StrictMode));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString answer = CHttpClient::BodyText(FuzzTools::Bytes(data, size));
    ReadStartupAnswer(answer);
    ReadRateAnswer(answer);
    ReadUpdateAnswer(answer);
    return 0;
}
