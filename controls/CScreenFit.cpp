#include "controls/CScreenFit.h"

#include "controls/CChoiceWidth.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Room in a title bar beside the title: the window's icon and its close,
// maximise and minimise buttons with their spacing.
constexpr int kTitleBarRoom = 120;
const char kScrolledProperty[] = "ctContentScrolls";
const char kAreaName[] = "ctScreenFitArea";

QPointer<CScreenFit> s_pInstance;

// A window of its own with a frame: not a pop-up, tool tip or the like.
bool HasTitleBar(const QWidget* pWindow)
{
    const Qt::WindowType type = pWindow->windowType();
    return pWindow->isWindow() && (type == Qt::Dialog || type == Qt::Window) &&
           !(pWindow->windowFlags() & Qt::FramelessWindowHint);
}

QScreen* ScreenOf(const QWidget* pDialog)
{
    if (QScreen* pScreen = pDialog->screen())
        return pScreen;
    return QGuiApplication::primaryScreen();
}

// True when the layout item is a row of push buttons or a button box.
bool IsButtonRow(QLayoutItem* pItem)
{
    if (QWidget* pWidget = pItem->widget())
        return qobject_cast<QDialogButtonBox*>(pWidget) || qobject_cast<QPushButton*>(pWidget);
    QLayout* pRow = pItem->layout();
    if (!pRow)
        return false;
    for (int i = 0; i < pRow->count(); ++i)
        if (QWidget* pWidget = pRow->itemAt(i)->widget())
            if (qobject_cast<QDialogButtonBox*>(pWidget) || qobject_cast<QPushButton*>(pWidget))
                return true;
    return false;
}

// The dialog's layout and its widgets move into a scroll area that fills
// the dialog: a dialog whose content is taller or wider than the screen
// still shows every control one scroll away. Its row of buttons at the foot
// (Close, OK, Cancel) stays outside, below the area, so that it is always in
// view: a person never has to find the way out of a dialog by scrolling.
void PutContentInScrollArea(QWidget* pDialog)
{
    QLayout* pLayout = pDialog->layout();
    if (!pLayout || pDialog->property(kScrolledProperty).toBool())
        return;
    QLayoutItem* pButtons = nullptr;
    auto* pColumn = qobject_cast<QBoxLayout*>(pLayout);
    if (pColumn && pColumn->direction() == QBoxLayout::TopToBottom && pColumn->count() > 1 &&
        IsButtonRow(pColumn->itemAt(pColumn->count() - 1)))
        pButtons = pColumn->takeAt(pColumn->count() - 1);
    const QMargins margins = pLayout->contentsMargins();
    auto* pContent = new QWidget;
    // Takes the layout from the dialog, with the widgets it holds.
    pContent->setLayout(pLayout);
    auto* pArea = new QScrollArea(pDialog);
    pArea->setObjectName(QLatin1String(kAreaName));
    pArea->setFrameShape(QFrame::NoFrame);
    pArea->setWidgetResizable(true);
    pArea->setWidget(pContent);
    auto* pOuter = new QVBoxLayout(pDialog);
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->addWidget(pArea, 1);
    if (pButtons) {
        auto* pFoot = new QVBoxLayout;
        pFoot->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
        if (QLayout* pRow = pButtons->layout())
            pFoot->addLayout(pRow);
        else
            pFoot->addItem(pButtons);
        pOuter->addLayout(pFoot);
    }
    pDialog->setProperty(kScrolledProperty, true);
    pContent->show();
    pArea->show();
}

} // namespace

void CScreenFit::Install()
{
    if (s_pInstance || !qApp)
        return;
    s_pInstance = new CScreenFit(qApp);
    qApp->installEventFilter(s_pInstance);
}

bool CScreenFit::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The Show event reaches a dialog before it is put on the screen and
    // before it places itself over its parent.
    if (pEvent->type() == QEvent::Show && !pEvent->spontaneous()) {
        // A message box sizes itself to the screen as it is shown, wrapping
        // its text; before that its text stands on one line, which would
        // look wider than any screen and squeeze the box into a scroll area.
        auto* pDialog = qobject_cast<QDialog*>(pWatched);
        if (pDialog && HasTitleBar(pDialog) && !qobject_cast<QMessageBox*>(pDialog))
            Fit(pDialog);
    }
    // A dialog that grows while it shows (a longer entry in one of its
    // boxes) is held inside the screen as well.
    if (pEvent->type() == QEvent::Resize && !m_bFitting) {
        auto* pDialog = qobject_cast<QDialog*>(pWatched);
        if (pDialog && pDialog->isVisible() && HasTitleBar(pDialog) && !qobject_cast<QMessageBox*>(pDialog) &&
            !Inside(pDialog)) {
            m_bFitting = true;
            Fit(pDialog);
            m_bFitting = false;
        }
    }
    // A modal dialog that was minimised (a window manager may offer that
    // whatever the dialog asks) comes back at once: it blocks the rest of
    // the program, and without a task bar nothing would bring it back.
    if (pEvent->type() == QEvent::WindowStateChange) {
        auto* pDialog = qobject_cast<QDialog*>(pWatched);
        if (pDialog && pDialog->isModal() && pDialog->isMinimized()) {
            QPointer<QDialog> pShown(pDialog);
            QTimer::singleShot(0, pDialog, [pShown] {
                if (!pShown || !pShown->isVisible() || !pShown->isMinimized())
                    return;
                pShown->setWindowState(pShown->windowState() & ~Qt::WindowMinimized);
                pShown->show();
                pShown->raise();
                pShown->activateWindow();
            });
        }
    }
    return QObject::eventFilter(pWatched, pEvent);
}

