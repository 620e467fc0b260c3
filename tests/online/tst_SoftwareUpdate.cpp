/*
 * Drives the update dialog from the first check to the finished or refused installer, with a fake
 * web service, a temporary download folder and a signing key made for the test. CUpdateFixture
 * ties these together: it stores the service address and the folder in the registry store, Serve
 * sets what the service answers, and Open creates the dialog, which starts its check. The tests
 * then press the dialog's buttons, wait until it is idle and compare its texts, its result, the
 * recorded requests and the files on disk. The fixture must take the dialog down before the
 * service and the folder it works with. A few tests call the path and percentage functions of
 * CInstallerDownload directly.
 */
#include "FakeService.h"
#include "SigningKey.h"

#include "tests/dialogs/DialogTestTools.h"

#include "app/CAppDialogFactory.h"
#include "controls/CCvStatic.h"
#include "core/CSignatureCheck.h"
#include "document/CUpdateAuthenticity.h"
#include "online/CInstallerDownload.h"
#include "online/CSoftwareUpdateDlg.h"
#include "platform/CRegistryStore.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace DialogTest;

namespace {

// The dialog is told that this version is installed; an answer naming it is no offer, while
// kNewVersion is one.
const QString kOwnVersion = QStringLiteral("4.0.0.1");
const QString kNewVersion = QStringLiteral("4.5.1.6400");

// The test's own key stands in for the maker's.
class CKeyAuthenticity : public CUpdateAuthenticity
{
public:
    explicit CKeyAuthenticity(QByteArray key) : m_key(std::move(key)) {}
    // Checks the file against the signature file that belongs to it, so both must be on disk when
    // this is called.
    bool IsAuthentic(const QString& path) override { return CSignatureCheck::VerifyFileWithSignatureFile(path, m_key); }

private:
    QByteArray m_key;
};

// Fills the buffer with a fixed pattern, so a lost or shifted piece shows in a comparison: byte 2
// is 2 * 7 + 3 = 17 and byte 3 is 24. The same size gives the same bytes each time, and size must
// be at least 2 for the mark at the front.
QByteArray InstallerBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    // MZ are the first two bytes of a Windows program file; they replace the pattern without
    // changing the size.
    bytes.replace(0, 2, "MZ");
    return bytes;
}

