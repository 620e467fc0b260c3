// Feeds arbitrary bytes to the RTF reader: whatever the input, reading must
// end without a fault and the model must hold only what it promises.
#include "platform/CRtfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const CRtfDocument doc = CRtfReader::ReadBytes(bytes);
    for (const CRtfBlock& block : doc.blocks)
        if (const auto* paragraph = std::get_if<CRtfParagraph>(&block))
            for (const CRtfRun& run : paragraph->runs)
                if (run.picture >= int(doc.pictures.size()))
                    std::abort(); // a run pointing past the pictures

    // Read a part at a time, each part read again alone is the part read
    // with the rest.
    const QString text = QString::fromLatin1(bytes);
    std::vector<std::pair<CRtfDocument, CRtfReader::CPart>> parts;
    CRtfReader::ReadParts(text, 2, [&](CRtfDocument&& part, const CRtfReader::CPart& where) {
        parts.emplace_back(std::move(part), where);
        return true;
    });
    for (size_t i = 0; i < parts.size(); ++i) {
        const qsizetype to = i + 1 < parts.size() ? parts[i + 1].second.from : text.size();
        const CRtfDocument again = CRtfReader::ReadPart(text, parts[i].second, to);
        if (again.blocks.size() != parts[i].first.blocks.size() || again.PlainText() != parts[i].first.PlainText())
            std::abort(); // a part that reads otherwise alone
    }
    return 0;
}
