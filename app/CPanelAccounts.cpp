#include "app/CPanelAccounts.h"

#include "app/CCalendarSkin.h"
#include "controls/CCvListCtrl.h"
#include "controls/CCvSplitter.h"
#include "controls/CCvMemDc.h"
#include "controls/CTextAdvance.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "document/CTovrinDoc.h"
#include "model/CDayBalances.h"
#include "model/CProject.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QTreeWidgetItem>

#include <algorithm>
#include <iterator>

namespace {
// Room beside a balance's text in its column.
constexpr int kAmountPadding = 14;
// Account names up to this many average characters show whole.
constexpr int kNameChars = 20;
// A balance the least width leaves room for.
constexpr double kReferenceBalance = -999.99;
} // namespace

CPanelAccounts::CPanelAccounts(QWidget* pParent) : QWidget(pParent), m_pList(new CCvListCtrl(this)), m_look(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pList->setObjectName(QString::number(kListId));
    m_pList->setHeaderHidden(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A list taller than its pane scrolls.
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setFrameShape(QFrame::NoFrame);
    QObject::connect(m_pList, &CCvListCtrl::ListCheckChanged, this, [this](int row) { OnListCheckChanged(row); });
    QObject::connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { OnDoubleClick(); });
}

CTovrinDoc* CPanelAccounts::GetDocument() const
{
    return static_cast<CTovrinDoc*>(GetDocumentBase());
}

void CPanelAccounts::OnInitialUpdate()
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    m_pFilter = &pDoc->m_accountFilter;
    m_pSettings = pDoc->m_pSettings;
    CViewBase::OnInitialUpdate();
    CreateFonts();

    m_pList->EnableCheckBoxes();
    m_pList->setColumnCount(0);
    m_pList->InsertColumn(0, QString(), 0, 60);
    m_pList->InsertColumn(1, QString(), 1, 80);
    m_pList->SetFiguresColumn(1);
    ClearFilter();
    RebuildFilter();
    // An empty list is not filled: its own notifications mean nothing yet.
    m_bFilled = false;
    m_pList->RemoveAllItems();
    PlaceList();

    ApplyChecks();
    FillList();
    CCvListCtrl::SelectRow(m_pList, 0);
    m_pList->m_bNoHighlight = true;
    SyncChecks();
    RequestIdealHeight();
}

int CPanelAccounts::DesiredHeight() const
{
    return m_pFilter ? IdealHeight(int(m_pFilter->size())) : 0;
}

void CPanelAccounts::RequestIdealHeight()
{
    // The main window's column gives the list what its other rows can
    // spare; what it cannot give, the list scrolls for.
    auto* pSplitter = qobject_cast<CCvSplitter*>(parentWidget());
    if (!pSplitter || !pSplitter->m_onPaneAsks || !m_pFilter)
        return;
    m_nAskedAccounts = int(m_pFilter->size());
    pSplitter->m_onPaneAsks(this, IdealHeight(m_nAskedAccounts));
}

void CPanelAccounts::OnUpdate(CViewBase*, long, void*)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !m_pFilter || !pDoc->m_updateViews.m_bPanelAccounts)
        return;
    CUpdateViews& flags = pDoc->m_updateViews;
    if (flags.m_nAccountsChanged == 1) {
        flags.m_nAccountsChanged = 0;
        RebuildFilter();
    }
    if (flags.m_nHint == CUpdateViews::HintDataChanged) {
        ClearFilter();
        RebuildFilter();
    }
    if (m_pFilter->empty() && !pDoc->m_accounts.empty()) {
        ClearFilter();
        RebuildFilter();
    }
    if (flags.m_nHint == CUpdateViews::HintOptionsChanged)
        CreateFonts();
    FillList();
    // An account added or deleted (the accounts dialog, an import, undo)
    // gets its row or gives it back, as at the start.
    if (int(m_pFilter->size()) != m_nAskedAccounts)
        RequestIdealHeight();
    // The list repaints the cells whose text or look changed by itself; the
    // pane's own paint is its title, and a paint of the whole pane would
    // paint every row of the list over it again.
    if (g_language.GetText(kTitleText) != m_paintedTitle || m_titleFont != m_paintedTitleFont)
        update();
}

void CPanelAccounts::CreateFonts()
{
    if (m_pSettings)
        m_titleFont = MakeSettingsFont(m_pSettings, 0, true);
}

