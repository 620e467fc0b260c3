#include "controls/CChoiceWidth.h"

#include "controls/CScreenFit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <vector>

namespace {

// The widest width a box was given, kept on the box.
const char kHeldProperty[] = "ctHeldChoiceWidth";
// The least width a box may be narrowed to, kept on the box.
const char kLeastProperty[] = "ctLeastChoiceWidth";
// Room beside an entry's text in the drop-down list: the item's margins (the
// list's frame and scroll bar come on top).
constexpr int kItemPadding = 12;

int WidestText(const QComboBox& box)
{
    const QFontMetrics metrics(box.font());
    int widest = 0;
    for (int i = 0; i < box.count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box.itemText(i)));
    return widest;
}

QRect FieldRect(const QComboBox& box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    return box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
}

// A screen too narrow for the dialog takes a box down to this many
// characters; its entries then show whole in its list and tooltip.
constexpr int kLeastChars = 8;

// The box's width for a number of characters.
int WidthForChars(QComboBox* pBox, int chars)
{
    pBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const int kept = pBox->minimumContentsLength();
    pBox->setMinimumContentsLength(chars);
    const int width = pBox->minimumSizeHint().width();
    pBox->setMinimumContentsLength(kept);
    return width;
}

} // namespace

CChoiceWidth::CChoiceWidth(QComboBox* pBox) : QObject(pBox), m_pBox(pBox)
{
    pBox->installEventFilter(this);
    connect(pBox, &QComboBox::currentIndexChanged, this, &CChoiceWidth::Update);
    if (QAbstractItemModel* pModel = pBox->model()) {
        connect(pModel, &QAbstractItemModel::rowsInserted, this, &CChoiceWidth::Update);
        connect(pModel, &QAbstractItemModel::rowsRemoved, this, &CChoiceWidth::Update);
        connect(pModel, &QAbstractItemModel::modelReset, this, &CChoiceWidth::Update);
        connect(pModel, &QAbstractItemModel::dataChanged, this, &CChoiceWidth::Update);
    }
}

void CChoiceWidth::ShowCutEntries(QComboBox* pBox)
{
    if (!pBox)
        return;
    CChoiceWidth* pWatch = nullptr;
    for (QObject* pChild : pBox->children())
        if (auto* pOne = dynamic_cast<CChoiceWidth*>(pChild))
            pWatch = pOne;
    if (!pWatch)
        pWatch = new CChoiceWidth(pBox);
    pWatch->Update();
}

bool CChoiceWidth::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pBox && (pEvent->type() == QEvent::Resize || pEvent->type() == QEvent::FontChange))
        Update();
    return QObject::eventFilter(pWatched, pEvent);
}

void CChoiceWidth::Update()
{
    // The list opens at least as wide as its widest entry.
    QAbstractItemView* pView = m_pBox->view();
    pView->setMinimumWidth(WidestText(*m_pBox) + kItemPadding + 2 * pView->frameWidth() +
                           pView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pView));
    const QString text = m_pBox->currentText();
    const QString tip = Cuts(*m_pBox, text) ? text : QString();
    if (m_pBox->toolTip() != tip)
        m_pBox->setToolTip(tip);
}

int CChoiceWidth::WidestEntryWidth(const QComboBox& box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    const QSize text(WidestText(box), box.fontMetrics().height());
    return box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &box).width();
}

bool CChoiceWidth::Cuts(const QComboBox& box, const QString& text)
{
    return box.fontMetrics().horizontalAdvance(text) > FieldRect(box).width();
}

void CChoiceWidth::FitToScreen(QWidget* pDialog, const QList<QComboBox*>& boxes)
{
    for (QComboBox* pBox : boxes) {
        if (!pBox)
            continue;
        pBox->setMinimumWidth(0);
        // The box's own least number of characters where there is room,
        // fewer where there is not.
        const int usual = WidthForChars(pBox, pBox->minimumContentsLength());
        const int held = pBox->property(kHeldProperty).toInt();
        const int width = std::max({usual, held, WidestEntryWidth(*pBox)});
        pBox->setProperty(kHeldProperty, width);
        pBox->setProperty(kLeastProperty, std::min(usual, WidthForChars(pBox, kLeastChars)));
        pBox->setMinimumWidth(width);
    }
    GiveWay(pDialog);
    for (QComboBox* pBox : boxes)
        ShowCutEntries(pBox);
    // A dialog on the screen takes the width its boxes now need, inside
    // the screen.
    if (pDialog && pDialog->window()->isVisible())
        CScreenFit::Fit(pDialog->window());
}

void CChoiceWidth::GiveWay(QWidget* pDialog)
{
    struct CBox
    {
        QComboBox* pBox;
        int nLeast;
        int nWidth;
    };
    QWidget* pWindow = pDialog ? pDialog->window() : nullptr;
    if (!pWindow)
        return;
    std::vector<CBox> sized;
    for (QComboBox* pBox : pWindow->findChildren<QComboBox*>()) {
        const QVariant least = pBox->property(kLeastProperty);
        if (least.isValid())
            sized.push_back({pBox, least.toInt(), pBox->minimumWidth()});
    }
    // The content's own layout: a dialog whose content scrolls measures
    // what it holds, not the scroll area.
    QLayout* pLayout = CScreenFit::ContentLayout(pWindow);
    const int room = CScreenFit::ContentRoom(pWindow);
    // Each pass narrows the box with the most width to spare; boxes in one
    // column of a grid give way in turn.
    for (size_t pass = 0; pLayout && room > 0 && pass < 2 * sized.size(); ++pass) {
        pLayout->invalidate();
        const int excess = pLayout->totalMinimumSize().width() - room;
        if (excess <= 0)
            break;
        auto widest = std::max_element(sized.begin(), sized.end(), [](const CBox& a, const CBox& b) {
            return a.nWidth - a.nLeast < b.nWidth - b.nLeast;
        });
        if (widest == sized.end() || widest->nWidth <= widest->nLeast)
            break;
        widest->nWidth -= std::min(excess, widest->nWidth - widest->nLeast);
        widest->pBox->setMinimumWidth(widest->nWidth);
    }
}
