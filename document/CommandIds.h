/*
 * Gives each main window command a distinct number, in ascending order, for code that sends or
 * compares commands. The values start above 32767, so they need an int or an unsigned 16-bit type:
 * 32773 held in a signed 16-bit one becomes -32763. A new command needs a number not yet in the
 * list, because the compiler accepts two constants of equal value here.
 */
#pragma once

// The numbers of the main window's commands. Menus, keys, tool-bar buttons
// and the language files send them by these numbers, so they never change.
namespace CommandId {
constexpr int ProjectStatistics = 32773;
constexpr int SetCalendarPeriod = 32774;
// The plain, Popup and LanguageMenu forms of this command have different numbers (32778, 32780,
// 32847), so a comparison with one does not match the others.
constexpr int NewTransaction = 32778;
constexpr int ShowTransactions = 32779;
constexpr int NewTransactionPopup = 32780;
constexpr int ShowTransactionsPopup = 32781;
constexpr int DeleteTransactions = 32782;
constexpr int Calculator = 32787;
constexpr int Categories = 32790;
constexpr int Help = 32802;
constexpr int NextMonth = 32813;
constexpr int PreviousMonth = 32814;
constexpr int AccountsState = 32822;
constexpr int CategoryChart = 32828;
constexpr int Accounts = 32829;
constexpr int ExchangeRates = 32845;
constexpr int WebHome = 32846;
constexpr int NewTransactionLanguageMenu = 32847;
constexpr int Reports = 32854;
constexpr int VerifyTransactions = 32860;
constexpr int CheckForUpdates = 32864;
constexpr int CategoryChartPopup = 32868;
constexpr int Options = 32870;
constexpr int Support = 32871;
constexpr int DoesNothing = 32872;
constexpr int CurrencyList = 32873;
constexpr int NoPassword = 32875;
constexpr int SetPassword = 32876;
constexpr int Note = 32877;
constexpr int Search = 32884;
constexpr int FirstDayOfMonth = 32890;
constexpr int ProjectStartMonth = 32891;
constexpr int LastDayOfMonth = 32892;
constexpr int ProjectEndMonth = 32893;
constexpr int Export = 32899;
constexpr int Import = 32900;
constexpr int PreviousWeek = 32941;
constexpr int NextWeek = 32942;
constexpr int NextDay = 32944;
constexpr int PreviousDay = 32945;
constexpr int RestoreBackup = 32963;
constexpr int Reminders = 32964;
constexpr int RenameProject = 32965;
constexpr int Undo = 32968;
constexpr int Redo = 32969;
constexpr int ShoppingList = 33000;
constexpr int FileSave = 33023;
constexpr int WebTwitter = 33024;
constexpr int WebFacebook = 33025;
// The numbers jump here to a second block, 57600 and up, which still fits an unsigned 16-bit
// value.
constexpr int FileNew = 57600;
constexpr int FileOpen = 57601;
constexpr int FilePrint = 57607;
constexpr int FilePrintDirect = 57608;
constexpr int FilePrintPreview = 57609;
constexpr int EditCopy = 57634;
constexpr int EditCut = 57635;
constexpr int EditPaste = 57637;
} // namespace CommandId
