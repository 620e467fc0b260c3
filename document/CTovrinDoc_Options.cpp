// The commands that do more than run a dialog: the project period (and with
// it the calendar position), the project password, the note of the shown
// day, the options, the help file, the web pages and the update check.

#include "document/CTovrinDoc.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/EngineTexts.h"
#include "document/CDialogFactory.h"
#include "document/CUpdateAuthenticity.h"
#include "document/WebLinks.h"
#include "model/CProject.h"
#include "platform/CHeapSteps.h"
#include "platform/CMessageBox.h"
#include "platform/CUiServices.h"
#include "platform/CUrlOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kMillisecondsPerMinute = 60000;

bool IsWithin(const CTime& time, const CTime& start, const CTime& finish)
{
    return !(start > time) && !(finish < time);
}

// The transactions of the months that a period from start to finish leaves
// out: a period change deletes them.
qint64 TransactionsOutside(const CMonthList& months, const CTime& start, const CTime& finish)
{
    const int first = start.GetYear() * 12 + start.GetMonth();
    const int last = finish.GetYear() * 12 + finish.GetMonth();
    qint64 count = 0;
    for (const CMonth& month : months) {
        const int index = month.m_nYear * 12 + month.m_nMonth;
        if (index < first || index > last)
            for (const CDay& day : month.m_days)
                count += qint64(day.m_transactions.size());
    }
    return count;
}

} // namespace

void CTovrinDoc::OnSetCalendarPeriod()
{
    CModalScope modal(m_bModalOpen);
    CCalendarPeriodRequest request;
    request.pSettings = m_pSettings;
    request.pProject = m_pProject.get();
    request.nAccountCount = qint64(m_accounts.size());
    CUndoRecord record;
    const CCalendarPeriodResult result = CDialogFactory::Current().RunCalendarPeriod(request);
    if (result.nModalResult != IDOK)
        return;
    // A period the accounts would need too many balances over is refused
    // before anything is written: the file would not open again.
    const QString refusal = CProject::GrowthRefusal(request.nAccountCount, result.start, result.finish);
    if (!refusal.isEmpty()) {
        CMessageBox::Message(refusal, g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconExclamation);
        return;
    }
    // Transactions outside the new period are deleted with it: the user
    // says so first, and No keeps the period as it is.
    if (const qint64 outside = TransactionsOutside(*m_pMonths, result.start, result.finish); outside > 0) {
        const QString text = EngineTexts::Get(EngineTexts::PeriodDeletesTransactions).arg(outside);
        if (CMessageBox::Message(text, g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconQuestion,
                                 CMessageBox::ButtonsYesNo) != IDYES)
            return;
    }

    // The overruns name days of the months about to be replaced.
    m_calculator.WaitWhileBusy();
    m_calculator.m_newOverruns.clear();
    m_calculator.m_acknowledgedOverruns.clear();
    m_manager.ChangeProjectSettings(*m_pMonths, *m_pProject, result.start, result.finish, record.m_strUndo,
                                    record.m_strRedo);
    m_calculator.m_pMonths = m_pMonths.get();
    m_calculator.CreateAccountDayBalances(*m_pProject, m_accounts);
    m_calculator.FillDayBalances();
    KeepPositionInPeriod();
    AddUndoRecord(record);
    m_calculator.Recalculate(false);
    RecalculateVisibleRange();

    m_updateViews.Clear();
    m_updateViews.m_nHint = CUpdateViews::HintProjectLoaded;
    m_updateViews.m_bMainView = 1;
    m_updateViews.m_bCalendarView = 1;
    m_updateViews.m_bPanelAccounts = 1;
    m_updateViews.m_bPanelTopView = 1;
    m_updateViews.m_bSummaryView = 1;
    UpdateAllViews(nullptr, 0);
    SaveProject(QString());
    // The months replaced were freed whole: their pages go back to the
    // system, so that a period changed again and again does not hold them.
    CHeapSteps::GiveBackFreePagesSoon();
}

void CTovrinDoc::KeepPositionInPeriod()
{
    const CTime& start = m_pProject->m_start;
    const CTime& finish = m_pProject->m_finish;
    if (IsWithin(CTime(m_nYear, m_nMonth, m_nDay, 0, 0, 0), start, finish))
        return;
    const CTime now = CTime::GetCurrentTime();
    if (IsWithin(now, start, finish)) {
        m_nYear = now.GetYear();
        m_nMonth = now.GetMonth();
        m_nDay = now.GetDay();
        return;
    }
    m_nYear = start.GetYear();
    m_nMonth = start.GetMonth();
    m_nDay = 1;
}

void CTovrinDoc::OnSetPassword()
{
    CModalScope modal(m_bModalOpen);
    CSetPasswordRequest request;
    request.strStoredDigest = m_pProject->m_strPassword;
    request.strStoredHint = m_pProject->m_strHint;
    // The dialog checks the old password and the confirmation itself.
    const CSetPasswordResult result = CDialogFactory::Current().RunSetPassword(request);
    if (result.nModalResult != IDOK)
        return;
    // An empty password leaves the project without one, as the empty digest
    // means; a digest of the empty text would ask for a password that is
    // nothing.
    const QString digest = result.strNewPassword.isEmpty() ? QString() : DigestOfTypedPassword(result.strNewPassword);
    m_manager.SetProjectPassword(*m_pProject, digest, result.strHint);
    // The project file's header carries the digest and the hint.
    SaveProject(QString());
}

