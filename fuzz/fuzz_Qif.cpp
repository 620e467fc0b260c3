// A QIF file imported into a small project, decoded as the import dialog
// decodes files (UTF-8 with or without its mark, else the legacy code page).

#include "FuzzImport.h"
#include "exchange/CQifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzImport::Import(data, size, [](CImportTarget& target, const CImportText& text) { CQifReader(target).Read(text); });
    return 0;
}
