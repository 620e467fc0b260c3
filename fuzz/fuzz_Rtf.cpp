// Feeds arbitrary bytes to the RTF reader: whatever the input, reading must
// end without a fault and the model must hold only what it promises.
#include "platform/CRtfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const CRtfDocument doc = CRtfReader::ReadBytes(bytes);
    for (const CRtfBlock& block : doc.blocks)
        if (const auto* paragraph = std::get_if<CRtfParagraph>(&block))
            for (const CRtfRun& run : paragraph->runs)
                if (run.picture >= int(doc.pictures.size()))
                    std::abort(); // a run pointing past the pictures
    return 0;
}