void CPanelAccounts::ClearFilter()
{
    if (m_pFilter)
        m_pFilter->clear();
}

void CPanelAccounts::RebuildFilter()
{
    CTovrinDoc* pDoc = GetDocument();
    if (!m_pFilter || !pDoc)
        return;
    m_pFilter->clear();
    for (CAccount& account : pDoc->m_accounts)
        m_pFilter->emplace_back(&account, account.m_bShown);
}

bool CPanelAccounts::EveryEntryShown() const
{
    return std::all_of(m_pFilter->begin(), m_pFilter->end(),
                       [](const CAccountFilterEntry& entry) { return entry.m_bShown; });
}

void CPanelAccounts::FillList()
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !m_pFilter || !m_pSettings || pDoc->m_nYear == 1 || !pDoc->m_pProject)
        return;
    m_bFilled = false;
    CUtilFuncs& util = *pDoc->m_pUtilFuncs;
    const CProject& project = *pDoc->m_pProject;
    const QString baseSymbol = project.GetBaseCurrencySymbol();
    const int baseCode = project.GetBaseCurrencyCode();
    const int decimals = m_pSettings->decimals;
    const auto amountColour = [&](double value) { return m_pSettings->GetAmountColor(m_pSettings->RoundToDecimals(value)); };

    if (m_pList->GetItemCount() == 0) {
        m_pList->InsertItemEx(0, g_language.GetText(kAllAccountsText), -1, 0, 0, true);
        m_pList->AddSubItemText(0, 1, util.FormatCurrency(0.0, baseSymbol, decimals));
    }

    const CSimpleDate day(pDoc->m_nYear, pDoc->m_nMonth, pDoc->m_nDay);
    double total = 0.0;
    int row = 1;
    for (const CAccountFilterEntry& entry : *m_pFilter) {
        const CAccount* pAccount = entry.m_pAccount;
        if (!pAccount)
            continue;
        const double balance = pAccount->GetBalanceOn(day);
        if (pAccount->m_pCurrency)
            total += project.Convert(balance, pAccount->GetCurrencyCode(), baseCode, pDoc->m_nYear, pDoc->m_nMonth,
                                     pDoc->m_nDay);
        else
            total += balance;
        const QString symbol = pAccount->m_pCurrency ? pAccount->m_pCurrency->symbol : baseSymbol;
        const QString amount = util.FormatCurrency(balance, symbol, decimals);
        const QString name = QStringLiteral("  ") + pAccount->m_strName;
        if (row < m_pList->GetItemCount()) {
            UpdateCell(row, 0, name, 0, false);
            UpdateCell(row, 1, amount, amountColour(balance), false);
        } else {
            m_pList->InsertItemEx(row, name, -1, 0);
            m_pList->AddSubItemText(row, 1, amount, amountColour(balance));
        }
        m_pList->SetCheck(row, entry.m_bShown);
        ++row;
    }

    UpdateCell(0, 0, g_language.GetText(kAllAccountsText), 0, true);
    UpdateCell(0, 1, util.FormatCurrency(total, baseSymbol, decimals), amountColour(total), true);
    m_pList->SetCheck(0, EveryEntryShown());
    while (m_pList->GetItemCount() > row)
        m_pList->RemoveItem(m_pList->GetItemCount() - 1);
    PlaceList();
    m_bFilled = true;
}

void CPanelAccounts::UpdateCell(int row, int column, const QString& text, COLORREF colour, bool bold)
{
    const CCvListItemData* pCell = m_pList->GetRowData(row);
    if (pCell && column > 0)
        pCell = size_t(column) <= pCell->cells.size() ? &*std::next(pCell->cells.begin(), column - 1) : nullptr;
    const bool sameLook = pCell && pCell->crText == colour && pCell->bBold == bold && !pCell->bStrikeOut;
    if (sameLook && m_pList->GetItemText(row, column) == text)
        return;
    m_pList->UpdateItemText(row, column, text, colour, bold, false);
    // A new text repaints its cell by itself; a new colour or weight alone
    // does not. The weight of column 0 is the whole row's.
    if (!sameLook)
        if (QTreeWidgetItem* pItem = m_pList->topLevelItem(row))
            m_pList->viewport()->update(m_pList->visualItemRect(pItem));
}