// A web service and a download folder of the test's own, the service at
// "ServiceUrl" and the folder in "1010".
struct CUpdateFixture
{
    // The public key is taken from key, which works because key is declared before authenticity
    // and members are built in the order of their declaration.
    CUpdateFixture() : authenticity(key.PublicKey())
    {
        downloads = QDir(root.path()).filePath(QStringLiteral("Corvane Tovrin/Software Update"));
        // The dialog is not expected to create its folder, so the fixture does; the "missing
        // folder" row relies on that difference.
        QDir().mkpath(downloads);
        Remember(QStringLiteral("ServiceUrl"), service.BaseUrl());
        Remember(QStringLiteral("1010"), downloads);
    }
    ~CUpdateFixture()
    {
        // The dialog goes first, which ends its worker while the service and the folder still
        // exist. The two registry values are removed after that, so that a later test does not
        // find an address nobody serves.
        dialog.reset();
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QStringLiteral("ServiceUrl"));
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QStringLiteral("1010"));
    }
    static void Remember(const QString& name, const QString& value)
    {
        QVERIFY(CRegistryStore::Global().Write(CRegistryStore::ProductKey(), name, value));
    }
    QString Link() const { return service.BaseUrl() + QStringLiteral("/f.bin"); }
    // Builds the answer of the service as one run of text, for example vers:4.5.1.6400size:20link:
    // followed by the address. Nothing separates the fields, so the dialog has to find them by
    // their names.
    QString Offer(const QString& size = QStringLiteral("20")) const
    {
        return QStringLiteral("vers:") + kNewVersion + QStringLiteral("size:") + size + QStringLiteral("link:") +
               Link();
    }
    // The check answers checkAnswer; the installer and its signature come
    // from installer and signature (an empty signature answers 404).
    void Serve(const QString& checkAnswer, const CFakeAnswer& installer, const QByteArray& signature)
    {
        // The handler is called long after Serve has returned, so it captures copies of the
        // arguments.
        service.SetHandler([=](const CCapturedRequest& request) {
            const QByteArray target = request.Target();
            if (target.startsWith("/service.php"))
                return CFakeAnswer{200, checkAnswer.toLatin1(), {}, 0};
            if (target == "/f.bin")
                return installer;
            // With an empty signature this falls through to the 404 below, just as for a file the
            // service does not have.
            if (target == "/f.bin.sig" && !signature.isEmpty())
                return CFakeAnswer{200, signature, {}, 0};
            return CFakeAnswer{404, "", {}, 0};
        });
    }
    // Makes a fresh dialog, replacing an earlier one. The setup must be given before OnInitDialog,
    // since the check begins when the dialog is opened and compares the answer with strVersion.
    // The dialog holds only a pointer to authenticity, which the fixture keeps alive longer.
    CSoftwareUpdateDlg& Open()
    {
        dialog = std::make_unique<CSoftwareUpdateDlg>(&g_language, &g_utilFuncs);
        CSoftwareUpdateDlg::CSetup setup;
        setup.strVersion = kOwnVersion;
        setup.strDownloadPage = QStringLiteral("https://www.corvane.example/download");
        setup.pAuthenticity = &authenticity;
        setup.nInstallDelayMs = 100;
        dialog->SetSetup(setup);
        dialog->OnInitDialog();
        dialog->show();
        return *dialog;
    }
    QString Status() const { return Control<QLabel>(dialog.get(), CSoftwareUpdateDlg::IdStatus)->text(); }
    QString Info() const { return Control<CCvStatic>(dialog.get(), CSoftwareUpdateDlg::IdInfo)->text(); }
    QString Title() const { return Control<CCvStatic>(dialog.get(), CSoftwareUpdateDlg::IdTitle)->text(); }
    QPushButton* Button(int id) const { return Control<QPushButton>(dialog.get(), id); }
    QProgressBar* Progress() const { return Control<QProgressBar>(dialog.get(), CSoftwareUpdateDlg::IdProgress); }
    // Puts the expected path together independently of the dialog, so that the dialog's own
    // InstallerPath can be compared with it.
    QString InstallerPath() const
    {
        return QDir(downloads).filePath(QStringLiteral("Corvane Tovrin-") + kNewVersion + QStringLiteral(".exe"));
    }
    // Lists the whole temporary tree and not just the download folder, which lies two levels down,
    // so a file that slipped out into a parent folder inside the tree is seen too. Hidden files
    // count, and the list is sorted because the iterator promises no order.
    QStringList Files() const
    {
        QStringList files;
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    // Picks the recorded requests for one exact target, so "/f.bin" does not also count
    // "/f.bin.sig".
    QList<CCapturedRequest> RequestsFor(const QByteArray& target) const
    {
        QList<CCapturedRequest> found;
        for (const CCapturedRequest& request : service.Requests())
            if (request.Target() == target)
                found << request;
        return found;
    }

    // The order of these members matters: they are built from top to bottom and destroyed from
    // bottom to top, so the dialog, declared last, depends only on things that outlive it.
    QTemporaryDir root;
    QString downloads;
    CFakeService service;
    CSigningKey key;
    CKeyAuthenticity authenticity;
    std::unique_ptr<CSoftwareUpdateDlg> dialog;
};

} // namespace

