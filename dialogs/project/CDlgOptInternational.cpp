/*
 * Edits the language, number format and week settings of the working copy. The constructor fills
 * the lists, OnInitDialog selects the stored values, and Apply reads the controls back; the
 * default currency symbol box is the exception and writes on each click. A stored language or
 * first day that is not in its list leaves the box without a selection, and Apply then keeps the
 * stored value.
 */
#include "dialogs/project/CDlgOptInternational.h"

#include "controls/CCvStatic.h"
#include "core/CLanguageResources.h"
#include "core/CSettings.h"
#include "dialogs/project/ProjectDlgParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ProjectDlg;

namespace {
// The first of seven consecutive texts, Sunday to Saturday; the loops below add the day, 0 to 6.
constexpr int kSundayText = 24;
constexpr int kDecimalsMax = 6;
} // namespace

// The index links three things: the code here, the own name below and the dialog text
// kFirstLanguageName + index. A new language must take the same place in all of them.
const char* const CDlgOptInternational::kLanguageCodes[kLanguageCount] = {"en", "pt-br", "de", "es", "ru"};
// Each language as it names itself, in the order of the codes.
const char* const CDlgOptInternational::kLanguageOwnNames[kLanguageCount] = {"English", "Português do Brasil",
                                                                             "Deutsch", "Español", "Русский"};

// Builds the text of one entry. With English in use, index 2 gives "German (Deutsch)" if the
// dialog text reads "German", while index 0 gives its name alone. A language without a dialog text
// appears under its own name.
QString CDlgOptInternational::LanguageEntry(int index)
{
    const QString name = g_resources.GetDialogText(kDialogId, kFirstLanguageName + index);
    // The own names hold letters outside Latin-1, so they are read as UTF-8; the codes are plain
    // ASCII.
    const QString own = QString::fromUtf8(kLanguageOwnNames[index]);
    // A person who chose a language they cannot read still finds their own
    // by its own name; the language in use needs it only once.
    const std::shared_ptr<const CLanguageData> pCurrent = g_resources.GetData();
    const bool current = pCurrent && pCurrent->strCode == QLatin1String(kLanguageCodes[index]);
    if (name.isEmpty())
        return own;
    if (current || name == own)
        return name;
    return name + QStringLiteral(" (") + own + u')';
}

CDecimalsSpin::CDecimalsSpin(QWidget* pParent) : QSpinBox(pParent)
{
    setRange(0, kDecimalsMax);
    // One character is enough for the range of 0 to 6.
    lineEdit()->setMaxLength(1);
}

// Corrects a number out of range while it is typed instead of refusing it: 9 becomes 6 at once.
// Anything that is not a number is rejected.
QValidator::State CDecimalsSpin::validate(QString& input, int& pos) const
{
    // Intermediate lets the user empty the field before typing another digit; Invalid would block
    // the deletion.
    if (input.isEmpty())
        return QValidator::Intermediate;
    bool ok = false;
    const int value = input.toInt(&ok);
    if (!ok)
        return QValidator::Invalid;
    const int clamped = std::clamp(value, minimum(), maximum());
    if (clamped != value) {
        input = QString::number(clamped);
        // The text was replaced, so the cursor is moved to its end to stay inside it.
        pos = int(input.size());
    }
    return QValidator::Acceptable;
}

