/*
 * Drives the support dialog against a fake HTTP service and checks both what the user sees and
 * what is sent. Opening the dialog starts a connection test whose answer colours the status line
 * and switches Send; Send then posts a form whose p1 to p8 are Base64 with an escaping inside and
 * outside it, p4 being the system report. CSupportFixture holds service, categories and dialog
 * together and stores the service's address in the global registry store before the dialog opens.
 * The report builder and the locale reader are also tested without the dialog, on machines and
 * locales the test sets up.
 */
#include "FakeService.h"
#include "OnlineTestTools.h"

#include "tests/dialogs/DialogTestTools.h"

#include "app/CAppDialogFactory.h"
#include "controls/CCvStatic.h"
#include "core/CLocaleInfo.h"
#include "core/CRegEdit.h"
#include "model/CCategory.h"
#include "online/CDlgSupport.h"
#include "online/CSystemReport.h"
#include "platform/CRegistryStore.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace DialogTest;

namespace {

// E(text) as the support request writes it, built here from its parts:
// "=" and every byte from 0x80 written "=" and two capital hex digits,
// around Base64 of the same.
QByteArray Escaped(const QByteArray& bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        // Plain char may be signed, and then a byte such as 0xC3 would be negative and miss the
        // test for 0x80 and above.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == '=' || u >= 0x80)
            out += '=' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}
QByteArray SupportValue(const QString& text)
{
    // The inner escape makes the text ASCII before Base64; the outer one then has just the padding
    // left to change. "No" becomes "Tm8=" and then "Tm8=3D".
    return Escaped(Escaped(text.toUtf8()).toBase64());
}
QByteArray Unescaped(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An = with fewer than two characters after it is copied as it stands. In "Tm8=3D" the =
        // is at 3 and 3 + 2 is below 6, so the digits 3D are read and skipped.
        if (text[i] == '=' && i + 2 < text.size()) {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
QString Decoded(const QByteArray& value)
{
    // Undoes SupportValue from the outside in. UTF-8 is read last, since the bytes of one
    // character are escaped one by one and are whole again only after the inner step.
    return QString::fromUtf8(Unescaped(QByteArray::fromBase64(Unescaped(value))));
}
QMap<QByteArray, QByteArray> FormFields(const QByteArray& body)
{
    QMap<QByteArray, QByteArray> fields;
    for (const QByteArray& pair : body.split('&')) {
        // Splits at the first =, so one inside an escaped value stays in the value. The map sorts
        // its keys and keeps the last of two equal ones, so the order of the fields has to be
        // checked on the body itself.
        const qsizetype at = pair.indexOf('=');
        fields.insert(pair.left(at), pair.mid(at + 1));
    }
    return fields;
}

CCategory Category(const QString& name, const QStringList& subcategories = {})
{
    CCategory category;
    category.m_strName = name;
    for (const QString& sub : subcategories) {
        CCategory subcategory;
        subcategory.m_strName = sub;
        category.m_subcategories.push_back(subcategory);
    }
    return category;
}

// Answers of the machine that the test chooses.
class CReportToolbox : public CTestToolbox
{
public:
    // Answers each value under the user's shell folders key with its own name in angle brackets,
    // such as <AppData>. The report then shows which names were asked for and in what order,
    // whatever the machine has; other keys go to the base class.
    QString RegReadString(bool currentUser, const QString& keyPath, const QString& valueName) override
    {
        if (currentUser && keyPath == CRegEdit::UserShellFoldersKey())
            return QLatin1String("<") + valueName + QLatin1String(">");
        return CTestToolbox::RegReadString(currentUser, keyPath, valueName);
    }
};

// The dialog against a service of the test's own at "ServiceUrl".
struct CSupportFixture
{
    CSupportFixture()
    {
        QVERIFY(CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("ServiceUrl"),
                                               service.BaseUrl()));
    }
    ~CSupportFixture()
    {
        // The dialog goes first, while the service and the categories it was given still exist and
        // before the address is taken out of the store.
        dialog.reset();
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QStringLiteral("ServiceUrl"));
    }
    CDlgSupport& Open()
    {
        // Stands in for a modal run: the test does the steps itself and gets control back with the
        // dialog shown. Categories and version are handed over before OnInitDialog, the categories
        // by pointer, so the fixture's list has to outlive the dialog.
        dialog = std::make_unique<CDlgSupport>(&g_language, &g_utilFuncs);
        dialog->SetCategories(&categories);
        dialog->SetVersion(QStringLiteral("4.0.0.1"));
        dialog->OnInitDialog();
        dialog->show();
        return *dialog;
    }
    // Status and Send follow the dialog pointer, which is null until Open has run.
    CCvStatic* Status() const { return dialog->StatusLine(); }
    QPushButton* Send() const { return Control<QPushButton>(dialog.get(), CDlgSupport::IdSend); }

    CFakeService service;
    CCategoryList categories;
    std::unique_ptr<CDlgSupport> dialog;
};

// How much of the picture is near the colour.
int PixelsNear(const QImage& image, QColor colour)
{
    // Counts pixels whose red, green and blue are each less than 30 away. For RGB(0, 180, 0) green
    // may run from 151 to 209 and red and blue up to 29, so strongly blended edges of the letters
    // drop out.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 30 && qAbs(c.green() - colour.green()) < 30 &&
                qAbs(c.blue() - colour.blue()) < 30)
                ++n;
        }
    return n;
}

} // namespace

