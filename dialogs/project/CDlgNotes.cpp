/*
 * Edits one note and gives its text back whichever way the dialog ends. OnInitDialog keeps the
 * note both as handed in and as the edit shows it, and reject uses the pair to work out the text
 * to return. OnDelete empties the note and goes round that step.
 */
#include "dialogs/project/CDlgNotes.h"

#include "controls/CCvPlainTextEdit.h"
#include "core/CLanguageResources.h"
#include "dialogs/project/NoteText.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

CDlgNotes::CDlgNotes(QWidget* pParent)
    : QDialog(pParent), m_pNote(new CCvPlainTextEdit(this)),
      m_pDelete(new QPushButton(g_resources.GetDialogText(kDialogId, IdDelete), this)),
      m_pClose(new QPushButton(g_resources.GetDialogText(kDialogId, IdClose), this))
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(g_resources.GetDialogText(kDialogId, 0));
    m_pNote->setObjectName(QString::number(IdNote));
    m_pNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pNote->setMinimumSize(320, 160);
    m_pDelete->setObjectName(QString::number(IdDelete));
    m_pClose->setObjectName(QString::number(IdClose));
    // Enter starts a new line in the note; no button takes it.
    m_pDelete->setAutoDefault(false);
    m_pClose->setAutoDefault(false);
    connect(m_pDelete, &QPushButton::clicked, this, &CDlgNotes::OnDelete);
    connect(m_pClose, &QPushButton::clicked, this, &CDlgNotes::reject);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pDelete);
    pButtons->addWidget(m_pClose);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pNote, 1);
    pLayout->addLayout(pButtons);
}

void CDlgNotes::OnInitDialog()
{
    m_strStored = m_strNote;
    m_pNote->setPlainText(m_strNote);
    // Read back from the edit because it changes line ends: "a\r\nb" comes back as "a\nb".
    // Comparing with the original would make an untouched note look edited.
    m_strShown = m_pNote->toPlainText();
    m_pNote->moveCursor(QTextCursor::End);
    m_pNote->setFocus();
}

int CDlgNotes::DoModal()
{
    OnInitDialog();
    exec();
    // The result of exec is ignored: there is no OK, and the owner finds the outcome in m_strNote.
    return IDCANCEL;
}

void CDlgNotes::reject()
{
    // Must run before the dialog closes, as DoModal's caller reads m_strNote right afterwards.
    m_strNote = NoteText::Stored(m_pNote->toPlainText(), m_strShown, m_strStored);
    QDialog::reject();
}

void CDlgNotes::OnDelete()
{
    m_strNote.clear();
    m_pNote->clear();
    // Calls the base class directly; the override would work out m_strNote from the edit again.
    QDialog::reject();
}

CNotesResult RunNotesDialog(const CNotesRequest& request)
{
    CDlgNotes dialog;
    dialog.m_strNote = request.strNote;
    CNotesResult result;
    result.nModalResult = dialog.DoModal();
    result.strNote = dialog.m_strNote;
    return result;
}
