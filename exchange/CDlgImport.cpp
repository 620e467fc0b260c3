#include "exchange/CDlgImport.h"

#include "core/Bounds.h"
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "document/CDialogFactory.h"
#include "exchange/CCsvReader.h"
#include "exchange/CImportTarget.h"
#include "exchange/CQifReader.h"
#include "exchange/ExchangeIds.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/DialogResults.h"

#include <QBackingStore>
#include <QCheckBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <exception>
#include <optional>
#include <thread>

using namespace ExchangeId;

namespace {

// Keeps a window from being painted while another thread changes the lists
// it shows, and still gives the window system the window's picture whenever
// a part of it is uncovered. Without a compositor the screen keeps whatever
// covered the window (the account question, a list that dropped down, the
// accounts dialog opened from the question) until the window paints that
// part again, and a window whose updates are off paints nothing: those
// remnants would stay on it until the import ends.
class CHeldWindow : public QObject
{
public:
    explicit CHeldWindow(QWidget* pWindow)
    {
        if (!pWindow || !pWindow->updatesEnabled())
            return;
        m_pWindow = pWindow;
        // What the window shows now, while the lists are still whole.
        m_picture = pWindow->grab();
        pWindow->setUpdatesEnabled(false);
        if (QWindow* pHandle = pWindow->windowHandle())
            pHandle->installEventFilter(this);
    }
    ~CHeldWindow() override
    {
        if (m_pWindow)
            m_pWindow->setUpdatesEnabled(true);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Expose && m_pWindow)
            GiveBackPicture();
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    void GiveBackPicture()
    {
        QBackingStore* pStore = m_pWindow->backingStore();
        QWindow* pHandle = m_pWindow->windowHandle();
        if (!pStore || !pHandle || !pHandle->isExposed() || !pStore->size().isValid())
            return;
        const QRect area(QPoint(), pStore->size());
        pStore->beginPaint(area);
        if (QPaintDevice* pDevice = pStore->paintDevice()) {
            QPainter painter(pDevice);
            painter.fillRect(area, m_pWindow->palette().window());
            painter.drawPixmap(0, 0, m_picture);
        }
        pStore->endPaint();
        pStore->flush(area, pHandle);
    }

    QPointer<QWidget> m_pWindow;
    QPixmap m_picture;
};

} // namespace

CDlgImport::CDlgImport(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CExchangeDialogBase(ImportDialog, pLanguage, pUtilFuncs, pParent)
{
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("progress"));
    m_pProgress->setRange(0, 1000);
    m_pProgress->setTextVisible(false);
    m_pProgress->hide();
    FinishLayout();
    m_nTransactions = m_nAccounts = m_nCategories = 1;
    connect(m_pOk, &QPushButton::clicked, this, &CDlgImport::OnImportOk);
    connect(m_pBrowse, &QToolButton::clicked, this, &CDlgImport::OnBrowse);
}

bool CDlgImport::OnInitDialog()
{
    m_pUtilFuncs->RegReadString(true, CRegistryStore::ProductKey(), QStringLiteral("1033"));
    m_strPath = m_pUtilFuncs->RegReadString(true, CRegistryStore::ProductKey(), QStringLiteral("1034"));
    SetPeriod(*m_pProject);
    ExchangePathAndRange(false);
    return true;
}

void CDlgImport::OnBrowse()
{
    ExchangePathAndRange(true);
    CFileDialogRequest request;
    request.strStartFolder = BrowseStartFolder();
    request.strDefaultExtension = QStringLiteral("qif");
    request.strFilter = QStringLiteral("Quicken ( *.qif );;Excel ( *.csv );;All Files ( *.* )");
    const CFileDialogResult result = CDialogFactory::Current().RunOpenFileDialog(request);
    if (result.nModalResult == IDOK && !result.strPath.isEmpty()) {
        m_strPath = result.strPath;
        RememberBrowsedFolder();
    }
    ExchangePathAndRange(false);
}

