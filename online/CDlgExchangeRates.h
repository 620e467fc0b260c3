#pragma once

#include "document/CDialogUndo.h"
#include "document/DialogTypes.h"
#include "online/CHttpClient.h"
#include "platform/CTime.h"

#include <QDialog>

class CCvListCtrl;
class CDialogAccelerators;
class CDlgWait;
class CLanguage;
class CRateManager;
class CUtilFuncs;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The currency list (dialog 231): which currencies the project uses, which
// is its base, the symbol each shows and the rate each stands at on a chosen
// day. Rates are typed or downloaded, each request from a worker while
// "Please Wait…" shows progress and offers Cancel: one currency's rate, or
// every project currency's in turn. Changes of currencies and
// symbols go to the database at once and into the dialog's undo list; rates
// go straight into the rate store.
//
// In automatic mode DoModal downloads the project's rates once and ends with
// IDOK without showing the list.
class CDlgExchangeRates : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 231;
    static constexpr int kAcceleratorTable = 306;
    enum EControl
    {
        IdRate = 1000,
        IdReverseRate = 1001,
        IdDate = 1002,
        IdSymbol = 1003,
        IdList = 1141,
        IdRateBefore = 1142,
        IdRateAfter = 1143,
        IdReverseBefore = 1144,
        IdReverseAfter = 1145,
        IdDownload = 1146,
        IdCurrencyLabel = 1147,
        IdSymbolLabel = 1148,
        IdCurrencyName = 1149,
        IdSave = 1150,
        IdDateLabel = 1151,
        IdUpdateSelected = 1172,
        IdShowAll = 1174,
        IdBase = 1175,
        IdClose = 2,
    };

    CDlgExchangeRates(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CDlgExchangeRates() override;

    // The opener's lists and the automatic-mode flag.
    void SetRequest(const CExchangeRatesRequest& request);
    // The total limit of each request (milliseconds).
    void SetRequestLimit(int milliseconds) { m_nRequestLimitMs = milliseconds; }
    // IDOK in automatic mode, else IDCANCEL (Close).
    int DoModal();
    bool OnInitDialog();

    virtual void FillList();
    virtual void OnShowAllCurrencies();
    virtual void OnSave();
    virtual void ShowSelectedCurrency();
    virtual void OnDateChanged();
    virtual void UpdateControls();
    virtual void OnRateChanged();
    virtual void OnReverseRateChanged();
    virtual void DownloadBaseRate();
    void OnDownload();
    void OnUpdateSelected();
    void OnListCheckChanged(int nRow);
    bool OnUndo();
    bool OnRedo();

    bool IsChanged() const { return m_bChanged; }
    const CUndoList& UndoList() const { return m_undo.UndoList(); }
    // The day of the date picker, at noon.
    CTime SelectedDay() const;
    void SetSelectedDay(int year, int month, int day);

    CCvListCtrl* List() const { return m_pList; }
    // The wait dialog of the running "Update Selected", or null.
    CDlgWait* WaitDialog() const { return m_pWait; }

    // Text "1 / rate" of a rate text: empty when it is no number above 0.
    static QString ReciprocalText(const QString& text, const CUtilFuncs& toolbox);

protected:
    // Close, Escape, the close box: remembers the day of a change in "1044".
    void reject() override;
    // Enter saves, as "Save" does.
    void accept() override;

private:
    void BuildControls();
    CRateManager* RateStore() const;
    // A rate answer for the code and the day, asked while "Please Wait…"
    // shows; nothing when there is none or the user cancelled (which sets
    // m_bCancelled, so the download it belongs to stops too).
    std::optional<float> RequestRate(const QString& codeStr, const CTime& day);
    void StoreRate(float rate, const CTime& day, int nCode);
    QString CurrentCode() const;
    // The user's check or uncheck of a currency, after the list's own
    // signal has returned (the list is refilled).
    void ApplyCheck(const QString& codeStr, bool bChecked);
    void SetCheckQuietly(const QString& codeStr, bool bChecked);

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtil;
    CExchangeRatesRequest m_request;
    CDialogUndo m_undo;
    CDialogAccelerators* m_pAccelerators = nullptr;
    bool m_bChanged = false;
    bool m_bListReady = false;
    bool m_bAutomatic = false;
    // A request runs on this thread: Close waits for it.
    bool m_bBusy = false;
    bool m_bSettingCheck = false;
    // The user cancelled the last rate request.
    bool m_bCancelled = false;
    int m_nRequestLimitMs = CHttpClient::kDefaultTotalLimitMs;
    CDlgWait* m_pWait = nullptr;

    QDateEdit* m_pDate = nullptr;
    CCvListCtrl* m_pList = nullptr;
    QCheckBox* m_pShowAll = nullptr;
    QPushButton* m_pUpdateSelected = nullptr;
    QLabel* m_pCurrencyLabel = nullptr;
    QLabel* m_pSymbolLabel = nullptr;
    QLabel* m_pCurrencyName = nullptr;
    QLineEdit* m_pSymbol = nullptr;
    QCheckBox* m_pBase = nullptr;
    QLabel* m_pRateBefore = nullptr;
    QLineEdit* m_pRate = nullptr;
    QLabel* m_pRateAfter = nullptr;
    QLabel* m_pReverseBefore = nullptr;
    QLineEdit* m_pReverseRate = nullptr;
    QLabel* m_pReverseAfter = nullptr;
    QPushButton* m_pDownload = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pClose = nullptr;
};

// The program's currency list for the dialog factory.
CChangedWithUndoResult RunCurrencyListDialog(const CExchangeRatesRequest& request);
