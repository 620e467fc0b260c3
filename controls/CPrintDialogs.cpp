/*
 * Runs the printing dialogs on a QPrinter the caller passes in, and keeps the one printer shared
 * by the whole run. Callers reach the dialogs through Get, which hands out the object installed
 * with Set, or else a default one. Each dialog lives on the stack and blocks until closed, so the
 * user's choice is known when the call returns.
 */
#include "controls/CPrintDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Not owned: whoever sets it keeps it alive until it is replaced or cleared with null.
CPrintDialogs* s_pDialogs = nullptr;

// Qt's page-setup dialog refuses the PDF printer used where no print system
// runs, so page size and orientation are asked for here.
class CPageSetupDialog : public QDialog
{
public:
    CPageSetupDialog(QPrinter& printer, QWidget* pParent) : QDialog(pParent), m_printer(printer)
    {
        setWindowTitle(tr("Page Setup"));
        m_pSize = new QComboBox(this);
        // The id is kept as item data, so Apply gets the size back without parsing its name.
        for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter, QPageSize::Legal, QPageSize::A3,
                                         QPageSize::A5, QPageSize::B5, QPageSize::Executive})
            m_pSize->addItem(QPageSize::name(id), int(id));
        // A size outside the list makes findData give -1, which max turns into 0, so A4 is
        // preselected.
        m_pSize->setCurrentIndex(std::max(0, m_pSize->findData(int(printer.pageLayout().pageSize().id()))));
        // Both buttons share a parent, so Qt keeps them exclusive and checking one is enough.
        m_pPortrait = new QRadioButton(tr("Portrait"), this);
        m_pLandscape = new QRadioButton(tr("Landscape"), this);
        (printer.pageLayout().orientation() == QPageLayout::Landscape ? m_pLandscape : m_pPortrait)->setChecked(true);
        auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* pOrientation = new QVBoxLayout;
        pOrientation->addWidget(m_pPortrait);
        pOrientation->addWidget(m_pLandscape);
        auto* pForm = new QFormLayout;
        pForm->addRow(tr("Size:"), m_pSize);
        pForm->addRow(tr("Orientation:"), pOrientation);
        auto* pLayout = new QVBoxLayout(this);
        pLayout->addLayout(pForm);
        pLayout->addWidget(pButtons);
    }

    // Called only after the dialog was accepted, so Cancel leaves the printer's page layout as it
    // was.
    void Apply()
    {
        m_printer.setPageSize(QPageSize(QPageSize::PageSizeId(m_pSize->currentData().toInt())));
        m_printer.setPageOrientation(m_pLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    }

private:
    QPrinter& m_printer;
    QComboBox* m_pSize;
    QRadioButton* m_pPortrait;
    QRadioButton* m_pLandscape;
};

} // namespace

QPrinter& ProgramPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

CPrintDialogs::~CPrintDialogs() = default;

bool CPrintDialogs::AskPrint(QPrinter& printer, QWidget* pParent)
{
    QPrintDialog dialog(&printer, pParent);
    // The grid prints on one page: there is nothing to choose among.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

void CPrintDialogs::RunPreview(QPrinter& printer, QWidget* pParent, const std::function<void(QPrinter*)>& paint)
{
    QPrintPreviewDialog dialog(&printer, pParent);
    // The preview may ask for its pages several times, such as after a change of orientation.
    // Holding paint by reference is enough, because exec returns before paint goes out of scope.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter* p) { paint(p); });
    dialog.exec();
}

bool CPrintDialogs::RunPageSetup(QPrinter& printer, QWidget* pParent)
{
    CPageSetupDialog dialog(printer, pParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Apply();
    return true;
}

bool CPrintDialogs::ChoosePrinter(QPrinter& printer, const QString& printerName)
{
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    // The name is read back: a printer that did not take it counts as a failure, while an empty
    // name needs only a valid printer.
    return printer.isValid() && (printerName.isEmpty() || printer.printerName() == printerName);
}

CPrintDialogs& CPrintDialogs::Get()
{
    static CPrintDialogs program;
    return s_pDialogs ? *s_pDialogs : program;
}

void CPrintDialogs::Set(CPrintDialogs* pDialogs)
{
    s_pDialogs = pDialogs;
}
