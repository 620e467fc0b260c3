// Projects made by the program's own commands, with the input as the run's
// choices (ProjectRun.h): every save must open again as it was saved. A
// failure names the commands that led to it and ends the run.

#include "FuzzTools.h"
#include "ProjectRun.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The run writes the remembered values and working files; a fuzzing
// session keeps them out of the user's own folders.
struct CPrivateFolders
{
    QTemporaryDir dir;
    CPrivateFolders()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const QString folder = QDir(dir.path()).filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(name, QFile::encodeName(folder));
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CPrivateFolders folders;
    // Saves report back through the event loop.
    static int argc = 1;
    static char name[] = "fuzz_ProjectRun";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* const pApp = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)pApp;

    ProjectRun::CProjectRun run(FuzzTools::Bytes(data, size));
    const QString failure = run.Run(60, 15);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
