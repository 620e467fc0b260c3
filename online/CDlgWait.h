#pragma once

#include "online/CServiceQuery.h"

#include <QDialog>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// "Please Wait…" (dialog 262): a progress bar, a line of text and Cancel,
// shown while a worker downloads. The worker's owner fills the bar and the
// text and starts the worker from the dialog's Shown signal, so nothing
// runs before the dialog is there. Cancel, Escape and the close box end it
// with IDCANCEL, and so does Close() from the owner when the worker is done.
class CDlgWait : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 262;
    static constexpr int kProgressId = 1178;
    static constexpr int kTextId = 1179;
    static constexpr int kCancelId = 2;

    explicit CDlgWait(QWidget* pParent = nullptr);
    ~CDlgWait() override;

    // Always IDCANCEL.
    int DoModal();

    // Sends one request from a worker while the dialog shows the text and a
    // busy bar, so the window stays answering and Cancel ends the request at
    // once. The answer as CHttpClient reads it; nothing after Cancel.
    static std::optional<QString> RunQuery(CServiceQuery::CInput input, const QString& text,
                                           QWidget* pParent = nullptr);
    bool IsReady() const { return m_bReady; }

    void SetRange(int nMaximum);
    void SetPosition(int nPosition);
    void SetText(const QString& text);

    QProgressBar* Progress() const { return m_pProgress; }
    QLabel* Text() const { return m_pText; }
    QPushButton* CancelButton() const { return m_pCancel; }

signals:
    // The dialog is on the screen: the worker may start.
    void Shown();

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    QProgressBar* m_pProgress;
    QLabel* m_pText;
    QPushButton* m_pCancel;
    bool m_bReady = false;
};