void CPanelAccounts::OnListCheckChanged(int)
{
    if (m_bFilled)
        ApplyChecks();
}

void CPanelAccounts::ApplyChecks()
{
    CTovrinDoc* pDoc = GetDocument();
    if (!m_bFilled || !pDoc || !m_pFilter)
        return;
    const bool totalChecked = m_pList->GetCheck(0) == 1;
    if (m_nAllShown == 0 && totalChecked) {
        for (CAccountFilterEntry& entry : *m_pFilter)
            entry.m_bShown = true;
    } else if (m_nAllShown == 1 && !totalChecked) {
        for (CAccountFilterEntry& entry : *m_pFilter)
            entry.m_bShown = false;
    } else {
        // Rows are matched to accounts by name, so accounts of one name
        // follow each other.
        for (int row = 1; row < m_pList->GetItemCount(); ++row) {
            const QString name = m_pList->GetItemText(row, 0).mid(2);
            const bool checked = m_pList->GetCheck(row) == 1;
            for (CAccountFilterEntry& entry : *m_pFilter)
                if (entry.m_pAccount && entry.m_pAccount->m_strName == name)
                    entry.m_bShown = checked;
        }
    }
    m_nAllShown = EveryEntryShown() ? 1 : 0;
    FillList();
    pDoc->Recalculate();
    pDoc->RefreshViews();
}

void CPanelAccounts::SyncChecks()
{
    if (!m_pFilter)
        return;
    m_bFilled = false;
    int row = 1;
    for (const CAccountFilterEntry& entry : *m_pFilter)
        m_pList->SetCheck(row++, entry.m_bShown);
    m_pList->SetCheck(0, EveryEntryShown());
    m_bFilled = true;
}

void CPanelAccounts::OnDoubleClick()
{
    const int row = m_pList->GetSelectedRow();
    if (row <= 0)
        return;
    if (CTovrinDoc* pDoc = GetDocument())
        pDoc->ShowAccountsDialog(m_pList->GetItemText(row, 0).trimmed());
}

const std::vector<int>& CPanelAccounts::Measured(CMeasuredTexts& kept, int column,
                                                 const std::function<int(int)>& measure) const
{
    QStringList texts;
    const int rows = m_pList->GetItemCount();
    texts.reserve(rows);
    for (int row = 0; row < rows; ++row)
        texts << m_pList->GetItemText(row, column);
    if (texts == kept.texts && m_pList->font() == kept.font && kept.widths.size() == size_t(rows))
        return kept.widths;
    kept.texts = texts;
    kept.font = m_pList->font();
    kept.widths.clear();
    for (int row = 0; row < rows; ++row)
        kept.widths.push_back(measure(row));
    return kept.widths;
}

const std::vector<int>& CPanelAccounts::NameWidths() const
{
    return Measured(m_names, 0, [this](int row) { return m_pList->WidthToShowText(row, 0); });
}

int CPanelAccounts::AmountsWidth() const
{
    QFont bold = m_pList->font();
    bold.setBold(true);
    const std::vector<int>& widths = Measured(m_amounts, 1, [&](int row) {
        return CTextAdvance::Whole(bold, m_pList->GetItemText(row, 1)) + kAmountPadding;
    });
    return widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
}

int CPanelAccounts::NamesWidth() const
{
    // The total row's text, beside its check box, shows whole, and so does
    // every account name up to a length of kNameChars average characters;
    // a longer name is cut and shows whole in its tooltip.
    const int longest = m_pList->fontMetrics().averageCharWidth() * kNameChars;
    const std::vector<int>& widths = NameWidths();
    int names = 0;
    for (size_t row = 0; row < widths.size(); ++row)
        names = std::max(names, row == 0 ? widths[row] : std::min(widths[row], longest));
    return names;
}

int CPanelAccounts::FirstRowHeight() const
{
    CFirstRow row;
    if (const QTreeWidgetItem* pItem = m_pList->topLevelItem(0)) {
        for (int column = 0; column < m_pList->columnCount(); ++column) {
            // A line's height comes from the fonts its characters take, and
            // every digit comes from the font of the others: the total's
            // balance changes with every edit, the row's height does not.
            QString text = pItem->text(column);
            std::replace_if(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; }, u'0');
            row.texts << text;
            row.fonts << pItem->font(column);
            row.pictures << pItem->data(column, Qt::DecorationRole).isValid();
            row.checks << pItem->data(column, Qt::CheckStateRole).isValid();
            row.askedSizes << pItem->sizeHint(column);
        }
    }
    row.font = m_pList->font();
    row.iconSize = m_pList->iconSize();
    row.pStyle = m_pList->style();
    row.bImages = !m_pList->Images().empty();
    if (m_nFirstRowHeight < 0 || !(row == m_firstRow)) {
        m_nFirstRowHeight = m_pList->sizeHintForRow(0);
        m_firstRow = std::move(row);
    }
    return m_nFirstRowHeight;
}

