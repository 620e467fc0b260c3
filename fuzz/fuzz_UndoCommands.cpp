// Undo and redo strings replayed on the small project, as the document's
// Undo does: cut into commands, each parsed and run inside one transaction,
// then the balances computed again when the replay changed anything. The
// input is the string in UTF-8. A failing statement is an SQLite3Exception,
// which the document reports. The project is kept from one input to the next
// and brought back after each (FuzzKeptProject.h).

#include "FuzzKeptProject.h"
#include "model/SQLite3Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CKeptProject kept;
    CFuzzProject& project = kept.Project();
    const QString commands = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        project.Replay(commands);
    } catch (const SQLite3Exception&) {
    }
    if (kept.Changed())
        project.Recalculate();
    kept.Restore();
    return 0;
}
