/*
 * Edits text colours, the font and two automatic checks straight in the working settings, with an
 * example beside each colour and the font. OnInitDialog fills the page from the settings. After
 * that each handler writes its setting first and then redraws the examples from it, so the
 * settings are the only state and Apply has nothing left to do. The colour and font dialogs are
 * reached through CDialogFactory.
 */
#include "dialogs/project/CDlgOptGeneral.h"

#include "controls/CCvStatic.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/ProjectDlgParts.h"
#include "document/CDialogFactory.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace ProjectDlg;

namespace {
constexpr int kTransferText = 61;
constexpr int kExampleText = 126;
// Shown once negated and once as it is, so that both amount colours appear on the same digits.
constexpr double kExampleAmount = 123456789.0;
} // namespace

CDlgOptGeneral::CDlgOptGeneral(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : COptionsPage(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    auto* pGrid = new QGridLayout;
    // The arrays run in parallel: index i is the grid row, and its label, button and example must
    // stand at the same place in each. The fourth row is the font, which has no entry in examples
    // and is finished after the loop.
    const int labels[4] = {kDefaultLabel, kNegativeLabel, kPositiveLabel, kFontLabel};
    const int buttons[4] = {kDefaultColor, kNegativeColor, kPositiveColor, kFontButton};
    const int examples[3] = {kDefaultExample, kNegativeExample, kPositiveExample};
    for (int i = 0; i < 4; ++i) {
        pGrid->addWidget(Labelled<QLabel>(this, kDialogId, labels[i]), i, 0);
        auto* pButton = Labelled<QPushButton>(this, kDialogId, buttons[i]);
        pButton->setAutoDefault(false);
        pGrid->addWidget(pButton, i, 2, Qt::AlignTop);
        if (i < 3) {
            m_pExamples[i] = Named(new CCvStatic(this), examples[i]);
            m_pExamples[i]->m_crBack = RGB(255, 255, 255);
            m_pExamples[i]->SetTextVAlign(1);
            pGrid->addWidget(m_pExamples[i], i, 1);
            // The button's id is captured by value, because i and the array are gone by the time
            // of the click.
            connect(pButton, &QPushButton::clicked, this, [this, id = buttons[i]] { OnColor(id); });
        } else {
            connect(pButton, &QPushButton::clicked, this, &CDlgOptGeneral::OnFont);
        }
    }
    m_pFontExample = Named(new CCvStatic(this), kFontExample);
    m_pFontExample->SetTextVAlign(1);
    pGrid->addWidget(m_pFontExample, 3, 1);
    pGrid->setColumnStretch(1, 1);
    m_pAutoTransactions = Labelled<QCheckBox>(this, kDialogId, kAutoCheckTransactions);
    m_pAutoBudget = Labelled<QCheckBox>(this, kDialogId, kAutoCheckBudget);
    // Connected to clicked rather than toggled, so LoadChecks can set the boxes without writing to
    // the settings.
    connect(m_pAutoTransactions, &QCheckBox::clicked, this,
            [this](bool on) { m_pSettings->autoCheckTransactions = on ? 1 : 0; });
    connect(m_pAutoBudget, &QCheckBox::clicked, this, [this](bool on) { m_pSettings->autoCheckBudget = on ? 1 : 0; });
    auto* pDefaults = Labelled<QPushButton>(this, kDialogId, kRestoreDefaults);
    pDefaults->setAutoDefault(false);
    connect(pDefaults, &QPushButton::clicked, this, &CDlgOptGeneral::OnRestoreDefaults);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTitle);
    pLayout->addLayout(pGrid);
    pLayout->addWidget(m_pAutoTransactions);
    pLayout->addWidget(m_pAutoBudget);
    pLayout->addStretch(1);
    pLayout->addWidget(pDefaults, 0, Qt::AlignRight);
}

// A negative lfHeight is the character height in pixels, hence the minus sign. At 96 dpi a height
// of -16 gives 16 * 72 / 96 = 12 points, and -13 gives 9.75, rounded to 10.
int CDlgOptGeneral::FontPoints(const LOGFONTW& font) const
{
    // Falls back to 96 when the widget reports no resolution, which also keeps the division below
    // from dividing by zero.
    const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // Rounded as a multiply-then-divide of whole numbers rounds.
    return int(std::lround(double(-font.lfHeight) * 72.0 / double(dpi)));
}

