#pragma once

#include <QString>

#include <vector>

// The messages of the engine (project files, saving, older files, the
// database) by their string-table ids in the language files, so that they
// appear in the interface language. Until a language file is loaded (a
// start without the Lang folder, the engine's own tests) they read in the
// English the program has built in.
namespace EngineTexts {

enum Id
{
    // The project dialogs' and the new-transaction sheet's own messages.
    SeriesEndsBeforeStart = 20400,
    SeriesMakesNothing,
    PeriodDeletesTransactions,
    ProjectNameTooLong,

    DatabaseFailure = 20001,
    ReloadFailure,
    UndoFailure,
    RedoFailure,
    NoBackupFolder,
    CannotOpenFile,
    LoadFailed,
    RestoreFailed,
    NoProjectsFolderRestore,
    SaveFailed,
    SnapshotFailed,
    OpenDamaged,
    NoWorkFolder,
    OpenFilesFailed,
    NoProjectsFolderSave,
    NoWorkFolderNewProject,
    NoProjectsFolderConvert,
    NoWorkFolderConvert,
    ConversionFailed,
    NoRateStoreConvert,
    BadRateArchive,
    RenameNoFile,
    RenameEmptyName,
    RenameTargetExists,
    RenameFailed,
    OlderCannotOpen,
    OlderTooLarge,
    OlderCannotRead,
    OlderUnknownMarker,
    OlderDamaged,
    ArchiveEndsEarly,
    ArchiveBadLength,
    ArchiveBadCount,
    ArchiveBadValue,
    ArchiveUnreadable,
    ZipPartNotBuilt,
    TargetIsFolder,
    NoProjectPath,
    NoWorkFolderShort,
    InvalidItemNames,
    CannotReadZipPart,
    ZipPartSizeMismatch,
    CannotCreateFileIn,
    CannotSetPermissions,
    CannotWriteProject,
    CannotReplace,
    CannotReadFile,
    NotAProjectFile,
    ProjectCutShort,
    HeaderDamaged,
    ZipPartCutShort,
    WorkFolderMissing,
    LacksWorkingFiles,
    RefusedItemName,
    BothItemsNamed,
    CannotPlaceItem,
    UnexpectedFailure,
    CannotCloseDatabaseCopy,
    RateFileNotCopied,
    NoShippedRates,
    NoNewRateStore,
    ChangesNotSaved,
    RatesReplaced,
    OutOfMemory,
    DatabaseDamagedPages,
    DatabaseLacksTable,
    DatabaseLacksSettings,
    InItsSettings,
    DatabaseDamagedPagesDetail,
    DatabaseUnreadable,
    DefaultRatesNotCopied,
    PeriodOutsideYears,
    PeriodEndsBeforeStart,
    PeriodTooLong,
    SnapshotWhileWritten,
    SnapshotEnded,
    CopyKeepsWriteAheadLog,
    CannotCopyDatabase,
    OlderPeriodDamaged,
    SettingsDamaged,
    TooManyAccountDays,
    CategoryOwnAncestor,
    MissingAccountReference,
    MissingCategoryReference,
    RepeatedId,
    // Bounds on what the program takes in.
    NotAnAmount = 20150,
    AmountOutOfBoundsInRow,
    DateOfNoDay,
    TextTooLong,
    TextNotText,
    IdListNotIds,
    ProjectWouldBeTooLarge,
    RenameFailedBecause,
    RestoreFailedBecause,
    ProjectInUse,
    ValueNeverWritten,
    TooManyRows,
    ItemTooLarge,
    ItemLargerThanStated,
    NoRoomToUnpack,
    ProjectHolderUnknown,
    ProjectLockNotTaken,
    HardLinkReplaced,
    ProjectLockFileNotMade,
    OwnerNotKept,
    LockFileUnreadable,
    ProjectUnguarded,
    StaleLockUnguarded,
    LockSharedOnly,
    AttributesNotKept,
    FileReplacedBehind,
    ProjectBeingOpened,
    // What a project database holds besides its rows.
    TableNotLaidOut = 20190,
    TriggerInDatabase,
    ViewInDatabase,
    IndexInDatabase,
    // What the program says of what it does not ship.
    NoHelpFile = 20570,
    NoHelpViewer,
    NoWebBrowser,
    LastId = NoWebBrowser
};

// The message in the language in use.
QString Get(Id id);
// The built-in English text; empty for an id that is none of these.
QString BuiltIn(int id);
std::vector<int> AllIds();

} // namespace EngineTexts
