// Dialogs stay on their screen (800 x 800 here) whatever they hold: a dialog
// whose content cannot be made that small scrolls it, but keeps its row of
// buttons in view below; drop-down boxes give up width before the content
// scrolls sideways.
#include "controls/CChoiceWidth.h"
#include "controls/CScreenFit.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A dialog of some content of the given least size above a row with a
// legend and a Close button, as the program's dialogs are built.
struct CDialogFixture
{
    QDialog dialog;
    QWidget* pContent = new QWidget(&dialog);
    QComboBox* pBox = new QComboBox(&dialog);
    QPushButton* pClose = new QPushButton(QStringLiteral("Close"), &dialog);

    explicit CDialogFixture(const QSize& least)
    {
        dialog.setWindowTitle(QStringLiteral("Transactions"));
        pContent->setMinimumSize(least);
        pBox->setMinimumContentsLength(18);
        pBox->addItem(QStringLiteral("Rent"));
        auto* pRow = new QHBoxLayout;
        pRow->addWidget(new QLabel(QStringLiteral("* - required"), &dialog));
        pRow->addStretch(1);
        pRow->addWidget(pClose);
        auto* pLayout = new QVBoxLayout(&dialog);
        pLayout->addWidget(pContent, 1);
        pLayout->addWidget(pBox);
        pLayout->addLayout(pRow);
        QObject::connect(pClose, &QPushButton::clicked, &dialog, &QDialog::reject);
        CChoiceWidth::FitToScreen(&dialog, {pBox});
    }
    QScrollArea* Area() const { return dialog.findChild<QScrollArea*>(); }
};

QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class tst_ScreenFit : public QObject
{
    Q_OBJECT

private slots:
    // Content taller or wider than the screen scrolls; the Close button
    // stays whole in view below it, never one scroll away.
    void theButtonRowStaysInViewWhenTheContentScrolls_data()
    {
        QTest::addColumn<QSize>("least");
        QTest::newRow("taller than the screen") << QSize(300, 1500);
        QTest::newRow("wider than the screen") << QSize(1500, 200);
        QTest::newRow("both") << QSize(1500, 1500);
    }
    void theButtonRowStaysInViewWhenTheContentScrolls()
    {
        QFETCH(QSize, least);
        CDialogFixture f(least);
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        QVERIFY(Available().contains(f.dialog.frameGeometry()));
        QVERIFY(f.Area());
        QVERIFY(f.pClose->isVisible());
        const QRect place(f.pClose->mapToGlobal(QPoint()), f.pClose->size());
        QVERIFY2(Available().contains(place), qPrintable(QStringLiteral("%1,%2").arg(place.x()).arg(place.y())));
        // Nothing of the dialog lies over it or clips it: a person sees it
        // whole and can click it.
        QCOMPARE(f.pClose->visibleRegion().boundingRect(), f.pClose->rect());
        QTest::mouseClick(f.pClose, Qt::LeftButton);
        QVERIFY(!f.dialog.isVisible());
    }

    // A box refilled with an entry far wider than the screen while the
    // dialog's content already scrolls (it is taller than the screen)
    // gives up width: the content does not scroll sideways, and the entry
    // shows whole in the box's tooltip.
    void aBoxGivesWayInADialogWhoseContentScrolls()
    {
        CDialogFixture f(QSize(300, 1500));
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        QVERIFY(f.Area());
        const QString wide = QStringLiteral("Household : ") + QString(120, QLatin1Char('W'));
        f.pBox->addItem(wide);
        f.pBox->setCurrentIndex(1);
        CChoiceWidth::FitToScreen(&f.dialog, {f.pBox});
        QApplication::processEvents();
        QVERIFY(Available().contains(f.dialog.frameGeometry()));
        QVERIFY2(CScreenFit::ContentLayout(&f.dialog)->totalMinimumSize().width() <= CScreenFit::ContentRoom(&f.dialog),
                 qPrintable(QString::number(CScreenFit::ContentLayout(&f.dialog)->totalMinimumSize().width())));
        QTRY_COMPARE(f.Area()->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(f.pBox->toolTip(), wide);
    }

    // A modal dialog minimised by the window manager (some offer it
    // whatever the dialog asks) comes back at once: the program waits for
    // it, and without a task bar nothing else would bring it back. A
    // dialog that is not modal stays minimised.
    void aMinimisedModalDialogComesBack_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal") << true;
        QTest::newRow("not modal") << false;
    }
    void aMinimisedModalDialogComesBack()
    {
        QFETCH(bool, modal);
        CDialogFixture f(QSize(300, 200));
        f.dialog.setModal(modal);
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        f.dialog.setWindowState(f.dialog.windowState() | Qt::WindowMinimized);
        QVERIFY(f.dialog.isMinimized());
        QTest::qWait(50);
        QCOMPARE(f.dialog.isMinimized(), !modal);
        QVERIFY(f.dialog.isVisible());
    }

    // A dialog that fits once its box gives way does not scroll at all.
    void aDialogThatFitsWithNarrowerBoxesDoesNotScroll()
    {
        CDialogFixture f(QSize(300, 200));
        f.pBox->addItem(QStringLiteral("Household : ") + QString(120, QLatin1Char('W')));
        CChoiceWidth::FitToScreen(&f.dialog, {f.pBox});
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        QVERIFY(Available().contains(f.dialog.frameGeometry()));
        QVERIFY(!f.Area());
        QVERIFY(f.pBox->isVisible());
    }
};

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CScreenFit::Install();
    tst_ScreenFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ScreenFit.moc"