void CTovrinDoc::OnNoPassword()
{
    m_manager.SetProjectPassword(*m_pProject, QString(), QString());
    SaveProject(QString());
}

void CTovrinDoc::OnNote()
{
    CDay* pDay = GetCurrentDay();
    if (!pDay)
        return;
    CModalScope modal(m_bModalOpen);
    CUndoRecord record;
    CNotesRequest request;
    request.strNote = pDay->m_strNote;
    const CNotesResult result = CDialogFactory::Current().RunNotes(request);
    // Both of its buttons end it with Cancel: Delete with the text emptied,
    // Close with the text as edited. An unchanged text records nothing.
    if (result.nModalResult == IDCANCEL)
        m_manager.SetDayNote(pDay, result.strNote, record.m_strUndo, record.m_strRedo);
    SaveProject(QString());
    UpdateAllViews(nullptr, 0);
    AddUndoRecord(record);
}

void CTovrinDoc::OnOptions()
{
    CModalScope modal(m_bModalOpen);
    // The pages edit a working copy; the settings take it over only on OK.
    CSettings working;
    working.CopyFrom(m_pSettings);
    COptionsRequest request;
    request.pWorkingCopy = &working;
    if (CDialogFactory::Current().RunOptions(request).nModalResult == IDOK) {
        m_pSettings->CopyFrom(&working);
        m_pSettings->ApplyNumberFormats();
        SaveConfig();
        CUiServices& ui = CUiServices::Current();
        ui.StopAutoSaveTimer();
        if (m_pSettings->autoSave) {
            // The timer takes an int of milliseconds.
            const qint64 period = qint64(m_pSettings->autoSaveMinutes) * kMillisecondsPerMinute;
            ui.StartAutoSaveTimer(int(std::clamp<qint64>(period, 0, std::numeric_limits<int>::max())));
        }
    }
    // The panes first reload what the period and project show, then rebuild
    // their fonts and colours.
    m_updateViews.SetAll();
    m_updateViews.m_nHint = CUpdateViews::HintProjectLoaded;
    UpdateAllViews(nullptr, 0);
    m_updateViews.SetAll();
    m_updateViews.m_nHint = CUpdateViews::HintOptionsChanged;
    UpdateAllViews(nullptr, 0);
    m_updateViews.m_nHint = CUpdateViews::HintNothing;
}

void CTovrinDoc::OnHelp()
{
    const QString file = QString::fromLatin1(m_pSettings->language == QLatin1String("ru") ? WebLinks::kRussianHelpFile
                                                                                          : WebLinks::kEnglishHelpFile);
    const QString path = m_strInstallFolder.isEmpty() ? file : QDir(m_strInstallFolder).filePath(file);
    // The help files are not shipped: the desktop would open nothing and
    // say nothing, so the command says which file it looked for.
    if (m_strInstallFolder.isEmpty() || !QFileInfo(path).isFile()) {
        CMessageBox::Message(EngineTexts::Get(EngineTexts::NoHelpFile).arg(QDir::toNativeSeparators(path)),
                             g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconInformation);
        return;
    }
    // Nor would the desktop say when it has no program that shows the file.
    const QString shown = QDir::toNativeSeparators(path);
    CUrlOpener::OpenUrl(QUrl::fromLocalFile(path), [shown] {
        CMessageBox::Message(EngineTexts::Get(EngineTexts::NoHelpViewer).arg(shown),
                             g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconInformation);
    });
}

namespace {

// Opens the page, or says that nothing on this computer opens one: without
// a browser the desktop opens nothing and says nothing, so the person is
// told, with the address to take elsewhere.
void OpenWebPage(const QString& address)
{
    CUrlOpener::OpenUrl(QUrl(address), [address] {
        CMessageBox::Message(EngineTexts::Get(EngineTexts::NoWebBrowser).arg(address),
                             g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconInformation);
    });
}

} // namespace

void CTovrinDoc::OnWebHome()
{
    OpenWebPage(QString::fromLatin1(WebLinks::kProductSite));
}

void CTovrinDoc::OnWebTwitter()
{
    OpenWebPage(QString::fromLatin1(WebLinks::kTwitterPage));
}

void CTovrinDoc::OnWebFacebook()
{
    OpenWebPage(QString::fromLatin1(WebLinks::kFacebookPage));
}



void CTovrinDoc::OnCheckForUpdates()
{
    CModalScope modal(m_bModalOpen);
    // The dialog looks for an update and downloads the installer itself.
    CSoftwareUpdateRequest request;
    request.pSettings = m_pSettings;
    const CSoftwareUpdateResult result = CDialogFactory::Current().RunSoftwareUpdate(request);
    if (result.nModalResult != IDOK || !result.bInstallReady)
        return;
    // The installer is a program for another system and is never started
    // here: once it has passed the authenticity test, its folder is shown so
    // that the user can take it where it runs. The program goes on either
    // way, and every change is saved already.
    if (!CUpdateAuthenticity::Current().IsAuthentic(result.strInstallerPath))
        return;
    CUrlOpener::OpenUrl(QUrl::fromLocalFile(QFileInfo(result.strInstallerPath).absolutePath()));
}
