#pragma once

#include "document/CDialogUndo.h"
#include "document/DialogTypes.h"
#include "model/CBudgetError.h"
#include "model/CModelChanges.h"

#include <QDialog>
#include <QTime>

#include <array>
#include <functional>
#include <optional>

class CCvListCtrl;
class CCvSmbButton;
class CCvStatic;
class CDialogAccelerators;
class CLanguage;
class CUtilFuncs;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// The transactions of one calendar day (dialog 160): a list with a check box
// per row and a running total, and below it an editor in which the selected
// transaction is changed or a new one entered. Every change goes to the
// database at once through the data manager and leaves one undo record; the
// dialog's own keys undo and redo them while it is open, and its caller takes
// the records over when it has closed.
class CDetailTransactionDlg : public QDialog
{
    Q_OBJECT
public:
    enum EControlId
    {
        IdDialog = 160,
        IdClose = 2,
        IdName = 1000,
        IdAmount = 1002,
        IdExpense = 1003,
        IdIncome = 1004,
        IdNotes = 1005,
        IdCategory = 1028,
        IdList = 1029,
        IdTime = 1031,
        IdChange = 1032,
        IdDelete = 1033,
        IdNew = 1035,
        IdTransfer = 1048,
        IdOrigin = 1051,
        IdTarget = 1053,
        IdDate = 1066,
        IdTargetLabel = 1073,
        IdNotesLabel = 1074,
        IdCalculate = 1079,
        IdMarkName = 1096,
        IdMarkCategory = 1097,
        IdMarkAmount = 1098,
        IdMarkTarget = 1099,
        IdMarkLegend = 1100,
        IdMarkOrigin = 1101,
        IdChooseCategory = 1122,
        IdRequiredLegend = 1226,
        // The labels before the other fields have no number of their own;
        // these name them in the language files.
        IdNameLabel = 60001,
        IdTypeLabel = 60002,
        IdCategoryLabel = 60003,
        IdAmountLabel = 60004,
        IdOriginLabel = 60005,
        IdDateLabel = 60006,
    };
    // Commands of the dialog's accelerator table.
    enum ECommand
    {
        CmdCopy = 105,
        CmdCut = 106,
        CmdPaste = 107,
        CmdUndo = 32976,
        CmdRedo = 32977,
    };
    // The list's columns.
    enum EColumn
    {
        ColCheck,
        ColId,
        ColName,
        ColOrigin,
        ColTarget,
        ColCategory,
        ColTime,
        ColAmount,
        ColTotal,
        ColumnCount
    };

    // Neither is owned.
    CDetailTransactionDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CDetailTransactionDlg() override;

    // The lists and records the caller hands over; none is owned.
    void SetRequest(const CShowTransactionsRequest& request);
    void SetManager(CManager* pManager) { m_pManager = pManager; }
    // What the caller takes back once the dialog has closed.
    CShowTransactionsResult GetResult() const;

    // Builds the editor's contents; DoModal runs it first.
    bool OnInitDialog();
    // Ends with the cancel code, as every close does.
    int DoModal();

    // The editor's and the list's handlers.
    void FillCategoryList();
    // The drop-down boxes as wide as their widest entries, as far as the
    // screen leaves room for the whole dialog.
    void FitBoxes();
    void LoadSelectedTransaction();
    QString FindAccountName(int accountId) const;
    void UpdateButtons();
    void OnChange();
    void OnListClick();
    void OnDeleteTransaction();
    void OnListItemChanging();
    void OnNew();
    void OnExpense();
    void OnIncome();
    void OnTransfer();
    void OnCalculate();
    void OnOkCommand();
    void OnChooseCategory();
    void OnClose();
    void FillList();
    void ApplyCheckBoxes();
    bool OnCopy();
    void OnCut();
    void OnPaste();
    void OnUndo();
    void OnRedo();
    void AddUndoRecord(const CUndoRecord& record);

    // A control by its number, null when there is none.
    template <typename T> T* Control(int nId) const { return findChild<T*>(QString::number(nId)); }
    CCvListCtrl* List() const { return m_pList; }
    const CDialogUndo& Undo() const { return m_undo; }
    bool IsChanged() const { return m_bChanged; }
    // The type index of the radio group: 0 Expense, 1 Income, 2 Transfer.
    int TypeIndex() const;

protected:
    // Opens the pop-up calculator on the value; false when it gave nothing.
    virtual bool RunCalculator(double dValue, double& dResult);

