// The reader of older project files ("[ZQF-3.0]" to "[ZQF-3.3]"): any bytes
// end in a project read whole or in a refusal with a reason.

#include "FuzzTools.h"
#include "document/COlderProject.h"
#include "document/COlderProjectReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    COlderProjectReader reader;
    COlderProject project;
    reader.Read(FuzzTools::Bytes(data, size), project);
    return 0;
}
