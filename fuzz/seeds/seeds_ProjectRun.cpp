// Choices for the project runs: the bytes of fixed seeds, as the suite's
// runs take them.

#include "SeedWriter.h"

#include <random>

CT_FUZZ_SEEDS(ProjectRun)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        std::mt19937 random(seed);
        QByteArray bytes(1200, '\0');
        for (char& byte : bytes)
            byte = char(random() & 0xff);
        out.Add(QStringLiteral("seed-%1").arg(seed), bytes);
    }
}