    void accept() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildLayout();
    void SetTypeIndex(int nIndex);
    // Selects the transaction's category in the category box, "-" for none.
    void ShowCategoryOf(const CTransaction& transaction);
    // Takes the "-" a row without a category put into an expense's or an
    // income's category box out again.
    void DropNoCategoryEntry(int nKind);
    // True while an expense or income shows the "-" of a row without a
    // category: a Change keeps it without one, a New would make another.
    bool NoCategoryChosen() const;
    void OnTypeButton(int nKind);
    void EnableTarget(bool bEnable);
    // Runs one action that writes the database; a refused statement is shown
    // and the dialog shows what memory holds again.
    void RunAction(const std::function<void()>& action);
    bool OnCommand(int nCommand);
    // Recomputes the day, refills the list and reloads the editor: what
    // follows an undo or redo.
    void Refresh();
    // The day's opening balance taken again when the record of changes
    // shows a change that may have moved it since it was last taken.
    void TakeOpeningBalance();
    // The editor filled from its line again, keeping what the person typed
    // or chose in it: what follows the categories dialog, which may have
    // given the line's category another kind or name.
    void ReloadEditorKeepingEdits();
    // Which of the editor's boxes the person changed since it was filled
    // from its line; a Change writes only those.
    struct CTouched
    {
        bool bType = false;
        bool bCategory = false;
        bool bName = false;
        bool bAmount = false;
        bool bOrigin = false;
        bool bTarget = false;
        bool bTime = false;
        bool bNotes = false;
    };
    CTouched Touched() const;
    void RecalculateDay();
    void SelectRow(int nRow);
    int SelectedRow() const;
    int RowId(int nRow) const;
    int RowOfId(int nId) const;
    CTransaction* EditorTransaction() const;
    // The chosen moment: the date picker's day at the time picker's hour
    // and minute, 0 seconds.
    CTime ChosenMoment() const;
    int TransactionType() const;
    CAccount* FindAccountOfText(const QString& text) const;
    CCategory* FindCategoryOfText(const QString& text, int nType) const;
    std::optional<double> ReadAmount() const;
    // Shows why the amount text is no amount; false when it is one.
    bool RefuseUnreadableAmount() const;
    void DeleteRowTransaction(int nRow);
    void FitColumnsToTexts();
    // The notes to store: the loaded description itself while the field is
    // not edited, so its line ends are not rewritten.
    QString EditedNotes() const;

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;

    CDay* m_pDay = nullptr;
    CSettings* m_pSettings = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CProject* m_pProject = nullptr;
    CCategoryList* m_pCategories = nullptr;
    double m_dOpeningBalance = 0.0;
    std::function<double()> m_currentOpeningBalance;
    // The record of changes when the opening balance was last taken.
    CModelChanges::CMark m_valuesMark{};
    CMonthList* m_pMonths = nullptr;
    CAccountFilter* m_pAccountFilter = nullptr;
    CProjectCalculator* m_pCalculator = nullptr;
    CShopingList* m_pShopingList = nullptr;
    CManager* m_pManager = nullptr;

    bool m_bChanged = false;
    bool m_bCategoriesChanged = false;
    bool m_bChangeAllowed = false;
    bool m_bCheckBoxHandling = false;
    // While the list is being filled its selection signals are not acted on.
    bool m_bFilling = false;
    // Each column's width when the dialog opened, and the list's width
    // besides its columns (frame and scroll bar): the least the list needs
    // is these with the number columns as wide as their texts.
    std::array<int, ColumnCount> m_openingWidths{};
    int m_nListChrome = 0;
    bool m_bSeveralCurrencies = false;
    // The description last loaded into the notes field, and the field's
    // text right after.
    QString m_strNotesStored;
    QString m_strNotesShown;
    // The amount last loaded into the amount field, and the field's text
    // right after (null with no row loaded).
    double m_dAmountStored = 0.0;
    QString m_strAmountShown;
    // What the editor's boxes showed when they were filled from the line.
    struct CShown
    {
        int nTypeIndex = -1;
        QString category;
        QString name;
        QString origin;
        QString target;
        QTime time;
    };
    CShown m_shown;
    int m_nEditorId = -1;
    int m_nSelectedId = -1;
    // 1 expense, 0 income, 2 transfer.
    int m_nKind = 1;
    int m_nPrevKind = -1;
    int m_nModalResult = kDialogNotCreated;
    CDialogUndo m_undo;
    // What a failed action or a dialog without lists leaves nowhere else.
    CBudgetErrorList m_spareFound;
    CBudgetErrorList m_spareAcknowledged;
    CAccountFilter m_spareFilter;

    CCvListCtrl* m_pList = nullptr;
    CCvSmbButton* m_pDelete = nullptr;
    QLineEdit* m_pName = nullptr;
    QRadioButton* m_pExpense = nullptr;
    QRadioButton* m_pIncome = nullptr;
    QRadioButton* m_pTransfer = nullptr;
    QComboBox* m_pCategory = nullptr;
    QPushButton* m_pChooseCategory = nullptr;
    QLineEdit* m_pAmount = nullptr;
    QPushButton* m_pCalculate = nullptr;
    QComboBox* m_pOrigin = nullptr;
    QComboBox* m_pTarget = nullptr;
    QLabel* m_pTargetLabel = nullptr;
    QDateEdit* m_pDate = nullptr;
    QTimeEdit* m_pTime = nullptr;
    QPlainTextEdit* m_pNotes = nullptr;
    QPushButton* m_pChange = nullptr;
    QPushButton* m_pNew = nullptr;
    QPushButton* m_pClose = nullptr;
    CCvStatic* m_pMarkName = nullptr;
    CCvStatic* m_pMarkCategory = nullptr;
    CCvStatic* m_pMarkAmount = nullptr;
    CCvStatic* m_pMarkTarget = nullptr;
    CCvStatic* m_pMarkOrigin = nullptr;
    CDialogAccelerators* m_pAccelerators = nullptr;
};

// Runs the transaction list for the request's day and gives back what its
// caller takes over.
CShowTransactionsResult RunDetailTransactionDialog(const CShowTransactionsRequest& request);
