#pragma once

#include "document/DialogTypes.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The note of the day shown in the main window (dialog 265). Both of its
// buttons end it with Cancel: "Close" (and Esc, and the close box) with the
// text as edited, "Delete" with an empty text; the owner stores the text.
class CDlgNotes : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 265;
    enum EControlId
    {
        IdDelete = 1,
        IdClose = 2,
        IdNote = 1000,
    };

    explicit CDlgNotes(QWidget* pParent = nullptr);

    // Puts m_strNote into the edit; run before the dialog is shown.
    void OnInitDialog();
    // Runs the dialog on m_strNote: IDCANCEL.
    int DoModal();
    void reject() override;
    void OnDelete();

    QString m_strNote;

private:
    // The note as handed in and as the edit showed it then: closing without
    // an edit gives back the note exactly, its line ends included.
    QString m_strStored;
    QString m_strShown;
    QPlainTextEdit* m_pNote;
    QPushButton* m_pDelete;
    QPushButton* m_pClose;
};

// The dialog factory's Note.
CNotesResult RunNotesDialog(const CNotesRequest& request);
