#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QTabWidget;

// The property sheet of the transaction dialogs (the new-transaction sheet,
// the verification sheet, the group-edit sheet): pages on tabs with OK and
// Cancel below them, and never an Apply button. A page widget is shown
// (and so created, as far as its owner is concerned) only when its tab is
// first chosen.
class CCVPropertySheet : public QDialog
{
    Q_OBJECT
public:
    // The frame has no template of its own; the label of its Cancel button
    // is kept in the language files under this number.
    static constexpr int kDialogId = 65535;
    static constexpr int kTabControlId = 12320;

    // The caption is the title until SetTitle replaces it; nSelectPage is
    // the page shown first.
    CCVPropertySheet(const QString& caption, QWidget* pParent, int nSelectPage);

    void AddPage(QWidget* pPage, const QString& title);
    void SetTitle(const QString& title);
    void SetActivePage(int nPage);
    int GetActiveIndex() const;

    QPushButton* GetOkButton() const { return m_pOk; }
    QPushButton* GetCancelButton() const { return m_pCancel; }
    QTabWidget* GetTabControl() const { return m_pTabs; }

    // Asked when OK is pressed; false keeps the sheet open.
    void SetOkHandler(std::function<bool()> handler) { m_okHandler = std::move(handler); }

    // Runs the sheet modally: IDOK or IDCANCEL.
    int DoModal();

    // The fields of a page a person can tab to, in reading order: row by
    // row from the top, each row from the left.
    static QList<QWidget*> FieldsInReadingOrder(QWidget* pPage);

protected:
    // The sheet opens with the focus in the first field of its page.
    void showEvent(QShowEvent* pEvent) override;

private:
    void OnOk();
    // Shows the page nStep pages on, round, with the focus in its first
    // field.
    void StepPage(int nStep);
    // Tab goes through the shown page's fields in reading order, then OK,
    // Cancel and the tabs; with fFocusFirst the first field takes the
    // focus, its text selected so that typing replaces it.
    void OrderFields(bool bFocusFirst);

    QTabWidget* m_pTabs;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    int m_nSelectPage;
    std::function<bool()> m_okHandler;
};
