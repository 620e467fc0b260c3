#pragma once

// Dialogs and controls of the export and import, their labels' keys in the
// language files, and the numbered texts they use.
namespace ExchangeId {

// Dialogs.
constexpr int ExportDialog = 276;
constexpr int ImportDialog = 277;
constexpr int SelectAccountDialog = 312;

// Controls (object names).
constexpr int OkButton = 1;
constexpr int CancelButton = 2;
constexpr int PathEdit = 1000;
constexpr int FromPicker = 1002;
constexpr int AllDatesRadio = 1003;
constexpr int FromRadio = 1004;
constexpr int ToPicker = 1005;
constexpr int AccountList = 1028;
constexpr int EditAccountsButton = 1032;
constexpr int TransactionsCheck = 1052;
constexpr int AccountsCheck = 1209;
constexpr int CategoriesCheck = 1210;
constexpr int BrowseButton = 1211;
constexpr int AccountCombo = 1212;
constexpr int ToLabel = 1229;
// Labels without a control id of their own, and the message texts of a
// dialog, keyed in the language files under the dialog's id.
constexpr int PathLabel = 2001;
constexpr int AccountLabel = 2002;
constexpr int PartsLabel = 2003;
constexpr int RangeLabel = 2004;
constexpr int PromptLabel = 2005;
// The account question's lines on an account the file names.
constexpr int FileAccountLabel = 2006;
constexpr int CurrencyLabel = 2007;
constexpr int NoCurrencyLabel = 2008;
constexpr int AllNewButton = 2009;
// The same, when the file says each account's currency.
constexpr int AllNewInFileCurrenciesButton = 2010;
constexpr int CannotWriteMessage = 2101;
constexpr int CannotReadMessage = 2102;
constexpr int ImportFailedMessage = 2103;
constexpr int FileTooLargeMessage = 2104;
constexpr int ImportRefusedMessage = 2105;
constexpr int NotAFileMessage = 2106;
// What an export says once its file is written.
constexpr int ExportWrittenMessage = 2150;
// The closing message of an import (CImportReport).
constexpr int ImportCountsMessage = 2110;
constexpr int ImportNothingMessage = 2111;
constexpr int ImportCancelledMessage = 2112;
constexpr int ImportCurrencyMessage = 2113;
constexpr int ImportSkippedMessage = 2114;
constexpr int ImportQuotedMessage = 2115;
constexpr int ImportBudgetsMessage = 2116;
constexpr int ImportSplitRemainderMessage = 2117;
constexpr int ImportAgainstKindMessage = 2118;
constexpr int ImportKnownTransfersMessage = 2119;
constexpr int ImportDatesDisagreeMessage = 2130;
constexpr int ImportUnratedMessage = 2131;
constexpr int ImportNoCurrencyMessage = 2132;
constexpr int ImportAlreadyThereMessage = 2133;
// Records the project held, brought in again as the person chose; the
// question; the categories of the differences between a transfer's records.
constexpr int ImportBroughtAgainMessage = 2165;
constexpr int ImportRepeatedQuestion = 2166;
constexpr int RateGainsCategoryText = 2167;
constexpr int RateLossesCategoryText = 2168;
constexpr int ImportRateDifferenceMessage = 2134;
constexpr int ImportDayFirstTakenMessage = 2135;
constexpr int ImportMonthFirstTakenMessage = 2136;
constexpr int ImportNothingNewMessage = 2137;
constexpr int ImportUnratedFromTargetMessage = 2161;
constexpr int ImportFarLegsMessage = 2162;
constexpr int ImportUnpairedMessage = 2163;
constexpr int ImportDatesDisagreeMonthFirstMessage = 2164;
// The counts these texts put into words, each in the plural form its count
// takes: the three of the first line, and the dates of each order.
constexpr int ImportTransactionsCount = 2169;
constexpr int ImportAccountsCount = 2170;
constexpr int ImportCategoriesCount = 2171;
constexpr int ImportDayFirstCount = 2172;
constexpr int ImportMonthFirstCount = 2173;
// One text per CImportReport::Reason, in its order, the first ten from
// 2120 on, the others from 2138 on.
constexpr int ImportReasonMessage = 2120;
constexpr int ImportLaterReasonMessage = 2138;

// Numbered texts (CLanguage).
constexpr int AccountText = 48;
constexpr int AccountsText = 49;
constexpr int IncomeText = 57;
constexpr int ExpenseText = 59;
constexpr int TransferText = 61;
constexpr int TransactionText = 90;
constexpr int BankText = 100;
constexpr int CashText = 101;
constexpr int CategoriesText = 119;
constexpr int CheckingText = 120;
constexpr int CreditCardText = 121;
constexpr int SavingsText = 122;
constexpr int AllAccountsText = 134;
constexpr int TransactionsText = 138;
constexpr int ProductNameText = 177;
constexpr int StartupIncomeText = 230;

} // namespace ExchangeId