void CDlgImport::OnImportOk()
{
    if (m_bRunning)
        return;
    ExchangePathAndRange(true);
    const QString lower = m_strPath.toLower();
    if (lower.size() < 4)
        return;
    m_lastOutcome = Outcome::Imported;
    if (lower.endsWith(QLatin1String(".csv")))
        ReadCsv();
    else if (lower.endsWith(QLatin1String(".qif")))
        ReadQif();
    if (m_lastOutcome == Outcome::NotRead)
        return;
    if (m_lastOutcome == Outcome::RolledBack) {
        QDialog::reject();
        return;
    }
    // Paths keep their case here: another case names another file.
    const QString folder = m_strPath.left(m_strPath.lastIndexOf(u'/') + 1);
    m_pUtilFuncs->RegWriteString(true, CRegistryStore::ProductKey(), QStringLiteral("1034"), m_strPath);
    m_pUtilFuncs->RegWriteString(true, CRegistryStore::ProductKey(), QStringLiteral("1033"), folder);
    accept();
}

void CDlgImport::reject()
{
    if (m_bRunning) {
        m_cancel = true;
        return;
    }
    QDialog::reject();
}

CImportTarget CDlgImport::Target() const
{
    CImportTarget target;
    target.pManager = m_pManager;
    target.pProject = m_pProject;
    target.pAccounts = m_pAccounts;
    target.pCategories = m_pCategories;
    target.pMonths = m_pMonths;
    target.pSettings = m_pSettings;
    target.pCalculator = m_pCalculator;
    target.pUtilFuncs = m_pUtilFuncs;
    target.pLanguage = m_pLanguage;
    target.bTransactions = m_nTransactions != 0;
    target.bAccounts = m_nAccounts != 0;
    target.bCategories = m_nCategories != 0;
    target.bAllDates = m_nRangeChoice == 0;
    target.rangeStart = RangeStart();
    target.rangeEnd = RangeEnd();
    return target;
}

void CDlgImport::RunOffWindowThread(const std::function<void()>& work)
{
    m_bRunning = true;
    m_cancel = false;
    m_progress = 0;
    const QList<QWidget*> inputs = {m_pPathEdit,  m_pBrowse,      m_pTransactionsCheck, m_pAccountsCheck,
                                    m_pCategoriesCheck, m_pAllDates, m_pFromDate, m_pFromPicker,
                                    m_pToPicker, m_pOk};
    QList<bool> enabled;
    for (QWidget* pInput : inputs) {
        enabled << pInput->isEnabled();
        pInput->setEnabled(false);
    }
    m_pProgress->setValue(0);
    m_pProgress->show();
    // The window behind shows the lists the worker changes: it is not
    // painted until the import has ended.
    std::optional<CHeldWindow> owner(std::in_place, parentWidget() ? parentWidget()->window() : nullptr);

    QEventLoop loop;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [this] { m_pProgress->setValue(m_progress.load()); });
    timer.start(50);
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work();
        finished = true;
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // The loop ends early when the program ends: the import stops, and a
    // question it waits for is not asked any more, so the worker can be
    // joined.
    if (!finished)
        m_cancel = true;
    if (m_pQuestions)
        m_pQuestions->End();
    worker.join();
    timer.stop();

    owner.reset();
    m_pProgress->hide();
    for (qsizetype i = 0; i < inputs.size(); ++i)
        inputs[i]->setEnabled(enabled[i]);
    m_bRunning = false;
}

