// The program's command: sets how the C library hands out memory, then runs
// the program itself, which lies beside it, in this same process.
//
// Loading a large project fills hundreds of megabytes in small blocks. By
// default the allocator grows the heaps of the reading threads a page at a
// time, and every new page is a fault of its own; on a virtual machine these
// faults cost more than the reading itself. Heaps grown in larger steps and
// backed by large pages, where the system lends them, cut the start of a
// project of 100,000 transactions by about a fifth. Measured on a busy
// machine with interleaved starts, on two cores and on eight, with the
// system's large pages lent on request ("madvise") and always: only the two
// settings together won everywhere (the program's CPU time to its first
// painted grid down 15 to 30 %), for about 18 MB more memory; either one
// alone did not. The settings take effect
// only when the program is started with them, so they are given here; what
// the caller gave in the same variable comes after them and wins.
#include "app/AllocatorSettings.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Only the C library's functions: a command that loaded the C++ library
// would spend more on loading it than on everything else it does.
namespace {

const char kProgram[] = "corvane-tovrin-app";

// The program's path: the folder of this command's own file, with its links
// resolved, and the program's name. False when it cannot be told.
bool ProgramPath(char* path, size_t size)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return false;
    self[length] = '\0';
    char* slash = std::strrchr(self, '/');
    if (!slash)
        return false;
    *slash = '\0';
    const int written = std::snprintf(path, size, "%s/%s", self, kProgram);
    return written > 0 && size_t(written) < size;
}

} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    // The settings first; what the caller gave in the same variable comes
    // after them and wins.
    const char* given = std::getenv("GLIBC_TUNABLES");
    const bool hasGiven = given && *given;
    const size_t size = sizeof(kProgramAllocatorSettings) + (hasGiven ? std::strlen(given) + 1 : 0);
    char* tunables = static_cast<char*>(std::malloc(size));
    if (!tunables) {
        std::fprintf(stderr, "corvane-tovrin: out of memory\n");
        return 127;
    }
    std::snprintf(tunables, size, hasGiven ? "%s:%s" : "%s", kProgramAllocatorSettings, given);
    setenv("GLIBC_TUNABLES", tunables, 1);
    std::free(tunables);

    char program[PATH_MAX + sizeof(kProgram) + 1];
    if (!ProgramPath(program, sizeof(program))) {
        std::fprintf(stderr, "corvane-tovrin: cannot find the program's folder\n");
        return 127;
    }
    execv(program, argv);
    std::fprintf(stderr, "corvane-tovrin: cannot start %s: %s\n", program, std::strerror(errno));
    return 127;
}