bool CScreenFit::Inside(const QWidget* pDialog)
{
    QScreen* pScreen = ScreenOf(pDialog);
    if (!pScreen)
        return true;
    const QRect outer = pDialog->geometry().marginsAdded(FrameOf(pDialog));
    return pScreen->availableGeometry().contains(outer);
}

QMargins CScreenFit::FrameOf(const QWidget* pDialog)
{
    if (const QWindow* pWindow = pDialog->windowHandle()) {
        const QMargins own = pWindow->frameMargins();
        if (!own.isNull())
            return own;
    }
    // Before the window manager has framed the dialog its frame is not
    // known; the main window's is the same kind.
    for (const QWidget* pTop : QApplication::topLevelWidgets()) {
        if (pTop == pDialog || !pTop->isVisible() || !pTop->windowHandle())
            continue;
        const QMargins other = pTop->windowHandle()->frameMargins();
        if (!other.isNull())
            return other;
    }
    return QMargins();
}

QLayout* CScreenFit::ContentLayout(const QWidget* pDialog)
{
    if (!pDialog)
        return nullptr;
    if (pDialog->property(kScrolledProperty).toBool())
        if (auto* pArea = pDialog->findChild<QScrollArea*>(QLatin1String(kAreaName), Qt::FindDirectChildrenOnly))
            if (QWidget* pContent = pArea->widget())
                return pContent->layout();
    return pDialog->layout();
}

int CScreenFit::ContentRoom(const QWidget* pDialog)
{
    // Content that scrolls shares the width with its scroll bar.
    const int bar = pDialog && pDialog->property(kScrolledProperty).toBool()
                        ? pDialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                        : 0;
    return Room(pDialog).width() - bar;
}

int CScreenFit::TitleWidth(const QWidget* pWindow)
{
    QFont font = pWindow->font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(pWindow->windowTitle()) + kTitleBarRoom;
}

QSize CScreenFit::Room(const QWidget* pDialog)
{
    QScreen* pScreen = pDialog ? ScreenOf(pDialog) : nullptr;
    if (!pScreen)
        return QSize();
    const QRect available = pScreen->availableGeometry();
    const QMargins frame = FrameOf(pDialog);
    return QSize(available.width() - frame.left() - frame.right(), available.height() - frame.top() - frame.bottom());
}

void CScreenFit::Fit(QWidget* pDialog)
{
    QScreen* pScreen = pDialog ? ScreenOf(pDialog) : nullptr;
    if (!pScreen)
        return;
    const QRect available = pScreen->availableGeometry();
    const QMargins frame = FrameOf(pDialog);
    const QSize room = Room(pDialog);
    if (room.width() <= 0 || room.height() <= 0)
        return;

    // Drop-down boxes wider than they must be give way first: a dialog
    // that fits with narrower boxes needs no scrolling.
    CChoiceWidth::GiveWay(pDialog);
    if (QLayout* pLayout = pDialog->layout()) {
        pLayout->activate();
        const QSize least = pLayout->totalMinimumSize();
        if (least.width() > room.width() || least.height() > room.height())
            PutContentInScrollArea(pDialog);
    }
    // A minimum the dialog asks for beyond the room gives way to it.
    if (pDialog->minimumWidth() > room.width())
        pDialog->setMinimumWidth(room.width());
    if (pDialog->minimumHeight() > room.height())
        pDialog->setMinimumHeight(room.height());

    QSize size = pDialog->size();
    // A dialog whose content scrolls is as wide as its content asks, as far
    // as the room allows: it does not scroll sideways for want of width the
    // screen has, as its content grows.
    if (pDialog->property(kScrolledProperty).toBool())
        if (QLayout* pContent = ContentLayout(pDialog))
            size.setWidth(
                std::max(size.width(), pContent->totalMinimumSize().width() + room.width() - ContentRoom(pDialog)));
    if (HasTitleBar(pDialog) && !pDialog->windowTitle().isEmpty()) {
        const int titled = std::min({TitleWidth(pDialog), room.width(), pDialog->maximumWidth()});
        size.setWidth(std::max(size.width(), titled));
    }
    size = size.boundedTo(room).expandedTo(pDialog->minimumSize());
    if (size != pDialog->size())
        pDialog->resize(size);

    // A dialog placed by its caller, or one that grew while it shows, is
    // moved inside the area; one that is not places itself over its parent
    // within the area as it is shown.
    if (pDialog->testAttribute(Qt::WA_Moved) || pDialog->isVisible()) {
        const QSize outer = size.grownBy(frame);
        QPoint at = pDialog->pos();
        at.setX(std::max(available.left(), std::min(at.x(), available.left() + available.width() - outer.width())));
        at.setY(std::max(available.top(), std::min(at.y(), available.top() + available.height() - outer.height())));
        if (at != pDialog->pos())
            pDialog->move(at);
    }
}