template <typename Reader> CDlgImport::Outcome CDlgImport::ReadWith(Reader read)
{
    ExchangePathAndRange(true);
    const QString caption = m_pLanguage->GetText(ProductNameText);
    const auto tooLarge = [&] {
        CMessageBox::Message(Label(FileTooLargeMessage).arg(m_strPath).arg(Bounds::kMaxImportFileSize >> 20), caption,
                             CMessageBox::IconExclamation);
        return Finish(Outcome::NotRead);
    };
    const auto notAFile = [&] {
        Refuse(NotAFileMessage, m_strPath);
        return Finish(Outcome::NotRead);
    };
    // A file far larger than any real export, or no file at all (a device,
    // a FIFO), is not read; the worker looks again at what it opens.
    const QFileInfo info(m_strPath);
    if (info.exists() && !info.isFile())
        return notAFile();
    if (info.isFile() && info.size() > Bounds::kMaxImportFileSize)
        return tooLarge();
    CImportTarget target = Target();
    target.pCancel = &m_cancel;
    target.pProgress = &m_progress;
    m_pQuestions = std::make_shared<CWindowQuestions>();
    target.pQuestions = m_pQuestions;
    enum class Ending
    {
        Done,
        CannotRead,
        NotAFile,
        TooLarge,
        Failed,
        Refused,
        Cancelled
    } ending = Ending::Done;
    QString failure;
    RunOffWindowThread([&] {
        std::optional<CImportText> text;
        switch (CImportTarget::ReadFileText(m_strPath, text)) {
        case CImportTarget::FileRead::Read:
            break;
        case CImportTarget::FileRead::CannotOpen:
            ending = Ending::CannotRead;
            return;
        case CImportTarget::FileRead::NotAFile:
            ending = Ending::NotAFile;
            return;
        case CImportTarget::FileRead::TooLarge:
            ending = Ending::TooLarge;
            return;
        }
        try {
            target.RunBatch([&] {
                read(target, *text);
                text.reset();
                target.ThrowIfRefused();
                // A Cancel pressed at the last moment still counts.
                target.Step(1, 1);
            });
        } catch (const SQLite3Exception& error) {
            ending = Ending::Failed;
            failure = QString::fromUtf8(error.errorMessage());
        } catch (const CImportRefused& refusal) {
            ending = Ending::Refused;
            failure = refusal.strMessage;
        } catch (const CImportCancelled&) {
            ending = Ending::Cancelled;
        } catch (const std::exception& error) {
            ending = Ending::Failed;
            failure = QString::fromLocal8Bit(error.what());
        }
    });

    m_pQuestions.reset();
    switch (ending) {
    case Ending::CannotRead:
        Refuse(CannotReadMessage, m_strPath);
        return Finish(Outcome::NotRead);
    case Ending::NotAFile:
        return notAFile();
    case Ending::TooLarge:
        return tooLarge();
    case Ending::Failed:
        CMessageBox::Message(Label(ImportFailedMessage).arg(failure), caption, CMessageBox::IconExclamation);
        return Finish(Outcome::RolledBack);
    case Ending::Refused:
        CMessageBox::Message(Label(ImportRefusedMessage).arg(failure), caption, CMessageBox::IconExclamation);
        return Finish(Outcome::RolledBack);
    case Ending::Cancelled:
        CMessageBox::Message(Label(ImportCancelledMessage), caption, CMessageBox::IconInformation);
        return Finish(Outcome::RolledBack);
    case Ending::Done:
        break;
    }
    // What the file brought and what it left out. A file that brought
    // nothing changed nothing: the document neither recomputes nor saves.
    // A file that only pairs transfers the project held changes which side
    // brought them: a change like any other, saved and taken back by Undo.
    const CImportReport& report = target.report;
    m_undoRecord = target.TakeUndoRecord();
    m_bImported = !report.IsEmpty() || m_undoRecord.HasCommands();
    if (!m_bImported)
        m_undoRecord = CUndoRecord();
    CMessageBox::Message(target.strSummary.isEmpty() ? report.Message() : target.strSummary, caption,
                         m_bImported ? CMessageBox::IconInformation : CMessageBox::IconExclamation);
    return Finish(Outcome::Imported);
}

CDlgImport::Outcome CDlgImport::Finish(Outcome outcome)
{
    if (outcome == Outcome::RolledBack) {
        m_bImported = false;
        m_bRolledBack = true;
        m_undoRecord = CUndoRecord();
    }
    m_lastOutcome = outcome;
    return outcome;
}

bool CDlgImport::ReadCsv()
{
    return ReadWith([](CImportTarget& target, const CImportText& text) { CCsvReader(target).Read(text); }) !=
           Outcome::NotRead;
}

bool CDlgImport::ReadQif()
{
    return ReadWith([](CImportTarget& target, const CImportText& text) { CQifReader(target).Read(text); }) !=
           Outcome::NotRead;
}

int CDlgImport::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
