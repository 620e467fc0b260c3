#pragma once

#include <QDialog>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// "Please Wait…" (dialog 262): a progress bar, a line of text and Cancel,
// shown while a worker downloads, saves or prints. The worker's owner fills
// the bar and the text and starts the worker from the dialog's Shown
// signal, so nothing runs before the dialog is there. Cancel, Escape and the
// close box end it with IDCANCEL, and so does Close() from the owner when
// the worker is done.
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

    // Runs the work on a thread of its own while the dialog shows the text
    // and a busy bar, so the window stays answering. Cancel (Escape, the
    // close box) sets the flag the work looks at as it goes; the dialog
    // stays until the work has ended, so nothing it reads goes first. True
    // when the work ended without a Cancel.
    static bool RunWork(const std::function<void(const std::atomic<bool>& cancel)>& work, const QString& text,
                        QWidget* pParent = nullptr);
    // Where the work has come, told from the work's thread: the bar at the
    // position of its maximum, and the text.
    using CProgress = std::function<void(int position, int maximum, const QString& text)>;
    // As above, the work telling how far it has come as it goes.
    static bool RunWork(const std::function<void(const std::atomic<bool>& cancel, const CProgress& progress)>& work,
                        const QString& text, QWidget* pParent = nullptr);
    bool IsReady() const { return m_bReady; }
    // Cancel asked while the work was still going.
    bool IsCancelAsked() const { return m_bCancelAsked; }

    void SetRange(int nMaximum);
    void SetPosition(int nPosition);
    void SetText(const QString& text);

    QProgressBar* Progress() const { return m_pProgress; }
    QLabel* Text() const { return m_pText; }
    QPushButton* CancelButton() const { return m_pCancel; }

    void reject() override;

signals:
    // The dialog is on the screen: the worker may start.
    void Shown();
    // Cancel while the dialog waits for its work to stop (RunWork).
    void CancelAsked();

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    QProgressBar* m_pProgress;
    QLabel* m_pText;
    QPushButton* m_pCancel;
    bool m_bReady = false;
    // Cancel only asks the work to stop; its end closes the dialog.
    bool m_bHoldOnCancel = false;
    bool m_bCancelAsked = false;
};
