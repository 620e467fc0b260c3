#pragma once

#include <QString>

// The folder of one run of the program inside the private temporary folder,
// "run-<id>", held by the lock file "run-<id>.lock" beside it for as long as
// the run lives. A run that is killed leaves its folder (working files,
// snapshots, half-built zip parts) and its temporary project files behind;
// the next start removes the folders of runs whose lock is stale, and the
// project folders it opens lose the temporary files of runs that are gone.
// A lock held by a running instance is never taken, so its files stay.
class CRunFolder
{
public:
    // This run's folder inside the private temporary folder, made with its
    // lock on first use; empty when the private folder is empty or the
    // folder cannot be made. The folder and its lock go when the program
    // ends normally.
    static QString PathIn(const QString& privateFolder);
    // This run's id, "<host>-<random>" in lower-case hexadecimal, which the
    // temporary files of its saves carry in their names.
    static QString Id();
    // The part of a temporary project file's name that marks it as this
    // run's: ".~tovrin.<id>.".
    static QString TempFileTag();
    // Removes the folders (and lock files) of the runs in the private folder
    // whose lock is not held by a live process.
    static void SweepStaleRuns(const QString& privateFolder);
    // Removes the temporary project files in the folder that runs on this
    // machine left when they ended without finishing their save: files of
    // this user tagged with the id of a run whose lock in the private folder
    // is no longer held.
    static void SweepProjectFolder(const QString& folder, const QString& privateFolder);
};
