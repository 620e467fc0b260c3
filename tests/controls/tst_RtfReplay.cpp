#include "controls/CRtfTextBuilder.h"
#include "controls/CRtfWriter.h"
#include "platform/CRtfReader.h"
#include "tests/TestDataDir.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextDocument>

#include <random>

namespace {

QString FuzzDir()
{
    return TestDataDir() + QStringLiteral("/../fuzz");
}

QList<QByteArray> Inputs(const QString& folder)
{
    QList<QByteArray> inputs;
    const QDir dir(FuzzDir() + u'/' + folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            inputs << file.readAll();
    }
    return inputs;
}

// Reads, shows, writes and reads again. The written RTF must be plain ASCII,
// and showing it again must give the same text, position for position.
// Returns an empty string when all holds, else what went wrong.
QString CheckRoundTrip(const QByteArray& input)
{
    QTextDocument shown;
    CRtfTextBuilder::Build(CRtfReader::ReadBytes(input), &shown, QTextCharFormat());
    const QByteArray written = CRtfWriter::Write(&shown);
    for (char c : written)
        if (uchar(c) > 0x7E || (uchar(c) < 0x20 && c != '\n'))
            return QStringLiteral("written RTF holds byte %1").arg(uchar(c));
    QTextDocument again;
    CRtfTextBuilder::Build(CRtfReader::ReadBytes(written), &again, QTextCharFormat());
    if (again.toRawText() != shown.toRawText())
        return QStringLiteral("text changed: [%1] became [%2]").arg(shown.toRawText(), again.toRawText());
    return {};
}

// Pieces of RTF that mutations splice in, so the mutants reach the reader's
// structure rather than only its plain text.
const char* const kTokens[] = {"{",        "}",         "\\",       "\\'",       "\\'e",     "\\u",
                               "\\u-",     "\\uc0",     "\\uc3",    "\\bin",     "\\bin5 ",  "\\par",
                               "\\pard",   "\\intbl",   "\\cell",   "\\row",     "\\trowd",  "\\cellx99",
                               "\\pict",   "\\pngblip", "\\*",      "\\fonttbl", "\\f1",     "\\fcharset204",
                               "\\colortbl", "\\red9;", "\\cf1",    "\\b",       "\\i0",     "99999999999",
                               "-",        " ",         "\\line",   "\\tab",     "\\qc",     "\\li-720",
                               "\\clcbpat1", "\\shppict", "\\fldinst", "\xc3\xa9", "\xff",   "\\rtf1"};

QByteArray Mutate(QByteArray data, std::mt19937& random)
{
    const int steps = 1 + int(random() % 4);
    for (int s = 0; s < steps; ++s) {
        const qsizetype size = data.size();
        const qsizetype at = size > 0 ? qsizetype(random() % quint32(size + 1)) : 0;
        switch (random() % 6) {
        case 0: // flip a byte
            if (size > 0)
                data[at % size] = char(data[at % size] ^ (1u << (random() % 8)));
            break;
        case 1: // splice in a token
            data.insert(at, kTokens[random() % std::size(kTokens)]);
            break;
        case 2: // cut a stretch
            data.remove(at, qsizetype(random() % 16));
            break;
        case 3: // repeat a stretch
            data.insert(at, data.mid(at, qsizetype(random() % 32)));
            break;
        case 4: // cut the end off
            data.truncate(at);
            break;
        default: // a random byte
            data.insert(at, char(random() % 256));
            break;
        }
    }
    return data.left(8192);
}

} // namespace

// The committed corpus and regressions of the RTF reader, and a bounded
// mutation loop over them with a fixed seed, so every run tries the same
// inputs and a failure can be replayed.
class tst_RtfReplay : public QObject
{
    Q_OBJECT
private slots:
    void committedInputsReadShowAndWriteBack_data()
    {
        QTest::addColumn<QByteArray>("input");
        for (const char* folder : {"corpus/Rtf", "regressions/Rtf"}) {
            const QDir dir(FuzzDir() + u'/' + QString::fromLatin1(folder));
            const QStringList names = dir.entryList(QDir::Files, QDir::Name);
            QVERIFY2(!names.isEmpty(), folder);
            for (const QString& name : names) {
                QFile file(dir.filePath(name));
                QVERIFY(file.open(QIODevice::ReadOnly));
                QTest::newRow(qPrintable(QString::fromLatin1(folder) + u'/' + name)) << file.readAll();
            }
        }
    }
    void committedInputsReadShowAndWriteBack()
    {
        QFETCH(QByteArray, input);
        const QString problem = CheckRoundTrip(input);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void mutatedInputsReadShowAndWriteBack()
    {
        QList<QByteArray> seeds = Inputs(QStringLiteral("corpus/Rtf")) + Inputs(QStringLiteral("regressions/Rtf"));
        QVERIFY(!seeds.isEmpty());
        for (QByteArray& seed : seeds)
            seed = seed.left(2048); // the deep-nesting case would only slow the loop down
        std::mt19937 random(20261214);
        const int rounds = 500;
        for (int round = 0; round < rounds; ++round) {
            const QByteArray input = Mutate(seeds[qsizetype(random() % quint32(seeds.size()))], random);
            const QString problem = CheckRoundTrip(input);
            if (!problem.isEmpty())
                QFAIL(qPrintable(QStringLiteral("round %1, input [%2]: %3")
                                     .arg(round)
                                     .arg(QString::fromLatin1(input.toPercentEncoding(" {}\\")), problem)));
        }
    }
};

QTEST_MAIN(tst_RtfReplay)
#include "tst_RtfReplay.moc"