QString CDlgOptGeneral::FontExampleText(const LOGFONTW& font) const
{
    return QStringLiteral("%1, %2\r\n%3")
        .arg(FaceName(font))
        .arg(FontPoints(font))
        .arg(QStringLiteral("Example defalt font 0123456789"));
}

void CDlgOptGeneral::OnInitDialog()
{
    // The same lead-in goes before all three colour examples; the default colour is shown on a
    // word and the other two on amounts.
    const QString example = QStringLiteral("   ") + m_pLanguage->GetText(kExampleText) + QStringLiteral(": ");
    // The amounts follow the program's number format, not the copy's.
    m_pExamples[0]->setText(example + m_pLanguage->GetText(kTransferText));
    m_pExamples[1]->setText(example + m_pUtilFuncs->FormatAmount(-kExampleAmount, -1));
    m_pExamples[2]->setText(example + m_pUtilFuncs->FormatAmount(kExampleAmount, -1));
    RefreshColorExamples();
    m_pFontExample->SetTextFont(&m_pSettings->font);
    m_pFontExample->setText(FontExampleText(m_pSettings->font));
    LoadChecks();
}

// Takes both colour and font from the settings, so it serves after a change of either. The order
// of colours must match m_pExamples: default, negative, positive.
void CDlgOptGeneral::RefreshColorExamples()
{
    const COLORREF colours[3] = {m_pSettings->defaultTextColor, m_pSettings->negativeTextColor,
                                 m_pSettings->positiveTextColor};
    for (int i = 0; i < 3; ++i) {
        m_pExamples[i]->SetTextFont(&m_pSettings->font);
        m_pExamples[i]->m_crText = colours[i];
        // m_crText is a plain member, and setting it does not repaint by itself.
        m_pExamples[i]->update();
    }
}

void CDlgOptGeneral::LoadChecks()
{
    m_pAutoTransactions->setChecked(m_pSettings->autoCheckTransactions != 0);
    m_pAutoBudget->setChecked(m_pSettings->autoCheckBudget != 0);
}

void CDlgOptGeneral::OnColor(int nButton)
{
    CColorDialogRequest request;
    // An id that is neither the default nor the negative button counts as the positive one, here
    // and in the store below.
    request.crInitial = nButton == kDefaultColor    ? m_pSettings->defaultTextColor
                        : nButton == kNegativeColor ? m_pSettings->negativeTextColor
                                                    : m_pSettings->positiveTextColor;
    const CColorDialogResult result = CDialogFactory::Current().RunColorDialog(request);
    if (result.nModalResult == IDOK) {
        const COLORREF c = result.crChosen;
        if (nButton == kDefaultColor)
            m_pSettings->SetDefaultTextColor(GetRValue(c), GetGValue(c), GetBValue(c));
        else if (nButton == kNegativeColor)
            m_pSettings->SetNegativeTextColor(GetRValue(c), GetGValue(c), GetBValue(c));
        else
            m_pSettings->SetPositiveTextColor(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    // Runs after a cancel as well, where it only repaints the unchanged colours.
    RefreshColorExamples();
}

void CDlgOptGeneral::OnFont()
{
    CFontDialogRequest request;
    request.font = m_pSettings->font;
    const CFontDialogResult result = CDialogFactory::Current().RunFontDialog(request);
    // A cancel leaves settings and example untouched.
    if (result.nModalResult != IDOK)
        return;
    // Stored first, because the example is given the address of the settings' font and not of the
    // local result, which ends with this method.
    m_pSettings->font = result.font;
    m_pFontExample->setText(FontExampleText(result.font));
    m_pFontExample->SetTextFont(&m_pSettings->font);
    // Another face or size can change the room the text needs, so the layout is told to ask for
    // the size again before the repaint.
    m_pFontExample->updateGeometry();
    m_pFontExample->update();
}

void CDlgOptGeneral::OnRestoreDefaults()
{
    // The settings are reset before the controls read them. LoadChecks moves the boxes without
    // triggering their click handlers, so nothing is written back.
    m_pSettings->SetGeneralDefaults();
    m_pFontExample->SetTextFont(&m_pSettings->font);
    m_pFontExample->update();
    RefreshColorExamples();
    LoadChecks();
}
