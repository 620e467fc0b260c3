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
#include <string>

namespace {

const char kProgram[] = "corvane-tovrin-app";

// The folder of this command's own file, with its links resolved.
std::string OwnFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    const std::string self(path, size_t(length));
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    std::string tunables = kProgramAllocatorSettings;
    if (const char* given = std::getenv("GLIBC_TUNABLES"); given && *given)
        tunables += std::string(":") + given;
    setenv("GLIBC_TUNABLES", tunables.c_str(), 1);

    const std::string folder = OwnFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "corvane-tovrin: cannot find the program's folder\n");
        return 127;
    }
    const std::string program = folder + "/" + kProgram;
    execv(program.c_str(), argv);
    std::fprintf(stderr, "corvane-tovrin: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
}