// The support dialog: the connection test's status line, the support
// request that Send posts, and the system report.
class tst_Support : public QObject
{
    Q_OBJECT

private slots:
    // The status line and the title are compared as English text; if the language cannot be set,
    // Qt Test skips the tests.
    void initTestCase() { QVERIFY(UseEnglish()); }

    void connectionStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("connected");
        QTest::newRow("Ok") << 200 << QByteArray("Ok") << true;
        // A line break after the word is accepted, another case of the letters is not.
        QTest::newRow("Ok with a line break") << 200 << QByteArray("Ok\r\n") << true;
        QTest::newRow("other text") << 200 << QByteArray("ok") << false;
        QTest::newRow("empty") << 200 << QByteArray() << false;
        QTest::newRow("404") << 404 << QByteArray("Ok") << false;
        QTest::newRow("500") << 500 << QByteArray("Ok") << false;
    }
    void connectionStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, connected);
        CSupportFixture fix;
        // The delay of 100 ms keeps the connection test pending while the grey state is checked
        // below.
        fix.service.SetHandler([&](const CCapturedRequest&) { return CFakeAnswer{status, answer, {}, 100}; });
        fix.Open();
        // Grey while the test runs.
        QCOMPARE(fix.Status()->text(), QStringLiteral("\n     Checking Connection\u2026"));
        QCOMPARE(fix.Status()->m_crText, RGB(128, 128, 128));
        // Send is usable while the test still runs and is switched off by a failed one.
        QVERIFY(fix.Send()->isEnabled());
        const COLORREF expected = connected ? RGB(0, 180, 0) : RGB(150, 0, 0);
        QTRY_COMPARE(fix.Status()->m_crText, expected);
        QCOMPARE(fix.Status()->text(), connected ? QStringLiteral("\n     Internet Connection Detected")
                                                 : QStringLiteral("\n     Internet Connection Not Detected"));
        QCOMPARE(fix.Send()->isEnabled(), connected);
        // The line shows in its colour on white.
        const QImage picture = fix.Status()->grab().toImage();
        // Looks at the drawn picture, not just the stored colour: some pixels in the colour of the
        // text, and more than half of the area white.
        QVERIFY(PixelsNear(picture, ToQColor(expected)) > 10);
        QVERIFY(PixelsNear(picture, Qt::white) > picture.width() * picture.height() / 2);
        const QList<CCapturedRequest> requests = fix.service.Requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].requestLine, QByteArray("GET /service.php?q=0 HTTP/1.1"));
        QCOMPARE(requests[0].Header("User-Agent"), QByteArray("tovrin-connection-2.0"));
    }

    // Without a service address nothing leaves the machine.
    void noServiceNoConnection()
    {
        CSupportFixture fix;
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QStringLiteral("ServiceUrl"));
        fix.Open();
        QTRY_COMPARE(fix.Status()->m_crText, RGB(150, 0, 0));
        QVERIFY(!fix.Send()->isEnabled());
        QCOMPARE(fix.service.RequestCount(), 0);
    }

    // Close while the service still has not answered: the test is stopped
    // and joined, and never reaches the dialog that went.
    void closeWhileTesting()
    {
        CSupportFixture fix;
        fix.service.SetHandler([](const CCapturedRequest&) { return CFakeAnswer{200, "Ok", {}, 5000}; });
        fix.Open();
        QTRY_COMPARE(fix.service.RequestCount(), 1);
        QElapsedTimer clock;
        clock.start();
        Control<QPushButton>(fix.dialog.get(), CDlgSupport::IdClose)->click();
        QCOMPARE(fix.dialog->result(), int(IDCANCEL));
        fix.dialog.reset();
        // The clock covers both the click and the destruction. The service holds its answer for
        // 5000 ms, so less than 2000 shows that the test was broken off.
        QVERIFY(clock.elapsed() < 2000);
        QTest::qWait(50);
    }

    void sendPostsTheRequest_data()
    {
        // Each category as its name, then "|" and each subcategory.
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("report");
        const QStringList food{QStringLiteral("Food|Fruit|Meat"), QStringLiteral("Rent")};
        // A category with subcategories is listed once for each of them and not on its own; one
        // without, such as Rent, stands alone. Each entry ends with a semicolon.
        QTest::newRow("box checked") << true << food << QStringLiteral("YesCTG:[Food::Fruit;Food::Meat;Rent;]");
        QTest::newRow("box unchecked") << false << food << QStringLiteral("No");
        // The & is replaced in category and subcategory names alike. The replacement has a
        // semicolon of its own, so the list cannot be cut apart at semicolons alone.
        QTest::newRow("ampersands") << true << QStringList{QStringLiteral("Bread & Butter|A&B"), QStringLiteral("R&D")}
                                    << QStringLiteral("YesCTG:[Bread {amp;} Butter::A{amp;}B;R{amp;}D;]");
        // An empty list still gives the brackets, which keeps it apart from the No of an unchecked
        // box.
        QTest::newRow("no categories") << true << QStringList{} << QStringLiteral("YesCTG:[]");
    }
    void sendPostsTheRequest()
    {
        QFETCH(bool, checked);
        QFETCH(QStringList, categories);
        QFETCH(QString, report);
        CSupportFixture fix;
        for (const QString& category : categories) {
            const QStringList names = category.split(u'|');
            fix.categories.push_back(Category(names.first(), names.mid(1)));
        }
        fix.Open();
        // Green means that the connection test is done, so Send stays enabled and the POST is sure
        // to be the second request.
        QTRY_COMPARE(fix.Status()->m_crText, RGB(0, 180, 0));
        // The inputs carry what could break a form body: letters outside ASCII, an &, an = and a
        // line break.
        Control<QLineEdit>(fix.dialog.get(), CDlgSupport::IdName)->setText(QStringLiteral("Jürgen"));
        Control<QLineEdit>(fix.dialog.get(), CDlgSupport::IdEmail)->setText(QStringLiteral("j@example.org"));
        Control<QLineEdit>(fix.dialog.get(), CDlgSupport::IdSubject)->setText(QStringLiteral("Totals & budgets"));
        Control<QPlainTextEdit>(fix.dialog.get(), CDlgSupport::IdMessage)->setPlainText(QStringLiteral("Привет\nx=1"));
        Control<QCheckBox>(fix.dialog.get(), CDlgSupport::IdImprove)->setChecked(checked);
        QSignalSpy finished(fix.dialog.get(), &QDialog::finished);
        // The click returns once the request is over and the dialog has closed, which is why the
        // signal is counted without waiting.
        fix.Send()->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toInt(), int(IDOK));

        const QList<CCapturedRequest> requests = fix.service.Requests();
        QCOMPARE(requests.size(), 2);
        const CCapturedRequest& post = requests[1];
        QCOMPARE(post.requestLine, QByteArray("POST /service.php HTTP/1.1"));
        QCOMPARE(post.Header("User-Agent"), QByteArray("tovrin-support-2.0"));
        QCOMPARE(post.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // Keys in order, every value plain ASCII.
        QList<QByteArray> keys;
        for (const QByteArray& pair : post.body.split('&'))
            keys << pair.left(pair.indexOf('='));
        QCOMPARE(keys, (QList<QByteArray>{"q", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"}));
        for (const char c : post.body)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
        const QMap<QByteArray, QByteArray> fields = FormFields(post.body);
        QCOMPARE(fields["q"], QByteArray("0"));
        QCOMPARE(fields["p1"], SupportValue(QStringLiteral("Totals & budgets")));
        QCOMPARE(fields["p2"], SupportValue(QStringLiteral("Corvane Tovrin")));
        QCOMPARE(fields["p3"], SupportValue(QStringLiteral("j@example.org")));
        QCOMPARE(fields["p4"], SupportValue(fix.dialog->SystemInformation()));
        QCOMPARE(fields["p5"], SupportValue(QStringLiteral("Corvane Tovrin - 4.0.0.1")));
        QCOMPARE(fields["p6"], SupportValue(QStringLiteral("Jürgen")));
        QCOMPARE(fields["p7"], SupportValue(QStringLiteral("Привет\nx=1")));
        QCOMPARE(fields["p8"], SupportValue(report));
        QCOMPARE(Decoded(fields["p8"]), report);
        QVERIFY(Decoded(fields["p4"]).startsWith(QStringLiteral("OS:")));
    }

    // Send while the service dribbles its answer a byte at a time: the
    // request goes out from a worker behind "Please Wait…"; its Cancel ends
    // the request at once and keeps the dialog with what was typed, and the
    // total limit ends it like a failed send. A whole answer closes the
    // dialog as before.
    void sendWaitsWithCancel_data()
    {
        QTest::addColumn<bool>("dribble");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("closed");
        // The closed column says whether the dialog ends with IDOK. Running into the limit closes
        // it as a whole answer does; Cancel keeps it open.
        QTest::newRow("whole answer") << false << false << 30000 << true;
        QTest::newRow("Cancel while dribbling") << true << true << 30000 << false;
        QTest::newRow("limit while dribbling") << true << false << 800 << true;
    }
    void sendWaitsWithCancel()
    {
        QFETCH(bool, dribble);
        QFETCH(bool, cancel);
        QFETCH(int, limitMs);
        QFETCH(bool, closed);
        CSupportFixture fix;
        // 200 bytes, one every 50 ms: ten seconds of answer.
        fix.service.SetHandler([dribble](const CCapturedRequest& request) {
            CFakeAnswer answer{200, "Ok", {}, 0};
            // The GET of the connection test still gets its quick Ok, or the line would not turn
            // green and Send could not be used.
            if (dribble && request.requestLine.startsWith("POST")) {
                answer.body = QByteArray(200, 'k');
                answer.chunkSize = 1;
                answer.chunkDelayMs = 50;
            }
            return answer;
        });
        fix.Open();
        fix.dialog->SetRequestLimit(limitMs);
        QTRY_COMPARE(fix.Status()->m_crText, RGB(0, 180, 0));
        Control<QPlainTextEdit>(fix.dialog.get(), CDlgSupport::IdMessage)->setPlainText(QStringLiteral("Help"));
        bool bWaitShown = false;
        // Set up before the click, because the click does not return until the wait is over.
        WhenWaitShows(fix.dialog.get(), [&](CDlgWait* pWait) {
            bWaitShown = true;
            // Clicked 300 ms after the wait shows, when a few of the 200 bytes have been sent. The
            // button is also the timer's context, so the click is dropped if the button goes
            // first.
            if (cancel)
                QTimer::singleShot(300, pWait->CancelButton(), &QPushButton::click);
            return true;
        });
        QSignalSpy finished(fix.dialog.get(), &QDialog::finished);
        fix.Send()->click();
        // The connection test and one POST: neither Cancel nor the limit makes the dialog send
        // again.
        QCOMPARE(fix.service.RequestCount(), 2);
        QCOMPARE(finished.size(), closed ? 1 : 0);
        if (closed)
            QCOMPARE(finished[0][0].toInt(), int(IDOK));
        if (!dribble)
            return;
        QVERIFY(bWaitShown);
        // The service may notice the broken connection a little after the dialog has let go, hence
        // the waiting compare.
        QTRY_COMPARE(fix.service.CutShortCount(), 1);
        if (!closed) {
            QVERIFY(fix.dialog->isVisible());
            QCOMPARE(Control<QPlainTextEdit>(fix.dialog.get(), CDlgSupport::IdMessage)->toPlainText(),
                     QStringLiteral("Help"));
            QVERIFY(fix.Send()->isEnabled());
        }
    }

    void longMessagesAreCut()
    {
        CSupportFixture fix;
        fix.Open();
        auto* pMessage = Control<QPlainTextEdit>(fix.dialog.get(), CDlgSupport::IdMessage);
        // The text is set from code rather than typed, so the limit of 20000 holds there too and
        // five characters are dropped.
        pMessage->setPlainText(QString(20005, u'x'));
        QCOMPARE(pMessage->toPlainText().size(), 20000);
        QCOMPARE(Control<QLineEdit>(fix.dialog.get(), CDlgSupport::IdName)->maxLength(), 150);
        QCOMPARE(Control<QLineEdit>(fix.dialog.get(), CDlgSupport::IdEmail)->maxLength(), 80);
        QCOMPARE(Control<QLineEdit>(fix.dialog.get(), CDlgSupport::IdSubject)->maxLength(), 255);
        QVERIFY(Control<QPlainTextEdit>(fix.dialog.get(), CDlgSupport::IdSystemInformation)->isReadOnly());
    }

    // The report's lines in their order, on a machine the test describes.
    void reportLayout()
    {
        const QString key = CRegistryStore::ProductKey();
        for (int n = 1000; n <= 1039; ++n)
            CRegistryStore::Global().Remove(key, QString::number(n));
        CRegistryStore::Global().Write(key, QStringLiteral("10010"), QStringLiteral("a"));
        CRegistryStore::Global().Remove(key, QStringLiteral("10011"));
        CRegistryStore::Global().Write(key, QStringLiteral("Install"), QStringLiteral("/opt/ct"));
        CReportToolbox toolbox;
        CSystemReport::CMachine machine;
        // The report shows 6.1.0 and leaves off -18-amd64. The blank after it comes before the
        // service pack, which is empty here.
        machine.os = CSystemInfo::MakeOsVersion(QStringLiteral("Some Linux 12"), QStringLiteral("6.1.0-18-amd64"));
        machine.strProcessor = QStringLiteral("Test CPU ( 2.40 GHz )");
        // One byte more than 1 MB, so that the expected 2MB shows rounding up; cutting off would
        // give 1MB.
        machine.memory.totalBytes = 1024 * 1024 + 1;
        machine.memory.loadPercent = 37;
        machine.display.width = 1920;
        machine.display.height = 1080;
        machine.display.bitsPerPixel = 24;
        machine.display.refreshHz = 60;
        machine.display.devices = QStringList{QStringLiteral("Screen A"), QStringLiteral("Screen B")};
        CLocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString report = CSystemReport::Build(toolbox, machine, locale, QStringLiteral("4.0.0.1"));
        const QString expectedStart =
            QStringLiteral("OS:Some Linux 12 6.1.0 \r\n"
                           "Processor:Test CPU ( 2.40 GHz )\r\n"
                           "Total Physical Memory:2MB ( 37% )\r\n"
                           "User Shell Folders:\r\n"
                           "[<AppData>*<Desktop>*<Local AppData>*<Local Settings>*<Personal>]\r\n"
                           "Corvane Tovrin:v4.0.0.1\r\n"
                           "[a**/opt/ct]\r\n[") +
            QString(40, u';') + QStringLiteral("]\r\nInternational:\r\n[$;");
        QVERIFY2(report.startsWith(expectedStart), qPrintable(report.left(expectedStart.size() + 20)));
        QVERIFY(report.endsWith(
            QStringLiteral("MMMM yyyy;MMMM yyyy;]\r\nVideo:\r\n[1920 x 1080 x 24 @ 60 Hz;Screen A;Screen B;]")));
        CRegistryStore::Global().Remove(key, QStringLiteral("10010"));
        CRegistryStore::Global().Remove(key, QStringLiteral("Install"));
    }

    // The dialog's own report on this machine.
    void reportOfThisMachine()
    {
        CSupportFixture fix;
        fix.Open();
        const QString report = fix.dialog->SystemInformation();
        QVERIFY(report.startsWith(QStringLiteral("OS:")));
        const qsizetype firstLine = report.indexOf(QStringLiteral("\r\n"));
        // Twelve characters are the line break and "Processor:", so this also shows that the OS
        // part is a single line.
        QCOMPARE(report.mid(firstLine, 12), QStringLiteral("\r\nProcessor:"));
        QVERIFY(report.contains(QStringLiteral("\r\nCorvane Tovrin:v4.0.0.1\r\n")));
        QVERIFY(report.contains(QStringLiteral("\r\nInternational:\r\n[")));
        QVERIFY(report.contains(QStringLiteral("\r\nVideo:\r\n[")));
        // The box shows it line by line.
        QString shown = report;
        // The text box gives its line ends back as a bare \n, while the report has \r\n. The
        // replacement changes the string in place, hence the copy.
        QCOMPARE(Control<QPlainTextEdit>(fix.dialog.get(), CDlgSupport::IdSystemInformation)->toPlainText(),
                 shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    // The remembered values 1000 to 1039, each after its ";": none on a
    // store that has none (a fresh one, before the start-up writes its
    // defaults), and each one in its place.
    void registryBlock()
    {
        const QString key = CRegistryStore::ProductKey();
        for (int n = 1000; n <= 1039; ++n)
            CRegistryStore::Global().Remove(key, QString::number(n));
        CTestToolbox toolbox;
        QCOMPARE(CSystemReport::RegistryBlock(toolbox), QStringLiteral("\r\n[") + QString(40, u';') + u']');
        CRegistryStore::Global().Write(key, QStringLiteral("1000"), QStringLiteral("first"));
        CRegistryStore::Global().Write(key, QStringLiteral("1005"), QStringLiteral("sixth"));
        CRegistryStore::Global().Write(key, QStringLiteral("1039"), QStringLiteral("last"));
        // Counted out: one semicolon before first, four for 1001 to 1004, one before sixth, 33 for
        // 1006 to 1038 and one before last, which makes 40.
        QCOMPARE(CSystemReport::RegistryBlock(toolbox),
                 QStringLiteral("\r\n[;first;;;;;sixth") + QString(33, u';') + QStringLiteral(";last]"));
        for (const char* n : {"1000", "1005", "1039"})
            CRegistryStore::Global().Remove(key, QLatin1String(n));
    }

    void windowsNames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("10") << 10 << "Windows 2000";
        QTest::newRow("11") << 11 << "Windows XP";
        QTest::newRow("12") << 12 << "Windows Server 2003";
        // Codes 13 and 15 share a general name, while 0 and 17 have none and give an empty text.
        QTest::newRow("13") << 13 << "Windows X";
        QTest::newRow("15") << 15 << "Windows X";
        QTest::newRow("16") << 16 << "Windows Vista";
        QTest::newRow("0") << 0 << "";
        QTest::newRow("17") << 17 << "";
    }
    void windowsNames()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(CSystemReport::WindowsName(code), name);
        CReportToolbox toolbox;
        CSystemReport::CMachine machine;
        machine.os = CSystemInfo::MakeOsVersion(QStringLiteral("Distro"), QStringLiteral("5.1.2600"));
        machine.nWindowsCode = code;
        machine.strServicePack = QStringLiteral("SP3");
        const QString report = CSystemReport::Build(toolbox, machine, CLocaleInfo(), QStringLiteral("4.0.0.1"));
        // Without a name for the code the report falls back to the one given to MakeOsVersion.
        // Code 11 gives "OS:Windows XP 5.1.2600 SP3", code 0 "OS:Distro 5.1.2600 SP3".
        const QString shown = name.isEmpty() ? QStringLiteral("Distro") : name;
        QVERIFY(report.startsWith(QStringLiteral("OS:") + shown + QStringLiteral(" 5.1.2600 SP3\r\nProcessor:")));
    }

    void videoBlock_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("block");
        QTest::newRow("mode known") << 32 << QStringList{QStringLiteral("X")} << "[800 x 600 x 32 @ 75 Hz;X;]";
        // With colour depth and refresh rate both 0, the two are left out together with their x
        // and @, and the size stays.
        QTest::newRow("mode unknown") << 0 << QStringList{} << "[800 x 600;]";
    }
    void videoBlock()
    {
        QFETCH(int, bits);
        QFETCH(QStringList, devices);
        QFETCH(QString, block);
        CSystemInfo::Display display;
        display.width = 800;
        display.height = 600;
        display.bitsPerPixel = bits;
        display.refreshHz = bits ? 75 : 0;
        display.devices = devices;
        QCOMPARE(CSystemReport::VideoBlock(display), QStringLiteral("\r\nVideo:\r\n") + block);
    }

    // The 64 locale entries in their order: the currency symbol first and
    // again as the 40th, the last repeating the 63rd.
    void localeBlockOrder()
    {
        CLocaleInfo locale(QLocale(QLocale::German, QLocale::Germany));
        // Marks that a German locale does not hold, so finding one tells which entry stands at
        // that place.
        locale.Set(CLocaleInfo::SCurrency, QStringLiteral("<cur>"));
        locale.Set(CLocaleInfo::ICalendarType, QStringLiteral("<cal>"));
        locale.Set(CLocaleInfo::SYearMonth, QStringLiteral("<ym>"));
        locale.Set(CLocaleInfo::SGrouping, QStringLiteral("<grouping>"));
        locale.Set(CLocaleInfo::SMonGrouping, QStringLiteral("<mon>"));
        const QString block = CSystemReport::LocaleBlock(locale);
        QVERIFY(block.startsWith(QStringLiteral("\r\nInternational:\r\n[<cur>;<cal>;")));
        QVERIFY(block.endsWith(QStringLiteral(";<ym>;<ym>;]")));
        // The heading with its bracket is 19 characters and the closing ";]" two, hence 19 and 21.
        // Dropping the last semicolon avoids an empty entry after the 64th. A value with a
        // semicolon of its own would shift the places checked below, which count from 0.
        const QStringList entries = block.mid(19, block.size() - 21).split(u';');
        QCOMPARE(entries.size(), CSystemReport::kLocaleEntryCount);
        QCOMPARE(entries[39], QStringLiteral("<cur>"));
        QCOMPARE(entries[45], QStringLiteral("<grouping>"));
        QCOMPARE(entries[50], QStringLiteral("<mon>"));
    }

    // The entries that are new to the locale reader, for two locales.
    void localeEntries_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        const QString us = QStringLiteral("en_US");
        const QString de = QStringLiteral("de_DE");
        QTest::newRow("US country") << us << int(CLocaleInfo::ICountry) << "US";
        QTest::newRow("US date order") << us << int(CLocaleInfo::IDate) << "0";
        QTest::newRow("US date separator") << us << int(CLocaleInfo::SDate) << "/";
        QTest::newRow("US time separator") << us << int(CLocaleInfo::STime) << ":";
        QTest::newRow("US measure") << us << int(CLocaleInfo::IMeasure) << "1";
        QTest::newRow("US paper") << us << int(CLocaleInfo::IPaperSize) << "1";
        QTest::newRow("US century") << us << int(CLocaleInfo::ICentury) << "1";
        QTest::newRow("US symbol first") << us << int(CLocaleInfo::IPosSymPrecedes) << "1";
        QTest::newRow("US language") << us << int(CLocaleInfo::SEngLanguage) << "English";
        QTest::newRow("US language code") << us << int(CLocaleInfo::SAbbrevLangName) << "ENG";
        QTest::newRow("US currency digits") << us << int(CLocaleInfo::ICurrDigits) << "2";
        // The same entry asked of a second locale: the US gives 0 and Germany 1, so a fixed answer
        // would fail one of the two. Measure, paper and symbol position are paired in the same
        // way.
        QTest::newRow("DE date order") << de << int(CLocaleInfo::IDate) << "1";
        QTest::newRow("DE date separator") << de << int(CLocaleInfo::SDate) << ".";
        QTest::newRow("DE day with two digits") << de << int(CLocaleInfo::IDayLZero) << "1";
        QTest::newRow("DE measure") << de << int(CLocaleInfo::IMeasure) << "0";
        QTest::newRow("DE paper") << de << int(CLocaleInfo::IPaperSize) << "9";
        QTest::newRow("DE first week") << de << int(CLocaleInfo::IFirstWeekOfYear) << "2";
        QTest::newRow("DE symbol after") << de << int(CLocaleInfo::IPosSymPrecedes) << "0";
        QTest::newRow("DE blank before symbol") << de << int(CLocaleInfo::IPosSepBySpace) << "1";
        QTest::newRow("DE country") << de << int(CLocaleInfo::SEngCountry) << "Germany";
        QTest::newRow("DE native language") << de << int(CLocaleInfo::SNativeLangName) << "Deutsch";
    }
    void localeEntries()
    {
        QFETCH(QString, locale);
        QFETCH(int, item);
        QFETCH(QString, text);
        QCOMPARE(CLocaleInfo(QLocale(locale)).Get(CLocaleInfo::Item(item)), text);
    }

    // The program's dialog factory opens the support dialog.
    void programFactoryRunsTheDialog()
    {
        // The fixture serves for its address and categories; Open is not called, as the factory
        // makes its own dialog.
        CSupportFixture fix;
        QString title;
        WhenModal([&title](QWidget* pModal) {
            QCOMPARE(pModal->objectName(), QStringLiteral("241"));
            title = pModal->windowTitle();
            Control<QPushButton>(pModal, CDlgSupport::IdClose)->click();
        });
        CAppDialogFactory factory;
        CSupportRequest request;
        request.pCategories = &fix.categories;
        QCOMPARE(factory.RunSupport(request).nModalResult, int(IDCANCEL));
        QCOMPARE(title, QStringLiteral("Support"));
        // Closed without Send: at most the connection test reached the
        // service, never a support request.
        QTest::qWait(100);
        // Closing may overtake the connection test, so none or one request is right.
        QVERIFY(fix.service.RequestCount() <= 1);
        for (const CCapturedRequest& request : fix.service.Requests())
            QVERIFY(request.requestLine.startsWith("GET "));
    }

    void labelsInEveryLanguage_data()
    {
        QTest::addColumn<int>("language");
        for (int i = 0; i < 5; ++i)
            QTest::newRow(kLanguages[i].name) << i;
    }
    void labelsInEveryLanguage()
    {
        QFETCH(int, language);
        // Sets the language beyond this one dialog, so English is put back at the end for tests
        // that compare English text.
        QVERIFY(UseLanguage(kLanguages[language]));
        CSupportFixture fix;
        // This answer fails the connection test, so the line measured below is the one for no
        // connection.
        fix.service.SetHandler([](const CCapturedRequest&) { return CFakeAnswer{200, "no", {}, 0}; });
        fix.Open();
        QVERIFY(!fix.dialog->windowTitle().isEmpty());
        QTRY_COMPARE(fix.Status()->m_crText, RGB(150, 0, 0));
        fix.dialog->adjustSize();
        QCoreApplication::processEvents();
        QStringList cut = CutTexts(fix.dialog.get());
        const QRect room = fix.Status()->contentsRect();
        // Flags of 0 mean no word wrap, so a text too long for the line shows as width, while line
        // breaks still add to the height.
        const QRect needed = QFontMetrics(fix.Status()->font()).boundingRect(room, 0, fix.Status()->text());
        if (needed.width() > room.width() || needed.height() > room.height())
            cut << QStringLiteral("status line");
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u',')));
        // Leaves pictures for a person to look at if the variable names a folder; when it is
        // unset, nothing is written.
        const QString shots = qEnvironmentVariable("CT_DIALOG_SHOTS");
        if (!shots.isEmpty())
            fix.dialog->grab().save(
                QDir(shots).filePath(QStringLiteral("241-%1.png").arg(QLatin1String(kLanguages[language].name))));
        QVERIFY(UseEnglish());
    }
};

QTEST_MAIN(tst_Support)
#include "tst_Support.moc"
