/*
 * Checks CCvHyperLink's two ways of answering a click, its text colour and its hidden state. A
 * recording opener is registered in place of a real one around each test, so a click leaves a URL
 * in a list instead of starting a browser. Command clicks are watched through the LinkCommand
 * signal, and colours are counted in a rendered image.
 */
#include "controls/CCvHyperLink.h"
#include "platform/CUrlOpener.h"

#include "ControlTestTools.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(COLORREF)

namespace {

// Returns true so that the link sees a successful opening, while the list keeps the URLs in the
// order they came.
class CRecordingOpener : public CUrlOpener
{
public:
    bool Open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

} // namespace

// The link label: opens web pages only, through the program's URL opener,
// or reports its command; colours by mode and hover.
class tst_HyperLink : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row, not just around each function, so each
    // row starts with an empty list of opened URLs.
    void init() { CUrlOpener::Register(&m_opener); }
    void cleanup()
    {
        CUrlOpener::Register(nullptr);
        m_opener.opened.clear();
    }
    void aClickOpensOnlyWebPages_data();
    void aClickOpensOnlyWebPages();
    void textColourFollowsModeAndHover_data();
    void textColourFollowsModeAndHover();
    void aHiddenLinkDrawsNothing();

private:
    CRecordingOpener m_opener;
};

// An empty "opened" column means the opener must not be called at all.
void tst_HyperLink::aClickOpensOnlyWebPages_data()
{
    QTest::addColumn<bool>("urlMode");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("commands");
    QTest::newRow("https page") << true << "https://example.org/download?v=2" << "https://example.org/download?v=2" << 0;
    QTest::newRow("http page") << true << "http://example.org/" << "http://example.org/" << 0;
    // QUrl turns the scheme to lower case, so an upper-case HTTPS target counts as a web page.
    QTest::newRow("upper-case scheme") << true << "HTTPS://example.org/" << "https://example.org/" << 0;
    QTest::newRow("empty target") << true << "" << "" << 0;
    QTest::newRow("local file") << true << "file:///etc/passwd" << "" << 0;
    QTest::newRow("bare path") << true << "/usr/bin/xterm" << "" << 0;
    QTest::newRow("script") << true << "javascript:alert(1)" << "" << 0;
    QTest::newRow("other scheme") << true << "ftp://example.org/x.exe" << "" << 0;
    // The right scheme is not enough: a URL without a host is refused too.
    QTest::newRow("no host") << true << "https:///path" << "" << 0;
    QTest::newRow("command mode") << false << "https://example.org/" << "" << 1;
}

void tst_HyperLink::aClickOpensOnlyWebPages()
{
    QFETCH(bool, urlMode);
    QFETCH(QString, url);
    QFETCH(QString, opened);
    QFETCH(int, commands);

    CCvHyperLink link(QStringLiteral("www.example.org"));
    link.resize(150, 20);
    link.m_bUrlMode = urlMode;
    link.m_strUrl = url;
    // An arbitrary number that must come back as the signal's argument.
    link.m_nCommandId = 33;
    QSignalSpy spy(&link, &CCvHyperLink::LinkCommand);
    QTest::mouseClick(&link, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));

    QCOMPARE(m_opener.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(m_opener.opened.at(0), QUrl(opened));
    QCOMPARE(spy.count(), commands);
    if (commands)
        QCOMPARE(spy.at(0).at(0).toInt(), 33);
    QVERIFY(!link.m_bHover);
}

void tst_HyperLink::textColourFollowsModeAndHover_data()
{
    QTest::addColumn<bool>("urlMode");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("command link") << false << false << QColor(0, 110, 255);
    QTest::newRow("web link") << true << false << QColor(0, 128, 0);
    QTest::newRow("hovered command link") << false << true << QColor(17, 136, 255);
    QTest::newRow("hovered web link") << true << true << QColor(17, 136, 255);
}

void tst_HyperLink::textColourFollowsModeAndHover()
{
    QFETCH(bool, urlMode);
    QFETCH(bool, hover);
    QFETCH(QColor, colour);

    CCvHyperLink link(QStringLiteral("Visit the web site"));
    QFont font = link.font();
    font.setPixelSize(16);
    // Without smoothing the glyph pixels have exactly the text colour, so they can be counted by
    // equality.
    font.setStyleStrategy(QFont::NoAntialias);
    link.setFont(font);
    link.resize(200, 24);
    link.m_bUrlMode = urlMode;
    // The web link's expected green is the one set here, while the command link's blue comes from
    // the control itself.
    link.m_crUrlColor = RGB(0, 128, 0);
    link.m_bHover = hover;
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);

    const QImage image = RenderOver(link, Qt::white);
    QVERIFY(PixelsOf(image, image.rect(), colour) > 20);
    // The hover colour lasts one paint.
    QVERIFY(!link.m_bHover);
}

void tst_HyperLink::aHiddenLinkDrawsNothing()
{
    QWidget host;
    auto* pLink = new CCvHyperLink(QStringLiteral("Visit the web site"), &host);
    pLink->resize(200, 24);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(pLink->m_bVisible);
    pLink->hide();
    QVERIFY(!pLink->m_bVisible);
    const QImage image = RenderOver(*pLink, Qt::white);
    // Every pixel is still the white background, so the hidden link painted nothing.
    QCOMPARE(PixelsOf(image, image.rect(), Qt::white), image.width() * image.height());
}

QTEST_MAIN(tst_HyperLink)
#include "tst_HyperLink.moc"
