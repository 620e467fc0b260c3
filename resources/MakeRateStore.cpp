// Writes the seed rate store the program ships: a new store exactly as the
// rate store creates one when its file is missing (every rate 1.0).
#include "model/CRateManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path of default.dat>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    CRateManager store;
    store.Open(path);
    if (!store.IsOpen()) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    store.Close();
    if (QFileInfo(path).size() != CRateManager::FileBytes) {
        std::fprintf(stderr, "%s has the wrong size\n", argv[1]);
        return 1;
    }
    return 0;
}
