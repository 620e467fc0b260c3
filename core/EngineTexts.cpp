/*
 * Holds the engine's message texts and hands them out by id. Get asks g_resources first and falls
 * back to the table below when that gives an empty text, so a text found there wins over the
 * built-in one. BuiltIn reads the table alone, and AllIds lists the ids that have a row in it. The
 * built-in texts come back with their %1, %2 markers still in place, since nothing here fills them
 * in. Nothing is cached either, so Get asks g_resources again at the next call.
 */
#include "core/EngineTexts.h"

#include "core/CLanguageResources.h"

namespace EngineTexts {

namespace {

// One row of the table below. The number in a marker ties it to a value, not to a place in the
// sentence: TextTooLong names %1, then %3, then %2. A new wording may move the markers but must
// keep their numbers, or values land in the wrong spot. Texts that begin in lower case carry no
// full stop, so they fit into a longer one that brings its own, such as SettingsDamaged, which
// ends in "damaged: %1." with the stop after the marker.
struct CBuiltIn
{
    // Must be unique in the table: BuiltIn stops at the first row with the id, so a second row
    // would never be read, though AllIds would list the id twice.
    Id id;
    // Points to a string literal, which lives as long as the program, so a row owns nothing and
    // needs no clean-up. The bytes are read as UTF-8, and a QString is made from them only when
    // BuiltIn returns that row.
    const char* text;
};

// clang-format off
const CBuiltIn s_texts[] = {
    {SeriesEndsBeforeStart, "The End By date lies before the Start date. Please choose an End By date on or after the Start date."},
    {SeriesMakesNothing, "This repeat rule places no transaction between the Start date and the end of the series. Please change the rule or its range."},
    {PeriodDeletesTransactions, "Transactions outside the new period: %1. They will be deleted. Do you want to change the period?"},
    {ProjectNameTooLong, "The name is too long to name the project's file and its backups. Please shorten it."},
    {DatabaseFailure, "The project database reported an error. The last change was not made."},
    {ReloadFailure, "The project could not be loaded again from its database."},
    {UndoFailure, "The change could not be undone. The project is as it was before."},
    {RedoFailure, "The change could not be made again. The project is as it was before."},
    {NoBackupFolder, "No backup folder is set, so no backup copy of the project was made."},
    {CannotOpenFile, "The file %1 cannot be opened."},
    {LoadFailed, "The project %1 could not be loaded.\n\n%2"},
    {RestoreFailed, "The backup could not be copied to %1."},
    {NoProjectsFolderRestore, "No projects folder is set, so the backup cannot be restored."},
    {SaveFailed, "The project could not be saved to %1.\n\n%2\n\nPlease choose another file."},
    {SnapshotFailed, "The project could not be saved: %1"},
    {OpenDamaged, "The project file %1 cannot be opened.\n\n%2"},
    {NoWorkFolder, "The folder for the project's working files cannot be used."},
    {OpenFilesFailed, "The working files of the project %1 could not be opened."},
    {NoProjectsFolderSave, "No projects folder is set, so the project cannot be saved. Please use Save As."},
    {NoWorkFolderNewProject, "The folder for the project's working files cannot be used. No new project was made."},
    {NoProjectsFolderConvert, "No projects folder is set, so the project of an earlier version cannot be converted."},
    {NoWorkFolderConvert, "The folder for the project's working files cannot be used, so the project cannot be converted."},
    {ConversionFailed, "The project \"%1\" could not be converted."},
    {NoRateStoreConvert, "The project's exchange-rate file could not be opened."},
    {BadRateArchive, "The exchange rates the project carries cannot be unpacked: %1"},
    {RenameNoFile, "The project has no file yet."},
    {RenameEmptyName, "The new name is empty."},
    {RenameTargetExists, "A file named %1 already exists."},
    {RenameFailed, "The project file could not be renamed."},
    {OlderCannotOpen, "The file \"%1\" cannot be opened: %2"},
    {OlderTooLarge, "The file \"%1\" is too large to be a project of an earlier version."},
    {OlderCannotRead, "The file \"%1\" cannot be read: %2"},
    {OlderUnknownMarker, "The file is not a project of an earlier version: it does not begin with a version marker this program knows."},
    {OlderDamaged, "The project file of version 3.%1 is damaged and cannot be converted. %2"},
    {ArchiveEndsEarly, "The archive ends early (at byte %1)."},
    {ArchiveBadLength, "The archive holds a text longer than the rest of the file (at byte %1)."},
    {ArchiveBadCount, "The archive holds a count larger than the rest of the file (at byte %1)."},
    {ArchiveBadValue, "The archive holds a value that cannot be read (at byte %1)."},
    {ArchiveUnreadable, "The archive cannot be read (at byte %1)."},
    {ZipPartNotBuilt, "cannot build the zip part: %1"},
    {TargetIsFolder, "%1 is a folder"},
    {NoProjectPath, "no project path"},
    {NoWorkFolderShort, "no work folder"},
    {InvalidItemNames, "invalid item names"},
    {CannotReadZipPart, "cannot read the zip part: %1"},
    {ZipPartSizeMismatch, "the zip part's size %1 does not fit the project file"},
    {CannotCreateFileIn, "cannot create a file in %1: %2"},
    {CannotSetPermissions, "cannot set the file's permissions: %1"},
    {CannotWriteProject, "cannot write the project file: %1"},
    {CannotReplace, "cannot replace %1: %2"},
    {CannotReadFile, "cannot read %1: %2"},
    {NotAProjectFile, "not a project file"},
    {ProjectCutShort, "the project file is cut short"},
    {HeaderDamaged, "the project file's header is damaged"},
    {ZipPartCutShort, "the project file's zip part is cut short"},
    {WorkFolderMissing, "the work folder is missing"},
    {LacksWorkingFiles, "the project file lacks its working files"},
    {RefusedItemName, "refused item name \"%1\""},
    {BothItemsNamed, "both items are named \"%1\""},
    {CannotPlaceItem, "cannot place %1: %2"},
    {UnexpectedFailure, "unexpected failure"},
    {CannotCloseDatabaseCopy, "cannot close the database copy"},
    {RateFileNotCopied, "the exchange-rate file cannot be copied"},
    {NoShippedRates, "The exchange-rate file shipped with the program is missing. The new project starts with every rate 1."},
    {NoNewRateStore, "The project's exchange-rate file could not be opened. Amounts are not converted between currencies."},
    {ChangesNotSaved, "The last changes of the project are not saved. The file %1 keeps the state of its last successful save."},
    {RatesReplaced, "The exchange rates of the project %1 were damaged. The default exchange rates are used; the next save writes them into the project file."},
    {OutOfMemory, "There is not enough memory to load it."},
    {DatabaseDamagedPages, "its database has damaged pages"},
    {DatabaseLacksTable, "its database lacks the table \"%1\""},
    {DatabaseLacksSettings, "its database lacks the project's settings"},
    {InItsSettings, "in its settings, %1"},
    {DatabaseDamagedPagesDetail, "its database has damaged pages (%1)"},
    {DatabaseUnreadable, "its database cannot be read (%1)"},
    {DefaultRatesNotCopied, "its exchange rates are damaged and the default rates cannot be copied"},
    {PeriodOutsideYears, "the period (%1 to %2) lies outside the years %3 to %4"},
    {PeriodEndsBeforeStart, "the period ends (%1-%2-%3) before it starts (%4-%5-%6)"},
    {PeriodTooLong, "the period (%1 to %2) spans more than %3 years"},
    {SnapshotWhileWritten, "the database cannot be read while it is written"},
    {SnapshotEnded, "the database snapshot has ended"},
    {CopyKeepsWriteAheadLog, "the database copy cannot leave write-ahead-log mode"},
    {CannotCopyDatabase, "cannot copy the database: %1"},
    {OlderPeriodDamaged, "The project file of version 3.%1 is damaged and cannot be converted: %2."},
    {SettingsDamaged, "The project's settings are damaged: %1."},
    {TooManyAccountDays, "its %1 accounts over %2 days need more than %3 account days"},
    {CategoryOwnAncestor, "the category with the id %1 is its own parent"},
    {MissingAccountReference, "the transaction with the id %1 names an account that does not exist (%2)"},
    {MissingCategoryReference, "the transaction with the id %1 names a category that does not exist (%2)"},
    {RepeatedId, "two rows of the table \"%1\" have the id %2"},
    {NotAnAmount, "\"%1\" is not an amount. Write digits with at most one decimal mark, below %2."},
    {AmountOutOfBoundsInRow, "the table \"%1\" holds an amount that is no number below %3 in the row with the id %2"},
    {DateOfNoDay, "the transaction with the id %1 is dated on no real day (%2)"},
    {TextTooLong, "the table \"%1\" holds a text longer than %3 characters in the row with the id %2"},
    {TextNotText, "the table \"%1\" holds binary data where a text belongs in the row with the id %2"},
    {IdListNotIds, "the report with the id %1 holds a list of ids that is none (%2)"},
    {ProjectWouldBeTooLarge, "The project would grow too large, so nothing was changed: %1."},
    {RenameFailedBecause, "The project file could not be renamed: %1"},
    {RestoreFailedBecause, "The backup could not be copied to %1: %2"},
    {ProjectInUse, "The project file %1 is already open in %2 on the computer %3 (user %4). It is left to that window, so that no work is lost there; please go on in that window or close it first."},
    {ValueNeverWritten, "the table \"%1\" holds a value no version of the program writes in the column \"%2\" of the row with the id %3 (%4)"},
    {TooManyRows, "the table \"%1\" holds more than the %2 rows the program takes"},
    {ItemTooLarge, "its %1 unpacks to %2 bytes, more than the %3 the program takes"},
    {ItemLargerThanStated, "its %1 unpacks to more than the %2 bytes its archive states"},
    {NoRoomToUnpack, "it needs %1 bytes in the temporary folder %2, which has %3 bytes free"},
    {ProjectHolderUnknown, "The project file %1 is marked as open in %2 on the computer %3 (user %4) since %5. Whether that program still runs cannot be told from this computer.\n\nOpen it anyway? If it is still open there, each window saves over the other's work."},
    {ProjectLockNotTaken, "The project file %1 could not be locked for this window: %2"},
    {HardLinkReplaced, "The project file %1 has other names (hard links) that the system does not let a save keep: they still show the project as it was before this save."},
    {ProjectLockFileNotMade, "The project file %1 cannot be marked as open for other programs: its lock file %2 cannot be made (%3). A program that does not look at the file's own lock, or one on another computer, may open it at the same time, and each window would then save over the other's work.\n\nUse it anyway?"},
    {OwnerNotKept, "The project file %1 belonged to the user %2 and the group %3; the system does not let this save give the new file back to them, so it now belongs to the user %4 and the group %5. Those who could open it before may no longer be able to."},
    {LockFileUnreadable, "The project file %1 is marked as open by its lock file %2, which belongs to the user %3 and which this user may not read: who has the project open, and whether that program still runs, cannot be told.\n\nOpen it anyway? If it is still open there, each window saves over the other's work."},
    {ProjectUnguarded, "The project file %1 cannot be marked as open for other programs: its lock file %2 cannot be made (%3), and this folder gives no file locks. Nothing keeps another program out while this window has the project open, and another program may have it open already: each window would then save over the other's work.\n\nUse it anyway?"},
    {StaleLockUnguarded, "The project file %1 has a lock file %2 of the user %3, left by a program that has ended. This folder gives no file locks, so a program that met that lock file before may have the project open without a mark, and nothing keeps another program out while this window has it open: each window would then save over the other's work.\n\nOpen it anyway?"},
    {LockSharedOnly, "The project file %1 may only be read by this user, and this folder locks a file against other programs only for those who may write it: a second program that reaches the project by another name (a link) is not kept out. Its lock file %2 still marks it as open here for programs that come by this name."},
    {AttributesNotKept, "The project file %1 was saved, but the system did not let the save keep its extended attributes %2 (%3): the saved file lacks them."},
    {FileReplacedBehind, "The project file %1 has been replaced or changed by another program since this window opened or last saved it (%2). Saving now writes over what that program put there.\n\nSave over it anyway? Choose No to keep that file and save this project under another name."},
    {ProjectBeingOpened, "The project file %1 is being opened in %2 on the computer %3 (user %4), which has not opened it yet: it may still be asking for the password or a question there. It is left to that window; please try again once that window has opened the file or given it up."},
    {TableNotLaidOut, "the table \"%1\" is not laid out as the program lays it out (its columns, their types and order, or rules of its own)"},
    {TriggerInDatabase, "its database holds the trigger \"%1\", which would change the project behind the program's back"},
    {ViewInDatabase, "its database holds the view \"%1\", which no version of the program makes"},
    {IndexInDatabase, "its database holds the index \"%1\", which would refuse or fail the program's own changes"},
    {NoHelpFile, "No help file is installed. The program looks for it here:\n%1"},
    {NoHelpViewer, "No program on this computer shows the help file:\n%1"},
    {NoWebBrowser, "No program on this computer opens web pages. The page's address is:\n%1"},
};
// clang-format on

} // namespace

// Looks up a text without asking g_resources, so it gives the table's wording even where a
// resource overrides it. It takes an int rather than an Id, which lets the numbers from AllIds go
// straight in, but also lets in numbers that have no row.
QString BuiltIn(int id)
{
    // A plain walk from the top, so the rows need no order and a new one can go anywhere. A binary
    // search would need the table sorted by id, which nothing here ensures. The loop takes each
    // row by reference, so no row is copied on the way.
    for (const CBuiltIn& entry : s_texts) {
        if (entry.id == id)
            return QString::fromUtf8(entry.text);
    }
    // An id without a row gives a null QString, for which isEmpty is true as well. Get passes it
    // on, so an id unknown to both sources ends as an empty message, with no error raised here.
    return QString();
}

// A new Id needs a row in the table, or this returns an empty text whenever g_resources has none
// for it. The caller fills the markers: from the table, Get(CannotOpenFile) gives "The file %1
// cannot be opened." and the file name has yet to be put in for %1.
QString Get(Id id)
{
    // Fetched before the table is looked at, so BuiltIn runs only when it is needed. The id itself
    // is the key in both places, so the numbers of the resource strings and those of Id must stay
    // the same.
    const QString text = g_resources.GetString(id);
    // An empty text is the one sign of a missing resource that is tested, so a resource left blank
    // cannot silence a message: the built-in wording takes its place. A resource with content is
    // returned as it is, without a check that it has the same markers as the table's text.
    return text.isEmpty() ? BuiltIn(id) : text;
}

// Drawn from the table itself, so a new row appears here without a second list to keep. The ids
// come in the order of the rows, not sorted by value, and each of them has a text in BuiltIn. An
// id that only g_resources knows is not among them.
std::vector<int> AllIds()
{
    // Built anew on each call and handed over by value, so a caller may sort or shorten its list
    // without touching the table or another caller's list.
    std::vector<int> ids;
    // Id converts to int without a cast, in push_back here as in the comparison in BuiltIn; as a
    // scoped enumeration it would need a cast in both.
    for (const CBuiltIn& entry : s_texts)
        ids.push_back(entry.id);
    return ids;
}

} // namespace EngineTexts
