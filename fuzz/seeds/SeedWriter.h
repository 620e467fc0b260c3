#pragma once

// The seed corpora of the fuzz targets are made by the program's own
// writers. Each fuzz target <Name> has a file seeds_<Name>.cpp here that
// registers its generator with CT_FUZZ_SEEDS(<Name>); ct_fuzz_seeds runs
// them into <corpus folder>/<Name>/.

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>

class CSeedWriter
{
public:
    explicit CSeedWriter(QString folder) : m_folder(std::move(folder)) {}
    // Writes one seed file; false (and the program fails) when it cannot.
    void Add(const QString& fileName, const QByteArray& bytes);
    bool Failed() const { return m_bFailed; }
    int Count() const { return m_nCount; }

private:
    QString m_folder;
    bool m_bFailed = false;
    int m_nCount = 0;
};

using CSeedGenerator = std::function<void(CSeedWriter&)>;

// The generators by target name.
std::map<QString, CSeedGenerator>& SeedGenerators();

struct CSeedRegistration
{
    CSeedRegistration(const char* name, CSeedGenerator generator)
    {
        SeedGenerators()[QString::fromLatin1(name)] = std::move(generator);
    }
};

#define CT_FUZZ_SEEDS(Name)                                                                                           \
    static void Seeds_##Name(CSeedWriter& out);                                                                        \
    static const CSeedRegistration s_seeds_##Name(#Name, &Seeds_##Name);                                               \
    static void Seeds_##Name(CSeedWriter& out)