CDlgOptInternational::CDlgOptInternational(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : COptionsPage(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    m_pLanguageBox = Named(new QComboBox(this), kLanguage);
    // The names sorted as the box shows them, each with its code.
    QList<QPair<QString, QString>> names;
    for (int i = 0; i < kLanguageCount; ++i)
        names.append({LanguageEntry(i), QString::fromLatin1(kLanguageCodes[i])});
    // After sorting, a position in the box no longer equals an index into kLanguageCodes. The code
    // therefore travels as item data, and OnInitDialog and Apply go by it.
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    for (const auto& [name, code] : names)
        m_pLanguageBox->addItem(name, code);
    m_pDecimals = Named(new CDecimalsSpin(this), kDecimalsSpin);
    m_pDecimals->Edit()->setObjectName(QString::number(kDecimals));
    m_pDecimals->setMaximumWidth(60);
    m_pUseThousand = Labelled<QCheckBox>(this, kDialogId, kUseThousand);
    m_pShowDefaultSymbol = Labelled<QCheckBox>(this, kDialogId, kShowDefaultSymbol);
    m_pShowSymbolOnTotals = Labelled<QCheckBox>(this, kDialogId, kShowSymbolOnTotals);
    m_pFirstDay = Named(new QComboBox(this), kFirstDay);
    for (int day = 0; day < 7; ++day)
        m_pFirstDay->addItem(m_pLanguage->GetText(kSundayText + day));

    auto* pForm = new QFormLayout;
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kLanguageLabel), m_pLanguageBox);
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kDecimalsLabel), m_pDecimals);
    auto* pWorkDays = Labelled<QGroupBox>(this, kDialogId, kWorkDaysGroup);
    auto* pDays = new QGridLayout(pWorkDays);
    for (int day = 0; day < 7; ++day) {
        m_pWorkDays[day] = Labelled<QCheckBox>(this, kDialogId, kSunday + day);
        // Four boxes to a row: days 0 to 3 fill the first row, and day 5 lands in row 1, column 1.
        pDays->addWidget(m_pWorkDays[day], day / 4, day % 4);
    }
    auto* pFirstDay = new QFormLayout;
    pFirstDay->addRow(Labelled<QLabel>(this, kDialogId, kFirstDayLabel), m_pFirstDay);
    auto* pDefaults = Labelled<QPushButton>(this, kDialogId, kRestoreDefaults);
    pDefaults->setAutoDefault(false);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTitle);
    pLayout->addLayout(pForm);
    pLayout->addWidget(m_pUseThousand);
    pLayout->addWidget(m_pShowDefaultSymbol);
    pLayout->addWidget(m_pShowSymbolOnTotals);
    pLayout->addLayout(pFirstDay);
    pLayout->addWidget(pWorkDays);
    pLayout->addStretch(1);
    pLayout->addWidget(pDefaults, 0, Qt::AlignRight);

    // clicked is not sent by setChecked, so OnInitDialog can load this box without writing to the
    // settings.
    connect(m_pShowDefaultSymbol, &QCheckBox::clicked, this,
            [this](bool on) { m_pSettings->showDefaultCurrencySymbol = on; });
    connect(pDefaults, &QPushButton::clicked, this, &CDlgOptInternational::OnRestoreDefaults);
}

void CDlgOptInternational::OnInitDialog()
{
    m_pUseThousand->setChecked(m_pSettings->useThousand);
    m_pShowSymbolOnTotals->setChecked(m_pSettings->showCurencyOnTotalAmounts);
    m_pShowDefaultSymbol->setChecked(m_pSettings->showDefaultCurrencySymbol);
    m_pDecimals->setValue(m_pSettings->decimals);
    // findData returns -1 for a code the list does not have, which clears the selection.
    m_pLanguageBox->setCurrentIndex(m_pLanguageBox->findData(m_pSettings->language));
    const int first = m_pSettings->startDayOfWeek;
    // The setting counts from 1 for Sunday and the box from 0, so 2 selects entry 1, Monday. A
    // value outside 1 to 7 selects nothing.
    m_pFirstDay->setCurrentIndex(first >= 1 && first <= 7 ? first - 1 : -1);
    // workDay1 belongs to Sunday, the first box; Apply uses the same order.
    const bool workDays[7] = {m_pSettings->workDay1, m_pSettings->workDay2, m_pSettings->workDay3,
                              m_pSettings->workDay4, m_pSettings->workDay5, m_pSettings->workDay6,
                              m_pSettings->workDay7};
    for (int day = 0; day < 7; ++day)
        m_pWorkDays[day]->setChecked(workDays[day]);
}

void CDlgOptInternational::Apply()
{
    // Without a selection currentData would be an empty value, and storing it would wipe the
    // language.
    if (m_pLanguageBox->currentIndex() >= 0)
        m_pSettings->language = m_pLanguageBox->currentData().toString();
    // Takes over text still being typed in the spin box, so that value() on the next line is up to
    // date.
    m_pDecimals->interpretText();
    m_pSettings->decimals = m_pDecimals->value();
    m_pSettings->useThousand = m_pUseThousand->isChecked();
    m_pSettings->showCurencyOnTotalAmounts = m_pShowSymbolOnTotals->isChecked();
    // The day is found by its text and stored counting from 1, so Saturday, the last entry,
    // becomes 7. If nothing matches, startDayOfWeek stays as it was.
    const QString firstDay = m_pFirstDay->currentText();
    for (int day = 0; day < 7; ++day)
        if (firstDay == m_pLanguage->GetText(kSundayText + day))
            m_pSettings->startDayOfWeek = day + 1;
    // Pointers, so that one loop can write the seven separate members.
    bool* workDays[7] = {&m_pSettings->workDay1, &m_pSettings->workDay2, &m_pSettings->workDay3,
                         &m_pSettings->workDay4, &m_pSettings->workDay5, &m_pSettings->workDay6,
                         &m_pSettings->workDay7};
    for (int day = 0; day < 7; ++day)
        *workDays[day] = m_pWorkDays[day]->isChecked();
}

void CDlgOptInternational::OnRestoreDefaults()
{
    // Reset first, then reload: OnInitDialog overwrites edits on this page that were not applied.
    m_pSettings->SetInternationalDefaults();
    OnInitDialog();
}
