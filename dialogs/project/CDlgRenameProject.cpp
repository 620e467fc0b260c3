/*
 * Asks for a project's new name and has the file renamed through a function the caller supplies.
 * Each change of the text runs OnNameChanged, which blocks OK for a name that cleans to nothing.
 * OnOK then checks the length, asks before replacing another file and calls m_renameFile. A
 * failure at any of these steps leaves the dialog open for another try. Only after success do the
 * path and the project's name change.
 */
#include "dialogs/project/CDlgRenameProject.h"

#include "controls/CCvStatic.h"
#include "core/EngineTexts.h"
#include "dialogs/project/ProjectDlgParts.h"
#include "document/CTovrinDoc.h"
#include "model/CProject.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ProjectDlg;

namespace {
constexpr int kReplaceQuestionText = 302;
constexpr int kEnterNameText = 303;
constexpr int kNameLimit = 255;
} // namespace

CDlgRenameProject::CDlgRenameProject(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectCommandDialog(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    m_pName = Named(new QLineEdit(this), kName);
    m_pName->setMinimumWidth(260);
    m_pWarning = Named(new CCvStatic(this), kWarning);
    m_pOk = Labelled<QPushButton>(this, kDialogId, kOk);
    m_pOk->setDefault(true);
    auto* pCancel = Labelled<QPushButton>(this, kDialogId, kCancel);
    auto* pForm = new QFormLayout;
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kNameLabel), m_pName);
    pForm->addRow(QString(), m_pWarning);
    auto* pButtons = ButtonRow({m_pOk, pCancel});
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addLayout(pButtons);
    // setText sends textChanged as well, so filling in the old name in OnInitDialog already runs
    // this check.
    connect(m_pName, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
    connect(m_pOk, &QPushButton::clicked, this, &CDlgRenameProject::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CRenameProjectResult CDlgRenameProject::Run(const CRenameProjectRequest& request)
{
    CDlgRenameProject dialog(&g_language, &g_utilFuncs);
    dialog.m_strOldName = request.strProjectName;
    dialog.m_strPath = request.strProjectPath;
    dialog.m_pProject = request.pProject;
    dialog.m_renameFile = request.renameFile;
    CRenameProjectResult result;
    result.nModalResult = dialog.DoModal();
    // This is the new path after a rename, and still the path from the request when the dialog was
    // cancelled.
    result.strNewPath = dialog.m_strPath;
    return result;
}

bool CDlgRenameProject::OnInitDialog()
{
    m_pWarning->m_crText = RGB(200, 0, 0);
    m_pWarning->SetTextSize(7);
    m_pWarning->hide();
    m_pName->setMaxLength(kNameLimit);
    m_pName->setText(m_strOldName);
    return true;
}

void CDlgRenameProject::OnNameChanged()
{
    const QString typed = m_pName->text();
    // A name that cleaning as a file name empties ("//") names no file.
    const bool empty = typed != m_strOldName && CTovrinDoc::CleanProjectName(m_pUtilFuncs->RemoveBlanks(typed)).isEmpty();
    if (empty)
        m_pWarning->setText(m_pLanguage->GetText(kEnterNameText));
    m_pWarning->setVisible(empty);
    m_pOk->setEnabled(!empty);
}

void CDlgRenameProject::OnOK()
{
    if (!m_renameFile)
        return;
    const QString typed = m_pName->text();
    const QString name = CTovrinDoc::CleanProjectName(typed);
    // The typed text is tested here, not the cleaned name, and m_renameFile gets the typed text
    // too.
    if (!CTovrinDoc::ProjectNameFitsFiles(typed)) {
        Message(EngineTexts::Get(EngineTexts::ProjectNameTooLong), CMessageBox::IconExclamation);
        return;
    }
    bool replace = false;
    // Without a current path there is no folder to look in, so no question is asked and replace
    // stays false.
    if (!m_strPath.isEmpty() && !name.isEmpty()) {
        // The target lies in the project's present folder: for a project in "/plans", the name "b"
        // gives "/plans/b" with the project extension added.
        const QString target =
            QDir(QFileInfo(m_strPath).absolutePath()).filePath(name + QLatin1String(CTovrinDoc::kProjectExtension));
        // The project's own file is never a file to replace.
        if (target != m_strPath && QFileInfo::exists(target)) {
            const int answer = Message(WithValue(m_pLanguage->GetText(kReplaceQuestionText), target),
                                       CMessageBox::IconQuestion, CMessageBox::ButtonsYesNo);
            // Any answer but Yes returns to the dialog with the typed name kept.
            if (answer != IDYES)
                return;
            replace = true;
        }
    }
    QString error;
    // An empty path means that the rename failed, and error then holds the text to show. replace
    // is true only if the user agreed above.
    const QString newPath = m_renameFile(typed, replace, &error);
    if (newPath.isEmpty()) {
        Message(error, CMessageBox::IconExclamation);
        return;
    }
    m_strPath = newPath;
    if (m_pProject) {
        QString fileName = QFileInfo(newPath).fileName();
        // The project takes its name from the file it now has, not from the typed text. Only the
        // extension's own length is cut, so dots within the name stay: "a.b" plus the extension
        // gives "a.b". The returned path must therefore end with that extension.
        fileName.chop(int(qstrlen(CTovrinDoc::kProjectExtension)));
        m_pProject->m_strName = fileName;
    }
    accept();
}
