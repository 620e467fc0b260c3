#pragma once

#include "document/CDialogUndo.h"
#include "document/DialogTypes.h"
#include "model/CAccountFilterEntry.h"
#include "model/CProjectCalculator.h"
#include "reports/CReportGenerator.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <mutex>

class CCvListCtrl;
class CCvRichEditCtrl;
class CDialogAccelerators;
class CLanguage;
class CManager;
class CNewReportDlg;
class CProjectCopy;
class CSettings;
struct CRichContent;
struct CRichStream;
class CUtilFuncs;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

// One entry of the account rows: an account of the account list and whether
// its row is checked.
struct CAccountRow
{
    CAccount* pAccount = nullptr;
    bool bShown = true;
};

// The reports window (266): the report definitions (built-in and saved),
// their period and account and category selection, the report itself in the
// viewer, printing, saving as RTF, and named variants of the definitions,
// which go to the database at once and can be undone while the window is
// open. The document takes no undo records from it; it saves when a
// definition was added or deleted.
//
// Reports are made off the window's thread on a copy of the project's
// months, accounts and categories: the window answers while a long report
// is made, and the balances the main window shows are the same after the
// window closes as before it opened.
class CDlgReportsEx : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 266;
    static constexpr int kAcceleratorTable = 307;
    static constexpr int kFirstReportTimer = 1001;
    static constexpr int kFirstReportDelay = 500;
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 600;

    // Control ids.
    enum
    {
        IdReportBox = 1028,
        IdSaveAs = 1220,
        IdDelete = 1057,
        IdDetails = 1119,
        IdIncludeTransactions = 1050,
        IdDateRange = 1113,
        IdStart = 1114,
        IdFinish = 1115,
        IdAccounts = 1106,
        IdCategories = 1107,
        IdUpdate = 1183,
        IdSave = 1187,
        IdPrint = 1186,
        IdClose = 2,
        IdDateRangeLabel = 1108,
        IdStartLabel = 1109,
        IdFinishLabel = 1110,
        IdAccountsLabel = 1111,
        IdCategoriesLabel = 1112,
        IdPeriodLabel = 1142,
        IdTopLine = 1120,
        IdFilterLine = 1121,
        IdViewer = 101,
    };

    // What a definition's report type decides: the report kind, whether the
    // Include Transactions box is enabled and whether the category list
    // shows the row of the transactions without a category. Kind -1 for a
    // type no report has.
    struct CTypeSettings
    {
        int nKind = -1;
        bool bIncludeEnabled = false;
        bool bNoCategoryRow = true;
    };
    static CTypeSettings SettingsOfType(int reportType);

    // The period of a range type on the day (range types 0 to 3, 5 and 6);
    // false for the custom range and any other value.
    static bool RangeOfType(int rangeType, const CTime& today, const CProject& project, CTime& start, CTime& finish);

    // The window for the document's Reports command.
    static CChangedResult Run(const CReportsRequest& request);

    // Neither is owned.
    CDlgReportsEx(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CDlgReportsEx() override;

    bool OnInitDialog();
    // Another entry of the report box: its settings, and its report at
    // once once the window is ready. While a copy waits for the report
    // shown, the reader is asked first; No keeps the entry, its settings
    // and its report.
    void OnSelchangeReport();
    void OnSelchangeDateRange();
    void OnUpdateReport();
    // True when the report shown may be replaced: no copy waits for it, or
    // the reader agreed to end that copy (which then ends).
    bool MayReplaceReport();
    void OnDetails();
    void OnSaveAs();
    // Offered when the project has no report definitions: makes the
    // built-in ones a new project has, and shows the first.
    void OnNew();
    void OnDelete();
    void OnPrint();
    void OnSaveRtf();
    void OnUndo();
    void OnRedo();
    // Close, Esc and the window's close box: the window's state is
    // remembered, then it closes as cancelled.
    void OnCloseButton();

    void ReadFilterChecks();
    void SetNoCategoryRowShown(bool bShown);
    void FillCategoryList();
    void FillReportCombo(const QString& text);
    void ShowPleaseWait();
    // The page that says the project has no report definitions; the New
    // button shows only then.
    void ShowNoDefinitions();
    bool HasDefinitions() const;
    void ShowDetails();
    void HideDetails();
    void AddUndoRecord(const CUndoRecord& record);

    CCvRichEditCtrl* Viewer() const { return m_viewer; }
    const CUndoList& UndoList() const { return m_undo.UndoList(); }
    const CUndoList& RedoList() const { return m_undo.RedoList(); }
    // The document name of a print: the project's name and the report
    // box's text, with / \ * ? : made "-".
    QString PrintDocumentName() const;
    // The file name the save dialog offers, without its extension.
    QString ProposedFileName() const;
    // The definition of the report box's text, null when none.
    CReportInfo* SelectedDefinition() const;

    // Set by the caller before the dialog runs; none is owned.
    CSettings* m_pSettings = nullptr;
    CManager* m_pManager = nullptr;
    CReportList* m_pReports = nullptr;
    CAccountFilter* m_pDocAccountFilter = nullptr;
    CMonthList* m_pMonths = nullptr;
    CCategoryList* m_pCategories = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CProject* m_pProject = nullptr;

    bool m_bIncludeTransactions = false;
    bool m_bShowNoCategoryRow = false;
    bool m_bDetailsHidden = true;
    bool m_bReady = false;
    // Read by the caller: a definition was added or deleted.
    bool m_bChanged = false;

    CProjectCalculator m_calculator;
    std::unique_ptr<CReportGenerator> m_pGenerator;
    std::vector<CAccountRow> m_accountRows;
    CAccountFilter m_accountFilter;
    CCategoryFilter m_categoryFilter;

    // The remembered values "1045" to "1050" as read at opening.
    QString m_strLastReport;
    QString m_strLastRange;
    int m_nLastStart = 0;
    int m_nLastFinish = 0;
    int m_nLastInclude = 0;
    int m_nLastDetails = 0;

    void reject() override;

    // One report as the window asks for it: kind, period, the Include
    // Transactions value and the account and category filters' flags, in
    // the filters' order.
    struct CReportRequest
    {
        int nKind = -1;
        CTime start;
        CTime finish;
        bool bIncludeTransactions = false;
        std::vector<std::pair<const CAccount*, bool>> accounts;
        std::vector<std::pair<const CCategory*, bool>> categories;
        bool operator==(const CReportRequest&) const = default;
    };
    // Makes the report off the window's thread, one at a time, on the
    // window's own copy of the project: the balances the main window shows
    // are never touched.
    // The stream, when given, gets what the report hands on as it is made.
    CRichContent MakeReport(const CReportRequest& request, const std::atomic<bool>& cancel,
                            const CRichStream* pStream = nullptr);
    // Makes the end of the report alone, while the report itself is made
    // (the viewer's end source), from the window's copy of the project, on
    // a generator of its own: the transactions report's last rows and its
    // totals; for the reports with transaction lists under their
    // categories, every category row and total and the lists' last rows,
    // once the report itself has computed its figures (MakeReport for the
    // same request has begun its rows). Empty for the summary and accounts
    // reports and for reports without lists: the viewer shows their end
    // once they are made.
    CRichContent MakeReportEnd(const CReportRequest& request, const std::atomic<bool>& cancel);

protected:
    // Asks for the name of a new definition; true on OK.
    virtual bool RunNewReportDialog(CNewReportDlg& dialog);
    // Select All and Copy pressed on a control with no text of its own to
    // select or copy (the report box, a button) act on the report.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildLayout();
    void KeepMinimumSize();
    QString Text(int id) const;
    QString BoxText() const;
    // The definition of a report box text (" - " removed first).
    CReportInfo* DefinitionOf(const QString& boxText) const;
    CTime PickerStart() const;
    CTime PickerFinish() const;
    void SetPickers(const CTime& start, const CTime& finish);
    void EnablePickers(bool enable);
    // The range type of the date-range box's text.
    int RangeTypeOfBox() const;
    void SelectPrefix(QComboBox* pBox, const QString& text);
    QString ReadValue(const char* name) const;
    void WriteValue(const char* name, const QString& value) const;
    // Runs an action that writes to the database; a failure is shown.
    bool RunAction(const std::function<void()>& action);

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    // The report box's entry whose settings the window shows.
    QString m_strShownEntry;
    // What the reports count: a copy of the document's months, accounts
    // and categories with the generator's filters over it, made by the
    // first report. Only the thread making a report touches them, under the
    // lock.
    std::mutex m_reportLock;
    std::unique_ptr<CProjectCopy> m_pCopy;
    // Guards the making of the copy, which the end of a report reads too;
    // once made it is only read, apart from its filter, which only
    // MakeReport touches.
    std::mutex m_copyLock;
    CProjectCopy& TheCopy();
    CCategoryFilter m_copyCategoryFilter;
    // The figures of the report with transaction lists being made or made
    // last, and its request, from the moment they are known (before its
    // rows): its end made alone takes them, while the report goes on.
    std::mutex m_figuresLock;
    CReportRequest m_figuresOf;
    std::shared_ptr<const CListFigures> m_pFigures;
    CDialogUndo m_undo;
    CDialogAccelerators* m_pAccelerators;
    QTimer* m_pFirstReport;

    QComboBox* m_pReportBox;
    QPushButton* m_pSaveAs;
    QPushButton* m_pDelete;
    QPushButton* m_pNew;
    QPushButton* m_pDetails;
    QWidget* m_pFilterArea;
    QCheckBox* m_pInclude;
    QComboBox* m_pDateRange;
    QDateEdit* m_pStart;
    QDateEdit* m_pFinish;
    CCvListCtrl* m_pAccountList;
    CCvListCtrl* m_pCategoryList;
    QPushButton* m_pUpdate;
    QPushButton* m_pSave;
    QPushButton* m_pPrint;
    QPushButton* m_pClose;
    CCvRichEditCtrl* m_viewer;
};