int CPanelAccounts::ScrollBarWidth() const
{
    // A scroll bar shows when the rows are more than the list's height.
    const int rows = m_pList->GetItemCount();
    if (rows > 0 && rows * FirstRowHeight() > height() - CPaneLook::kTitleHeight)
        return m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return 0;
}

QSize CPanelAccounts::minimumSizeHint() const
{
    // The title, and the total row's text beside a balance of hundreds:
    // the language and the font decide, never the project's names or
    // figures, so that the column does not move on an edit nor keep a
    // width another project needed.
    const int title = CPaneLook::kTitleLeft + m_titleWidth.Of(m_titleFont, g_language.GetText(kTitleText));
    const int amount = ReferenceBalanceWidth();
    const std::vector<int>& names = NameWidths();
    const int total = names.empty() ? 0 : names.front();
    return QSize(std::max(title, total + amount + ScrollBarWidth()) + CPaneLook::kEdge, CPaneLook::kTitleHeight);
}

int CPanelAccounts::ReferenceBalanceWidth() const
{
    QFont bold = m_pList->font();
    bold.setBold(true);
    const int decimals = m_pSettings ? m_pSettings->decimals : 2;
    return m_referenceWidth.Of(bold, g_utilFuncs.FormatNumber(kReferenceBalance, decimals)) + kAmountPadding;
}

void CPanelAccounts::NoteNeededWidth()
{
    const int needed = minimumSizeHint().width();
    if (needed == m_nNeededWidth)
        return;
    m_nNeededWidth = needed;
    updateGeometry();
}

void CPanelAccounts::PlaceList()
{
    m_pList->setGeometry(0, CPaneLook::kTitleHeight + 1, width(), height() - CPaneLook::kTitleHeight);
    // The balances take no more than the widest of them needs. The names
    // keep what the total row's text ("All Accounts" in a longer language)
    // and every account name up to kNameChars average characters need,
    // while the balances keep a third of the pane; a balance wider than its
    // room is drawn smaller, whole, and a longer name shows in its tooltip.
    // The total row's text gives way only in a pane too narrow for it, and
    // the balances then keep a quarter of the pane.
    const int amounts = AmountsWidth();
    const std::vector<int>& names = NameWidths();
    const int total = names.empty() ? 0 : names.front();
    // A scroll bar takes its width from the names.
    const int listWidth = width() - ScrollBarWidth();
    const int least = std::max(std::min(width() / 3, listWidth - total), width() / 4);
    const int amountWidth = std::max(0, std::min(amounts, std::max(least, listWidth - NamesWidth())));
    m_pList->setColumnWidth(0, listWidth - amountWidth);
    m_pList->setColumnWidth(1, amountWidth);
    for (int row = 1; row < int(names.size()); ++row) {
        const bool cut = names[size_t(row)] > m_pList->columnWidth(0);
        m_pList->topLevelItem(row)->setToolTip(0, cut ? m_pList->GetItemText(row, 0).trimmed() : QString());
    }
    NoteNeededWidth();
}

void CPanelAccounts::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    PlaceList();
    update();
}

void CPanelAccounts::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(this);
    CCvMemDc dc(&painter, nullptr, CCvMemDc::StartUnder(palette().color(QPalette::Window)));
    Draw(dc.Painter());
    // Only a paint of the whole title strip shows its text.
    if (QRegion(0, 0, width(), CPaneLook::kTitleHeight + 1).subtracted(pEvent->region()).isEmpty()) {
        m_paintedTitle = g_language.GetText(kTitleText);
        m_paintedTitleFont = m_titleFont;
    }
}

void CPanelAccounts::Draw(QPainter& painter)
{
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_look.DrawTitle(painter, rect(), g_language.GetText(kTitleText), m_titleFont);
}
