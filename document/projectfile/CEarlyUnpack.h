#pragma once

#include "document/projectfile/CProjectContainer.h"

#include <QString>

#include <future>
#include <memory>
#include <utility>

// A project file read on a thread of its own into a staging folder, ahead of
// the open that will take it, without a password prompt (a file that asks
// for one comes back cancelled, and the open reads it itself). The staging
// folder goes with the object unless an open took its files.
class CEarlyUnpack
{
public:
    // Starts reading the file into a new staging folder in the work folder;
    // null when the file is not there or no staging folder can be made.
    static std::shared_ptr<CEarlyUnpack> Start(const QString& strPath, const QString& strWorkFolder);
    // A new staging folder in the work folder: the items are unpacked into
    // a folder of their own first, since their stored names may be those of
    // the working files in use right now. Empty when it cannot be made.
    static QString NewStagingFolder(const QString& strWorkFolder);

    ~CEarlyUnpack();
    CEarlyUnpack(const CEarlyUnpack&) = delete;
    CEarlyUnpack& operator=(const CEarlyUnpack&) = delete;

    const QString& Path() const { return m_strPath; }
    bool IsRunning() const;
    // Waits for the read; its result and staging folder (now the caller's)
    // when it is of the path, read whole, and the file has not changed
    // since. False when the open is to read the file itself.
    bool Take(const QString& strPath, CReadResult& read, QString& strStaging);

private:
    CEarlyUnpack(const QString& strPath, const QString& strStaging);

    const QString m_strPath;
    const QString m_strStaging;
    // The file's size and time of last change when the read began.
    const std::pair<qint64, qint64> m_stamp;
    std::future<CReadResult> m_read;
    bool m_bTaken = false;
};
