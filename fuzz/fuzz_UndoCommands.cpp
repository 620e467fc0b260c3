// Undo and redo strings replayed on a small project, as the document's Undo
// does: cut into commands, each parsed and run inside one transaction,
// then the balances computed again. The input is the string in UTF-8. A
// failing statement is an SQLite3Exception, which the document reports.

#include "FuzzProject.h"
#include "model/SQLite3Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzProject project;
    const QString commands = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        project.Replay(commands);
    } catch (const SQLite3Exception&) {
    }
    project.Recalculate();
    return 0;
}
