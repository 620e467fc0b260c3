#include "dialogs/transactions/CCVPropertySheet.h"

#include "controls/CTypeAhead.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {
constexpr int kOkText = 179;
} // namespace

CCVPropertySheet::CCVPropertySheet(const QString& caption, QWidget* pParent, int nSelectPage)
    : QDialog(pParent), m_pTabs(new QTabWidget(this)), m_pOk(new QPushButton(g_language.GetText(kOkText), this)),
      m_pCancel(new QPushButton(g_resources.GetDialogText(kDialogId, IDCANCEL), this)), m_nSelectPage(nSelectPage)
{
    setWindowTitle(caption);
    m_pTabs->setObjectName(QString::number(kTabControlId));
    m_pOk->setObjectName(QString::number(IDOK));
    m_pCancel->setObjectName(QString::number(IDCANCEL));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &CCVPropertySheet::OnOk);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A page laid out for the first time when it is chosen has its places
    // only then.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this] {
        if (isVisible())
            OrderFields(false);
    });

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTabs, 1);
    pLayout->addLayout(pButtons);
    // The sheet is as large as its largest page needs and keeps that size.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);

    // Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and
    // Ctrl+Page Up back, whichever field has the focus: a drop-down box
    // would take the key for its search.
    const struct
    {
        QKeyCombination keys;
        int nStep;
    } pageKeys[] = {{Qt::CTRL | Qt::Key_Tab, 1},
                    {Qt::CTRL | Qt::Key_PageDown, 1},
                    {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
                    {Qt::CTRL | Qt::Key_PageUp, -1}};
    for (const auto& pageKey : pageKeys) {
        auto* pShortcut = new QShortcut(QKeySequence(pageKey.keys), this);
        pShortcut->setContext(Qt::WindowShortcut);
        const int step = pageKey.nStep;
        connect(pShortcut, &QShortcut::activated, this, [this, step] { StepPage(step); });
    }
    // What a person types right after the key that opened the sheet, while
    // it was built, goes into its first field.
    CTypeAhead::TakeKeysTypedBefore(this);
    // A modal sheet cannot be minimised: without a task bar to bring it
    // back, the program would wait for a window no one can see.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void CCVPropertySheet::StepPage(int nStep)
{
    const int count = m_pTabs->count();
    if (count < 2)
        return;
    m_pTabs->setCurrentIndex((m_pTabs->currentIndex() + nStep + count) % count);
    OrderFields(true);
}

void CCVPropertySheet::AddPage(QWidget* pPage, const QString& title)
{
    m_pTabs->addTab(pPage, title);
    if (m_pTabs->count() == m_nSelectPage + 1)
        m_pTabs->setCurrentIndex(m_nSelectPage);
}

void CCVPropertySheet::SetTitle(const QString& title)
{
    setWindowTitle(title);
}

void CCVPropertySheet::SetActivePage(int nPage)
{
    if (nPage >= 0 && nPage < m_pTabs->count())
        m_pTabs->setCurrentIndex(nPage);
}

int CCVPropertySheet::GetActiveIndex() const
{
    return m_pTabs->currentIndex();
}

void CCVPropertySheet::OnOk()
{
    if (!m_okHandler || m_okHandler())
        accept();
}

QList<QWidget*> CCVPropertySheet::FieldsInReadingOrder(QWidget* pPage)
{
    QList<QWidget*> fields;
    if (!pPage)
        return fields;
    if (pPage->layout())
        pPage->layout()->activate();
    const auto takesTab = [pPage](QWidget* pWidget) {
        return pWidget->isVisibleTo(pPage) && (pWidget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    };
    for (QWidget* pWidget : pPage->findChildren<QWidget*>()) {
        if (!takesTab(pWidget))
            continue;
        // The parts of a field (the edit of a combo box, of a time box)
        // go with it.
        bool part = false;
        for (QWidget* pAbove = pWidget->parentWidget(); pAbove && pAbove != pPage; pAbove = pAbove->parentWidget())
            part = part || takesTab(pAbove);
        if (!part)
            fields << pWidget;
    }
    const auto place = [pPage](QWidget* pWidget) { return QRect(pWidget->mapTo(pPage, QPoint()), pWidget->size()); };
    std::stable_sort(fields.begin(), fields.end(),
                     [&](QWidget* a, QWidget* b) { return place(a).center().y() < place(b).center().y(); });
    // A field whose middle lies within the first field of a row belongs to
    // that row: a label's line and a taller box beside it read as one.
    QList<QWidget*> ordered;
    for (qsizetype first = 0; first < fields.size();) {
        const QRect head = place(fields[first]);
        qsizetype end = first + 1;
        while (end < fields.size() && place(fields[end]).center().y() <= head.bottom())
            ++end;
        QList<QWidget*> row = fields.mid(first, end - first);
        std::stable_sort(row.begin(), row.end(), [&](QWidget* a, QWidget* b) { return place(a).x() < place(b).x(); });
        ordered << row;
        first = end;
    }
    return ordered;
}

void CCVPropertySheet::OrderFields(bool bFocusFirst)
{
    QList<QWidget*> chain = FieldsInReadingOrder(m_pTabs->currentWidget());
    QWidget* pFirst = nullptr;
    for (QWidget* pField : chain) {
        if (pField->isEnabled()) {
            pFirst = pField;
            break;
        }
    }
    chain << m_pOk << m_pCancel << m_pTabs->tabBar();
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    if (!bFocusFirst || !pFirst)
        return;
    pFirst->setFocus(Qt::TabFocusReason);
    if (auto* pCombo = qobject_cast<QComboBox*>(pFirst); pCombo && pCombo->lineEdit())
        pCombo->lineEdit()->selectAll();
    else if (auto* pEdit = qobject_cast<QLineEdit*>(pFirst))
        pEdit->selectAll();
}

void CCVPropertySheet::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (!pEvent->spontaneous())
        OrderFields(true);
}

int CCVPropertySheet::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
