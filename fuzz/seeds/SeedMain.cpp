// Writes the seed corpora of the fuzz targets: ct_fuzz_seeds <corpus folder>
// [<Name>...]. Each target's folder <corpus folder>/<Name>/ is emptied of
// its files first, so a seed that is no longer made does not stay behind.

#include "SeedWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

void CSeedWriter::Add(const QString& fileName, const QByteArray& bytes)
{
    QFile file(QDir(m_folder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        m_bFailed = true;
        return;
    }
    ++m_nCount;
}

std::map<QString, CSeedGenerator>& SeedGenerators()
{
    static std::map<QString, CSeedGenerator> generators;
    return generators;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: ct_fuzz_seeds <corpus folder> [<Name>...]\n");
        return 2;
    }
    const QDir root(args.front());
    const QStringList chosen = args.mid(1);
    bool failed = false;
    for (const auto& [name, generate] : SeedGenerators()) {
        if (!chosen.isEmpty() && !chosen.contains(name))
            continue;
        QDir folder(root.filePath(name));
        if (!QDir().mkpath(folder.path())) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
            return 1;
        }
        for (const QString& old : folder.entryList(QDir::Files))
            folder.remove(old);
        CSeedWriter out(folder.path());
        generate(out);
        std::printf("%s: %d seeds\n", qPrintable(name), out.Count());
        failed = failed || out.Failed() || out.Count() == 0;
    }
    return failed ? 1 : 0;
}