// The update dialog against a web service of the test's own: the check and
// what it shows, the download of the installer with its signature, Cancel,
// and what never gets written.
class tst_SoftwareUpdate : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. Their expected texts are written in English, so another language
    // would fail nearly all of them.
    void initTestCase() { QVERIFY(UseEnglish()); }

    void checkWithoutAnOffer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("own version") << QStringLiteral("vers:4.0.0.1size:20link:http://127.0.0.1/f.bin");
        QTest::newRow("own version, with separators") << QStringLiteral("vers:4.0.0.1;size:20;link:x");
        // An empty answer has to look the same to the user as an answer without a new version.
        QTest::newRow("no answer") << QString();
        QTest::newRow("no vers:") << QStringLiteral("Ok");
        QTest::newRow("five characters") << QStringLiteral("vers:4.0.1size:20link:x");
        // The version later becomes part of a file name, so a text with a path in it must already
        // be dropped here.
        QTest::newRow("a path for a version") << QStringLiteral("vers:../evilsize:20link:x");
    }
    void checkWithoutAnOffer()
    {
        QFETCH(QString, answer);
        CUpdateFixture fix;
        fix.Serve(answer, {}, {});
        fix.Open();
        // The check runs in the background, so the test polls, with room for a slow machine, until
        // the dialog reports that it has finished.
        QTRY_VERIFY_WITH_TIMEOUT(fix.dialog->IsIdle(), 20000);
        QCOMPARE(fix.Status(), QStringLiteral("There are no new versions available."));
        QCOMPARE(fix.Title(), QStringLiteral("Check is complete."));
        QCOMPARE(fix.Button(CSoftwareUpdateDlg::IdCancel)->text(), QStringLiteral("Close"));
        QVERIFY(!fix.Button(CSoftwareUpdateDlg::IdDownload)->isVisible());
        // One GET of the service with the check's agent.
        const QList<CCapturedRequest> requests = fix.service.Requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].requestLine, QByteArray("GET /service.php?q=0 HTTP/1.1"));
        QCOMPARE(requests[0].Header("User-Agent"), QByteArray("tovrin-update-2.0"));
        // Close ends the dialog.
        QSignalSpy finished(fix.dialog.get(), &QDialog::finished);
        // The spy is set up before the click, because the signal comes during the click and would
        // otherwise be missed.
        fix.Button(CSoftwareUpdateDlg::IdCancel)->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toInt(), int(IDCANCEL));
    }

    void offerShowsVersionSizeAndLink_data()
    {
        QTest::addColumn<bool>("separators");
        QTest::newRow("without separators") << false;
        QTest::newRow("with separators") << true;
    }
    void offerShowsVersionSizeAndLink()
    {
        QFETCH(bool, separators);
        CUpdateFixture fix;
        QString answer = fix.Offer();
        // Gives the fields a semicolon, and the last one a line break as well, in front of their
        // names. The result must be the same as without them, so none of these characters may
        // stick to the version, the size or the link.
        if (separators)
            answer.replace(QStringLiteral("size:"), QStringLiteral(";size:"))
                .replace(QStringLiteral("link:"), QStringLiteral(";\r\nlink:"));
        fix.Serve(answer, {}, {});
        fix.Open();
        QTRY_VERIFY_WITH_TIMEOUT(fix.dialog->IsIdle(), 20000);
        // The size is shown as the service sent it, with the unit added; it is not taken from a
        // file.
        QCOMPARE(fix.Status(), QStringLiteral("A new version of Corvane Tovrin is available:\n\n\n   File size:20 Mb"));
        QCOMPARE(fix.Info(), QStringLiteral("\n Corvane Tovrin ") + kNewVersion);
        QCOMPARE(fix.dialog->Version(), kNewVersion);
        QCOMPARE(fix.dialog->Size(), QStringLiteral("20"));
        QCOMPARE(fix.dialog->Link(), fix.Link());
        QVERIFY(fix.Button(CSoftwareUpdateDlg::IdDownload)->isVisible());
        QCOMPARE(fix.Button(CSoftwareUpdateDlg::IdDownload)->text(), QStringLiteral("Download and start Install"));
        QVERIFY(Control<QWidget>(fix.dialog.get(), CSoftwareUpdateDlg::IdLink)->isVisible());
        QCOMPARE(Control<QLabel>(fix.dialog.get(), CSoftwareUpdateDlg::IdLinkLabel)->text(),
                 QStringLiteral("You can download the latest version manually by visiting this link:"));
        // Nothing is downloaded before the button is pressed.
        QCOMPARE(fix.service.RequestCount(), 1);
        QCOMPARE(fix.Files(), QStringList());
    }

    // The installer lands in the download folder with its signature; the
    // dialog ends with IDOK once "Starting Install" has shown.
    void downloadOfAnAuthenticInstaller_data()
    {
        QTest::addColumn<bool>("knownLength");
        QTest::addColumn<QString>("size");
        // The announced size is 1 MB while the file has 600 KB, so a bar that went by the
        // announcement alone would stop before 100.
        QTest::newRow("length and size known") << true << QStringLiteral("1");
        // A size of 0 cannot serve as a total, but the length sent with the answer can, so the bar
        // still shows a percentage.
        QTest::newRow("size 0, length known") << true << QStringLiteral("0");
        QTest::newRow("size no number, length unknown") << false << QStringLiteral("many");
    }
    void downloadOfAnAuthenticInstaller()
    {
        QFETCH(bool, knownLength);
        QFETCH(QString, size);
        CUpdateFixture fix;
        const QByteArray installer = InstallerBytes(600 * 1024);
        CFakeAnswer answer{200, installer, {}, 0};
        // 600 KB in pieces of 64 KB make ten pieces, 20 ms apart. The download thus lasts long
        // enough for the loop below to see the bar while it runs.
        answer.chunkSize = 64 * 1024;
        answer.chunkDelayMs = 20;
        answer.bNoLength = !knownLength;
        // The signature is made over the very bytes that are served, so the installer passes the
        // test of authenticity.
        fix.Serve(fix.Offer(size), answer, fix.key.Sign(installer));
        fix.Open();
        QTRY_VERIFY_WITH_TIMEOUT(fix.Button(CSoftwareUpdateDlg::IdDownload)->isVisible(), 20000);
        QSignalSpy finished(fix.dialog.get(), &QDialog::finished);
        // The bar's range and value as the download goes.
        QList<QPair<int, int>> bar;
        // Notes the maximum together with each value, because a value means something only against
        // the range that held at that moment.
        connect(fix.Progress(), &QProgressBar::valueChanged, fix.dialog.get(),
                [&bar, &fix](int value) { bar << qMakePair(fix.Progress()->maximum(), value); });
        fix.Button(CSoftwareUpdateDlg::IdDownload)->click();
        // Compared without waiting: the title has to change during the click itself.
        QCOMPARE(fix.Title(), QStringLiteral("Downloading"));
        bool sawIndeterminate = false;
        QElapsedTimer clock;
        clock.start();
        // A plain wait for the end would miss what the bar shows in between, so the loop looks at
        // it every 5 ms. qWait keeps the event loop running, without which the dialog would not
        // get on.
        while (finished.isEmpty() && clock.elapsed() < 20000) {
            // A QProgressBar whose minimum and maximum are both 0 shows a busy bar without a
            // percentage.
            sawIndeterminate = sawIndeterminate || (fix.Progress()->isVisible() && fix.Progress()->maximum() == 0);
            QTest::qWait(5);
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toInt(), int(IDOK));
        QVERIFY(fix.dialog->IsDownloaded());
        QCOMPARE(fix.dialog->InstallerPath(), fix.InstallerPath());
        QCOMPARE(fix.Title(), QStringLiteral("Starting Install"));
        QFile file(fix.InstallerPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), installer);
        QVERIFY(QFileInfo(fix.InstallerPath() + QStringLiteral(".sig")).isFile());
        // Exactly these two files may be left, so a temporary file that stayed behind would fail
        // here.
        QCOMPARE(fix.Files(),
                 (QStringList{QStringLiteral("Corvane Tovrin/Software Update/Corvane Tovrin-4.5.1.6400.exe"),
                              QStringLiteral("Corvane Tovrin/Software Update/Corvane Tovrin-4.5.1.6400.exe.sig")}));
        // The installer comes with its own agent; the signature from beside it.
        const QList<CCapturedRequest> downloads = fix.RequestsFor("/f.bin");
        QCOMPARE(downloads.size(), 1);
        QCOMPARE(downloads[0].Header("User-Agent"), QByteArray("Corvane Software Updates"));
        QCOMPARE(fix.RequestsFor("/f.bin.sig").size(), 1);
        // Without a size or a length the bar shows only that the download
        // runs; otherwise it rises to 100 and never beyond.
        QCOMPARE(sawIndeterminate, !knownLength);
        QVERIFY(!bar.isEmpty());
        // Also when the total was unknown, the bar ends with the range set to 100 and full.
        QCOMPARE(bar.last(), qMakePair(100, 100));
        for (const auto& step : bar)
            QVERIFY(step.second <= step.first);
    }

    void refusedInstallerIsDeleted_data()
    {
        QTest::addColumn<int>("signature");
        QTest::newRow("a changed byte") << 0;
        QTest::newRow("no signature") << 1;
        QTest::newRow("signed by another key") << 2;
    }
    void refusedInstallerIsDeleted()
    {
        QFETCH(int, signature);
        CUpdateFixture fix;
        const QByteArray signedBytes = InstallerBytes(100 * 1024);
        QByteArray served = signedBytes;
        // Flips the lowest bit of a single byte, while the signature is still made over the
        // unchanged bytes.
        if (signature == 0)
            served[5000] = char(served[5000] ^ 0x01);
        const CSigningKey other;
        // Row 1 gives an empty signature, which Serve answers with 404. Row 2 signs the right
        // bytes with a key the dialog does not know, and row 0 signs with the right key.
        const QByteArray sig = signature == 1 ? QByteArray() : (signature == 2 ? other : fix.key).Sign(signedBytes);
        fix.Serve(fix.Offer(), {200, served, {}, 0}, sig);
        fix.Open();
        QTRY_VERIFY_WITH_TIMEOUT(fix.Button(CSoftwareUpdateDlg::IdDownload)->isVisible(), 20000);
        fix.Button(CSoftwareUpdateDlg::IdDownload)->click();
        QTRY_VERIFY_WITH_TIMEOUT(fix.dialog->IsIdle(), 20000);
        QCOMPARE(fix.Title(), QStringLiteral("Error"));
        QCOMPARE(fix.Info(),
                 QStringLiteral("\nThe downloaded installer did not pass the authenticity test and was deleted."));
        QCOMPARE(fix.Button(CSoftwareUpdateDlg::IdCancel)->text(), QStringLiteral("Close"));
        QVERIFY(!fix.dialog->IsDownloaded());
        // The signature must be gone as well as the installer, so that no half of the pair stays
        // behind.
        QCOMPARE(fix.Files(), QStringList());
        // A refusal leaves the dialog open, so that the user can read the reason and close it.
        QVERIFY(fix.dialog->isVisible());
    }

    // Cancel aborts the transfer at once: the partial installer goes and
    // "User abort." shows; the next press closes the dialog.
    void cancelDuringTheDownload()
    {
        CUpdateFixture fix;
        const QByteArray installer = InstallerBytes(4 * 1024 * 1024);
        CFakeAnswer answer{200, installer, {}, 0};
        // 4 MB in pieces of 32 KB make 128 pieces; at 50 ms each the whole transfer takes more
        // than six seconds, so Cancel falls well inside it.
        answer.chunkSize = 32 * 1024;
        answer.chunkDelayMs = 50;
        fix.Serve(fix.Offer(QStringLiteral("4")), answer, fix.key.Sign(installer));
        fix.Open();
        QTRY_VERIFY_WITH_TIMEOUT(fix.Button(CSoftwareUpdateDlg::IdDownload)->isVisible(), 20000);
        fix.Button(CSoftwareUpdateDlg::IdDownload)->click();
        // Some of it has arrived.
        QTRY_VERIFY(QFileInfo(fix.InstallerPath()).size() > 0);
        // The status is polled because the progress report reaches the dialog a little after the
        // bytes reach the file.
        QTRY_VERIFY(fix.Status().contains(QStringLiteral(" Kb")));
        QVERIFY(fix.Status().startsWith(QStringLiteral("\n\n\nDownload: ")));
        QVERIFY(!fix.dialog->IsIdle());
        QElapsedTimer clock;
        clock.start();
        fix.Button(CSoftwareUpdateDlg::IdCancel)->click();
        // The first press only stops the transfer. The same button closes the dialog once its text
        // has changed to Close.
        QVERIFY(fix.dialog->isVisible());
        QTRY_COMPARE(fix.Info(), QStringLiteral("\nUser abort."));
        // The rest would take seconds more.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // The list is read as soon as the abort shows, so the partial file has to be deleted
        // before that text appears.
        QCOMPARE(fix.Files(), QStringList());
        QVERIFY(fix.dialog->InstallerPath().isEmpty());
        QVERIFY(!fix.dialog->IsDownloaded());
        QCOMPARE(fix.Button(CSoftwareUpdateDlg::IdCancel)->text(), QStringLiteral("Close"));
        QSignalSpy finished(fix.dialog.get(), &QDialog::finished);
        fix.Button(CSoftwareUpdateDlg::IdCancel)->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toInt(), int(IDCANCEL));
    }

    // A dialog that goes while its download runs stops and joins the worker
    // first; nothing partial is left.
    void closingStopsTheDownload()
    {
        CUpdateFixture fix;
        const QByteArray installer = InstallerBytes(4 * 1024 * 1024);
        CFakeAnswer answer{200, installer, {}, 0};
        answer.chunkSize = 32 * 1024;
        answer.chunkDelayMs = 50;
        fix.Serve(fix.Offer(QStringLiteral("4")), answer, fix.key.Sign(installer));
        fix.Open();
        QTRY_VERIFY_WITH_TIMEOUT(fix.Button(CSoftwareUpdateDlg::IdDownload)->isVisible(), 20000);
        fix.Button(CSoftwareUpdateDlg::IdDownload)->click();
        QTRY_VERIFY(QFileInfo(fix.InstallerPath()).size() > 0);
        QElapsedTimer clock;
        clock.start();
        // Destroying the dialog in the middle of the transfer must wait for the worker, but not
        // for the remaining data, which would take seconds.
        fix.dialog.reset();
        QVERIFY(clock.elapsed() < 2000);
        // No events are handled between the reset and this line, so the partial file has to be
        // removed within the destructor and not by something posted for later.
        QCOMPARE(fix.Files(), QStringList());
        // Keeps the event loop going for a moment, so that a late report from the ended download
        // would turn up within this test.
        QTest::qWait(100);
    }

    // Cancel while the check waits for the service: "User abort." at once;
    // the second press closes.
    void cancelDuringTheCheck()
    {
        CUpdateFixture fix;
        // The offer is made when the request comes and is held back for 5000 ms. The fixture can
        // be captured by reference because it owns the service that holds the handler.
        fix.service.SetHandler([&fix](const CCapturedRequest&) {
            return CFakeAnswer{200, fix.Offer().toLatin1(), {}, 5000};
        });
        fix.Open();
        // Waits until the service has the request, so that Cancel meets a check that is really
        // waiting for its answer.
        QTRY_COMPARE(fix.service.RequestCount(), 1);
        QVERIFY(!fix.dialog->IsIdle());
        QElapsedTimer clock;
        clock.start();
        fix.Button(CSoftwareUpdateDlg::IdCancel)->click();
        QVERIFY(fix.dialog->isVisible());
        QTRY_COMPARE(fix.Info(), QStringLiteral("\nUser abort."));
        // Less than the 5000 ms of the delay, so the end cannot have come from the answer itself.
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(!fix.Button(CSoftwareUpdateDlg::IdDownload)->isVisible());
        QSignalSpy finished(fix.dialog.get(), &QDialog::finished);
        fix.Button(CSoftwareUpdateDlg::IdCancel)->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toInt(), int(IDCANCEL));
    }

    // No file is written where the installer cannot go: a version that is
    // no version text ("../evil" would leave the folder), no folder.
    void nothingWrittenOutsideTheFolder_data()
    {
        QTest::addColumn<QString>("offer");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("error");
        // The offer is written as version, size and link with bars between them, the form in which
        // OnUpdateStatus takes a new version. LINK is filled in later, since the port is known
        // only once the service runs.
        QTest::newRow("../evil") << QStringLiteral("../evil|1|LINK") << QStringLiteral("downloads")
                                 << QStringLiteral("Cannot create file");
        QTest::newRow("../../x.1.2.3") << QStringLiteral("../../x.1.2.3|1|LINK") << QStringLiteral("downloads")
                                       << QStringLiteral("Cannot create file");
        // The version is fine here and the remembered folder is empty, so the refusal comes from
        // the folder alone.
        QTest::newRow("no folder remembered")
            << QStringLiteral("4.5.1.6400|1|LINK") << QString() << QStringLiteral("Cannot create file");
        QTest::newRow("missing folder") << QStringLiteral("4.5.1.6400|1|LINK") << QStringLiteral("missing")
                                        << QStringLiteral("Cannot create file");
    }
    void nothingWrittenOutsideTheFolder()
    {
        QFETCH(QString, offer);
        QFETCH(QString, folder);
        QFETCH(QString, error);
        CUpdateFixture fix;
        const QByteArray installer = InstallerBytes(1024);
        // The check reports the installed version and so ends without an offer. The test then
        // hands its own offer to the dialog, because the check would already drop a version such
        // as "../evil". The installer and its signature are valid, so only the path can stop the
        // download.
        fix.Serve(QStringLiteral("vers:4.0.0.1"), {200, installer, {}, 0}, fix.key.Sign(installer));
        if (folder == u"downloads")
            folder = fix.downloads;
        else if (folder == u"missing")
            folder = QDir(fix.downloads).filePath(QStringLiteral("missing"));
        // Overwrites the folder that the fixture stored, before Open, so that the dialog finds the
        // new value.
        CUpdateFixture::Remember(QStringLiteral("1010"), folder);
        fix.Open();
        QTRY_VERIFY_WITH_TIMEOUT(fix.dialog->IsIdle(), 20000);
        // As if the service had offered it.
        fix.dialog->OnUpdateStatus(CSoftwareUpdateDlg::KindNewVersion,
                                   offer.replace(QStringLiteral("LINK"), fix.Link()));
        fix.Button(CSoftwareUpdateDlg::IdDownload)->click();
        QTRY_VERIFY_WITH_TIMEOUT(fix.dialog->IsIdle(), 20000);
        QCOMPARE(fix.Info(), u'\n' + error);
        // The whole tree is empty, which also covers the places a path with ".." would reach
        // inside it.
        QCOMPARE(fix.Files(), QStringList());
        QVERIFY(!fix.dialog->IsDownloaded());
    }

    void progressArithmetic_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<int>("percent");
        QTest::newRow("10 MB of 20") << "20" << qint64(10) * 1024 * 1024 << 50;
        QTest::newRow("all of 20") << "20" << qint64(20) * 1024 * 1024 << 100;
        // 3 MB of an announced 1 MB would be 300 percent; the result is held at 100 so that the
        // bar does not pass its end.
        QTest::newRow("more than announced") << "1" << qint64(3) * 1024 * 1024 << 100;
        // The size may have a fraction: 0.5 MB are 524288 bytes, and 131072 of them are 25
        // percent.
        QTest::newRow("half a megabyte") << "0.5" << qint64(128) * 1024 << 25;
        // -1 stands for "no percentage": a size that is zero, negative, empty or no number gives
        // no total to divide by.
        QTest::newRow("size 0") << "0" << qint64(1000) << -1;
        QTest::newRow("no number") << "abc" << qint64(1000) << -1;
        QTest::newRow("negative") << "-5" << qint64(1000) << -1;
        QTest::newRow("empty") << "" << qint64(0) << -1;
    }
    void progressArithmetic()
    {
        QFETCH(QString, size);
        QFETCH(qint64, received);
        QFETCH(int, percent);
        // The two steps are tested as a chain: ExpectedBytes turns the announced text into a
        // number of bytes, and ProgressPercent sets the received bytes against it.
        QCOMPARE(CInstallerDownload::ProgressPercent(received, CInstallerDownload::ExpectedBytes(size)), percent);
    }

    void installerPaths_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("made");
        // Only four numbers separated by dots are taken as a version, which keeps slashes and
        // parent folders out of the file name.
        QTest::newRow("four numbers") << "4.5.1.6400" << true;
        QTest::newRow("parent folder") << "../evil" << false;
        QTest::newRow("slash inside") << "4.5/1.6400" << false;
        QTest::newRow("three numbers") << "4.5.1" << false;
        // A blank at the end is refused and not trimmed away, so the text has to match as a whole.
        QTest::newRow("blank") << "4.5.1.6400 " << false;
    }
    void installerPaths()
    {
        QFETCH(QString, version);
        QFETCH(bool, made);
        const QString path = CInstallerDownload::MakeInstallerPath(QStringLiteral("/d/Software Update"), version);
        QCOMPARE(path, made ? QStringLiteral("/d/Software Update/Corvane Tovrin-") + version + QStringLiteral(".exe")
                            : QString());
        // An empty folder gives an empty path even for a good version. Otherwise the file would
        // land relative to the current folder or the root.
        QVERIFY(CInstallerDownload::MakeInstallerPath(QString(), QStringLiteral("4.5.1.6400")).isEmpty());
    }

    // The program's dialog factory opens the update dialog; without a
    // service address nothing is asked and there is no update.
    void programFactoryRunsTheDialog()
    {
        // This test uses no fixture, so it makes sure by itself that no service address is stored.
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QStringLiteral("ServiceUrl"));
        QString status;
        // The handler has to be set up before the dialog runs, because RunSoftwareUpdate returns
        // only after the dialog has closed. It waits for the check to end, keeps the status text
        // and presses Cancel, which lets the call return.
        WhenModal([&status](QWidget* pModal) {
            QCOMPARE(pModal->objectName(), QStringLiteral("227"));
            QTRY_VERIFY(static_cast<CSoftwareUpdateDlg*>(pModal)->IsIdle());
            status = Control<QLabel>(pModal, CSoftwareUpdateDlg::IdStatus)->text();
            Control<QPushButton>(pModal, CSoftwareUpdateDlg::IdCancel)->click();
        });
        CAppDialogFactory factory;
        const CSoftwareUpdateResult result = factory.RunSoftwareUpdate({});
        QCOMPARE(result.nModalResult, int(IDCANCEL));
        // The result tells the caller whether to start an installer, so after Cancel it must be
        // neither ready nor carry a path.
        QVERIFY(!result.bInstallReady);
        QVERIFY(result.strInstallerPath.isEmpty());
        QCOMPARE(status, QStringLiteral("There are no new versions available."));
    }

    // Every state's texts fit in all five languages.
    void labelsInEveryLanguage_data()
    {
        QTest::addColumn<int>("language");
        for (int i = 0; i < 5; ++i)
            QTest::newRow(kLanguages[i].name) << i;
    }
    void labelsInEveryLanguage()
    {
        QFETCH(int, language);
        QVERIFY(UseLanguage(kLanguages[language]));
        CUpdateFixture fix;
        // The offer is valid but the installer answers 404, which leads the dialog through the
        // checking, offer and error states in one run.
        fix.Serve(fix.Offer(), {404, "", {}, 0}, {});
        fix.Open();
        QVERIFY(!fix.dialog->windowTitle().isEmpty());
        // Lays the dialog out for its current texts, collects each text that does not fit and
        // reports them together with the name of the state. CutTexts does the first part; the loop
        // adds the labels that wrap over several lines.
        const auto check = [&](const char* state) {
            // Reports that arrive after the layout would change the texts
            // under the check.
            QCoreApplication::processEvents();
            fix.dialog->adjustSize();
            QStringList cut = CutTexts(fix.dialog.get());
            // Wrapped labels and the statics: every line within the width,
            // all lines within the height.
            for (QLabel* pLabel : fix.dialog->findChildren<QLabel*>()) {
                if (!pLabel->isVisible() || pLabel->text().isEmpty())
                    continue;
                const QRect room = pLabel->contentsRect();
                // Wraps the text at the label's real width, with a height of 100000 that cannot
                // limit it. A word too long for the line makes the rectangle too wide, and too
                // many lines make it too high.
                const QRect needed = QFontMetrics(pLabel->font())
                                         .boundingRect(QRect(0, 0, room.width(), 100000),
                                                       Qt::TextWordWrap | Qt::AlignLeft, pLabel->text());
                if (needed.width() > room.width() || needed.height() > room.height())
                    cut << pLabel->objectName() + QStringLiteral(" \"") + pLabel->text() + u'"';
            }
            QVERIFY2(cut.isEmpty(), qPrintable(QLatin1String(state) + QStringLiteral(": ") + cut.join(u',')));
            const QString shots = qEnvironmentVariable("CT_DIALOG_SHOTS");
            if (!shots.isEmpty())
                fix.dialog->grab().save(
                    QDir(shots).filePath(QStringLiteral("227-%1-%2.png")
                                             .arg(QLatin1String(kLanguages[language].name), QLatin1String(state))));
        };
        check("checking");
        QTRY_VERIFY_WITH_TIMEOUT(fix.Button(CSoftwareUpdateDlg::IdDownload)->isVisible(), 20000);
        check("offer");
        fix.Button(CSoftwareUpdateDlg::IdDownload)->click();
        QTRY_VERIFY_WITH_TIMEOUT(fix.dialog->IsIdle(), 20000);
        check("error");
        // Since the installer cannot be fetched here, the dialog never gets as far as testing a
        // signature. The refusal text is therefore reported to it directly.
        fix.dialog->OnUpdateStatus(
            CSoftwareUpdateDlg::KindError,
            g_resources.GetDialogText(CSoftwareUpdateDlg::kDialogId, CSoftwareUpdateDlg::IdRefusedText));
        check("refused");
        // The language is global, so the tests that follow need English back.
        QVERIFY(UseEnglish());
    }
};

// The dialogs are widgets and need a full application object with a display platform, not just an
// event loop.
QTEST_MAIN(tst_SoftwareUpdate)
#include "tst_SoftwareUpdate.moc"
