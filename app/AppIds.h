#pragma once

// The numbers of the application shell's resources and of the framework's
// own commands. Menus, keys and the language files use these numbers, so
// they never change. The document's commands are in document/CommandIds.h.
namespace AppId {

// Framework commands handled by the frame and the application.
constexpr int FileNew = 57600;
constexpr int FileOpen = 57601;
constexpr int PrintSetup = 57606;
constexpr int RecentFileFirst = 57616; // the seven entries of the recent-file list follow
constexpr int RecentFileCount = 7;
constexpr int Copy = 57634;
constexpr int Cut = 57635;
constexpr int Paste = 57637;
constexpr int About = 57664;
constexpr int Exit = 57665;
constexpr int NextPane = 57680;
constexpr int PreviousPane = 57681;
constexpr int ViewToolBar = 59392;
constexpr int ViewStatusBar = 59393;

// The main frame's menu, tool bar and accelerator table, and the day
// pop-up menu of the month grid.
constexpr int MainFrame = 128;
constexpr int DayPopupMenu = 161;

// String table entries.
constexpr int DocumentTemplateString = 128;
constexpr int OleFailureString = 100;
constexpr int ApplicationTitleString = 57344;

// Dialogs and forms whose labels the language files carry.
constexpr int AboutDialog = 100;
constexpr int CalculatorDialog = 278;
constexpr int MonthStripForm = 214;
constexpr int AccountsForm = 222;
constexpr int AboutMakerLine = 1071;
constexpr int AboutLink = 1070;
constexpr int OkButton = 1;

// Pictures.
constexpr int AboutPicture = 176;
constexpr int SplashPicture = 291;
constexpr int ApplicationIcon = 128;
constexpr int DocumentIcon = 129;

// Status bar indicators after the message pane.
constexpr int IndicatorCaps = 59137;
constexpr int IndicatorNum = 59138;
constexpr int IndicatorScroll = 59139;

} // namespace AppId
