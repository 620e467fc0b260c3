/*
 * Tests a rate store that keeps one float for each date slot and currency behind a three-integer
 * header. Most tests open a store on a fresh path, set rates, then check either the answers it
 * gives or the raw bytes it leaves on disk. Rates set in memory reach the file when the store is
 * closed, destroyed or opened on another path, so tests that read bytes let go of the store first.
 * One filled store, prepared before the tests run, serves as the source of lookups and of file
 * images. The later tests compare stores read in the background, or at the first question, with
 * one read at once.
 */
#include "model/CRateManager.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>

namespace {

// Rebuilds the float from its little-endian bit pattern, so the check gives the same result on any
// host byte order. The copy through memcpy avoids reading an integer as a float through a cast
// pointer. The caller must make sure that four bytes exist at the offset.
float FloatAt(const QByteArray& bytes, qint64 offset)
{
    const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reverse of FloatAt: overwrites four bytes in place and never grows the array, so the offset must
// already lie inside it.
void PutFloat(QByteArray& bytes, qint64 offset, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint32>(bits, bytes.data() + offset);
}

// A file that cannot be opened gives an empty array, the same as an empty file. Tests that compare
// two results this way therefore also pass when both files are absent, which the cases with an
// uncreatable store rely on.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content; Truncate drops the tail of a longer earlier file. A partial write
// counts as failure.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs initTestCase before the other slots, and calls a slot ending in _data to build the
// table for the test of the same name. The private section after the slots holds a helper that
// must not run as a test.
class tst_RateManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the names handed out, so no two calls of NewPath in one run give the same path and
    // tests cannot meet each other's files.
    int m_nFile = 0;
    // Filled once in initTestCase and then only read by the tests. It is declared after m_dir so
    // that it is destroyed first, while the directory holding its file still exists.
    std::unique_ptr<CRateManager> m_pFilled;

    // Only makes a name, rates-1.dat, then rates-2.dat and so on. No file exists there until a
    // store or a test creates it.
    QString NewPath() { return m_dir.filePath(QString("rates-%1.dat").arg(++m_nFile)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pFilled = std::make_unique<CRateManager>();
        m_pFilled->Open(NewPath());
        // The setters take rate, day, month, year, currency, while GetRate and GetOffset take
        // year, month, day, currency. The order of these three fills matters: 31.0 replaces 30.5
        // from the 20th on, then 29.0 replaces the remaining 30.5 from the 15th and stops at the
        // 20th, where the rate differs.
        m_pFilled->SetRateFillForward(30.5f, 10, 3, 2012, 118);
        m_pFilled->SetRateFillForward(31.0f, 20, 3, 2012, 118);
        m_pFilled->SetRateFillForward(29.0f, 15, 3, 2012, 118);
    }

    void aNewStoreHoldsOneForEveryDayOf32Years()
    {
        const QString path = NewPath();
        {
            CRateManager store;
            store.Open(path);
            QVERIFY(store.IsOpen());
        }
        const QByteArray bytes = ReadAll(path);
        // 12 header bytes plus 4 bytes for each of 32 years x 12 months x 32 day slots x 170
        // currencies: 2,088,960 rates, or 8,355,840 bytes, plus 12.
        QCOMPARE(bytes.size(), 8355852);
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData()), 2000);
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 4), 1);
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 8), 1);
        // Starts after the year, month and day of the first slot. A plain comparison with QFAIL
        // reports the first wrong offset without a test macro call for each of the two million
        // rates.
        for (qint64 offset = 12; offset < bytes.size(); offset += 4) {
            if (FloatAt(bytes, offset) != 1.0f)
                QFAIL(qPrintable(QString("rate at offset %1 is not 1.0").arg(offset)));
        }
    }

    // The build writes the shipped seed store next to the program.
    void theShippedSeedStoreIsANewStore()
    {
        const QByteArray shipped = ReadAll(QStringLiteral(CT_INSTALL_DIR "/Resources/default.dat"));
        const QString path = NewPath();
        {
            CRateManager store;
            store.Open(path);
        }
        // Checked before the content so that a seed file that is absent, which reads as empty,
        // shows up as a wrong size.
        QCOMPARE(shipped.size(), 8355852);
        QVERIFY(shipped == ReadAll(path));
    }

    void aRateIsReadAtItsSlot()
    {
        const QString path = NewPath();
        CRateManager store;
        store.Open(path);
        // Year, month, day and currency count from zero here: 2012 is year 12, March is 2, the
        // 15th is 14 and currency 144 is 143. A year takes 65280 rates, a month 5440 and a day
        // 170, giving rate 796763 and byte 3187064.
        const qint64 offset = 12 + 4 * (12 * 65280 + 2 * 5440 + 14 * 170 + 143);
        QCOMPARE(store.GetOffset(2012, 3, 15, 144), offset);
        store.SetRate(0.75f, 15, 3, 2012, 144);
        // The new rate is held in memory until the store closes, so the file is read only after
        // this.
        store.Close();
        QCOMPARE(FloatAt(ReadAll(path), offset), 0.75f);
        QCOMPARE(QFileInfo(path).size(), 8355852);
    }

    void lookupsAcrossMonthsAndYears_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<float>("expected");

        // After 30.5 from 10 March 2012, 31.0 from 20 March and 29.0 from
        // 15 March for currency 118.
        QTest::newRow("9 March 2012") << 2012 << 3 << 9 << 1.0f;
        QTest::newRow("10 March 2012") << 2012 << 3 << 10 << 30.5f;
        QTest::newRow("14 March 2012") << 2012 << 3 << 14 << 30.5f;
        QTest::newRow("15 March 2012") << 2012 << 3 << 15 << 29.0f;
        QTest::newRow("19 March 2012") << 2012 << 3 << 19 << 29.0f;
        QTest::newRow("20 March 2012") << 2012 << 3 << 20 << 31.0f;
        QTest::newRow("31 March 2012") << 2012 << 3 << 31 << 31.0f;
        // Each month has 32 day slots whatever its length, so day 32 is a valid slot and a fill
        // runs through it on its way to the next month. Day 33 is the first one refused.
        QTest::newRow("32nd slot of March") << 2012 << 3 << 32 << 31.0f;
        QTest::newRow("1 April 2012") << 2012 << 4 << 1 << 31.0f;
        QTest::newRow("31 December 2012") << 2012 << 12 << 31 << 31.0f;
        QTest::newRow("1 January 2013") << 2013 << 1 << 1 << 31.0f;
        QTest::newRow("28 February 2011") << 2011 << 2 << 28 << 1.0f;
        // Years outside the range are read as the nearest end, 2000 or 2030, whereas a month, day
        // or currency out of range gives 0.
        QTest::newRow("1995 reads 2000") << 1995 << 3 << 20 << 1.0f;
        QTest::newRow("2031 reads 2030") << 2031 << 3 << 20 << 31.0f;
        QTest::newRow("currency 0") << 2012 << 3 << 20 << 0.0f;
        QTest::newRow("month 13") << 2012 << 13 << 20 << 0.0f;
        QTest::newRow("month 0") << 2012 << 0 << 20 << 0.0f;
        QTest::newRow("day 33") << 2012 << 3 << 33 << 0.0f;
        QTest::newRow("day 0") << 2012 << 3 << 0 << 0.0f;
    }
    void lookupsAcrossMonthsAndYears()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(float, expected);
        CRateManager* store = m_pFilled.get();
        // The row's name selects the currency, so renaming the "currency 0" row would make it look
        // up 118 and get 31.0 instead of 0.
        const int currency = QByteArray(QTest::currentDataTag()) == "currency 0" ? 0 : 118;
        QCOMPARE(store->GetRate(year, month, day, currency), expected);
        // Neighbouring currencies are never touched.
        if (currency == 118) {
            // An expected 0 in a row for currency 118 means the date itself is refused, so the
            // neighbours answer 0 too. For a valid date they still hold the 1.0 of a new store.
            QCOMPARE(store->GetRate(year, month, day, 117), expected == 0.0f ? 0.0f : 1.0f);
            QCOMPARE(store->GetRate(year, month, day, 119), expected == 0.0f ? 0.0f : 1.0f);
        }
    }

    void fillingForwardStopsAtTheNextDifferentRate()
    {
        CRateManager store;
        store.Open(NewPath());
        store.SetRateFillForward(2.0f, 1, 1, 2013, 47);
        // Starts on a run of 1.0 and overwrites it through the 30th, 31st and 32nd slots of
        // December. It stops at 1 January 2013, which already holds 2.0, so that rate stays in
        // force to the end of 2030.
        store.SetRateFillForward(3.0f, 30, 12, 2012, 47);
        QCOMPARE(store.GetRate(2012, 12, 29, 47), 1.0f);
        QCOMPARE(store.GetRate(2012, 12, 30, 47), 3.0f);
        QCOMPARE(store.GetRate(2012, 12, 32, 47), 3.0f);
        QCOMPARE(store.GetRate(2013, 1, 1, 47), 2.0f);
        QCOMPARE(store.GetRate(2030, 12, 32, 47), 2.0f);
    }

    void writesOutsideTheDataAreRefused()
    {
        CRateManager store;
        store.Open(NewPath());
        // Year 2032 would be year 32 counted from zero, and 12 + 4 * 32 * 65280 is 8355852,
        // exactly the file size and so one past the last rate.
        store.SetRate(5.0f, 1, 1, 2032, 1);
        QCOMPARE(store.GetOffset(2032, 1, 1, 1), -1);
        // Out-of-range fields would land on another currency's or day's slot.
        store.SetRate(5.0f, 1, 1, 2012, 171);
        store.SetRateFillForward(5.0f, 33, 1, 2012, 1);
        store.SetRate(5.0f, 1, 13, 2012, 1);
        // These are the slots the three refused writes would have hit: currency 171 runs on into
        // currency 1 of the next day, day 33 of January into 1 February, and month 13 into January
        // 2013.
        QCOMPARE(store.GetRate(2012, 1, 2, 1), 1.0f);
        QCOMPARE(store.GetRate(2012, 2, 1, 1), 1.0f);
        QCOMPARE(store.GetRate(2013, 1, 1, 1), 1.0f);
        // A rate that is not a number is never stored.
        store.SetRate(std::numeric_limits<float>::quiet_NaN(), 1, 1, 2012, 1);
        store.SetRateFillForward(std::numeric_limits<float>::infinity(), 1, 1, 2012, 1);
        QCOMPARE(store.GetRate(2012, 1, 1, 1), 1.0f);
    }

    // Opening another file while one is open writes the first one back and
    // never carries its rates over to the second.
    void openingAnotherFileClosesTheFirst()
    {
        const QString first = NewPath();
        const QString second = NewPath();
        {
            // Creates the second file beforehand, so that opening it later reads an existing store
            // instead of making a new one.
            CRateManager seed;
            seed.Open(second);
        }
        CRateManager store;
        store.Open(first);
        store.SetRate(9.0f, 1, 1, 2010, 5);
        store.Open(second);
        QVERIFY(store.IsOpen());
        QCOMPARE(store.GetPath(), second);
        QCOMPARE(store.GetRate(2010, 1, 1, 5), 1.0f);
        store.Close();
        CRateManager check;
        check.Open(first);
        QCOMPARE(check.GetRate(2010, 1, 1, 5), 9.0f);
        check.Open(second);
        QCOMPARE(check.GetRate(2010, 1, 1, 5), 1.0f);
    }

    void aClosedStoreAnswersZero()
    {
        CRateManager store;
        QCOMPARE(store.GetRate(2012, 3, 15, 144), 0.0f);
        store.Open(NewPath());
        store.Close();
        QVERIFY(!store.IsOpen());
        QCOMPARE(store.GetRate(2012, 3, 15, 144), 0.0f);
        QVERIFY(!store.SaveCopyTo(NewPath()));
    }

    void anExistingStoreIsReadWithItsHeader()
    {
        const QString path = NewPath();
        {
            CRateManager store;
            store.Open(path);
            store.SetRate(4.0f, 2, 1, 2000, 3);
        }
        QByteArray bytes = ReadAll(path);
        // A store whose first day is 2 January 2000: the same bytes read one
        // day later.
        qToLittleEndian<qint32>(2, bytes.data() + 8);
        const QString shifted = NewPath();
        QFile file(shifted);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        CRateManager store;
        store.Open(shifted);
        QVERIFY(store.IsOpen());
        // The rate was stored as rate 172 counted from zero: one day of 170 plus currency index 2.
        // With the first slot now on 2 January, the same position means 3 January.
        QCOMPARE(store.GetRate(2000, 1, 3, 3), 4.0f);
        QCOMPARE(store.GetRate(2000, 1, 1, 3), 0.0f); // before the first slot
    }

    void aShortStoreAnswersZeroBeyondItsEnd()
    {
        const QString path = NewPath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Room for the header and a single day of 170 currencies, 692 bytes, so 2 January already
        // lies past the end.
        QByteArray bytes(12 + 4 * 170, '\0');
        qToLittleEndian<qint32>(2000, bytes.data());
        qToLittleEndian<qint32>(1, bytes.data() + 4);
        qToLittleEndian<qint32>(1, bytes.data() + 8);
        PutFloat(bytes, 12 + 4 * 143, 2.5f);
        file.write(bytes);
        file.close();
        CRateManager store;
        store.Open(path);
        QCOMPARE(store.GetRate(2000, 1, 1, 144), 2.5f);
        QCOMPARE(store.GetRate(2000, 1, 2, 144), 0.0f);
        // The fill has only one slot to write before the data ends. It must stop there and not
        // lengthen the file.
        store.SetRateFillForward(3.0f, 1, 1, 2000, 144);
        store.Close();
        QCOMPARE(QFileInfo(path).size(), bytes.size());
    }

    // Rate files come out of project files made elsewhere: one larger than
    // a rate store can be is not loaded.
    void anOversizedStoreIsRefused()
    {
        const QString path = NewPath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One rate more than a full store, the smallest whole-rate excess. The size is checked
        // again at the end, since a refused file must be left as it was.
        QVERIFY(file.resize(8355852 + 4));
        file.close();
        CRateManager store;
        store.Open(path);
        QVERIFY(!store.IsOpen());
        QCOMPARE(store.GetRate(2012, 3, 15, 144), 0.0f);
        QCOMPARE(QFileInfo(path).size(), 8355852 + 4);
    }

    void aStoreThatCannotBeCreatedStaysClosed()
    {
        const QString blocker = NewPath();
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        CRateManager store;
        // The parent of this path is a regular file, not a directory, so nothing can be created
        // below it.
        store.Open(blocker + "/default.dat");
        QVERIFY(!store.IsOpen());
    }

    void aCopyHoldsTheImageAsItIsNow()
    {
        CRateManager store;
        const QString path = NewPath();
        store.Open(path);
        store.SetRate(7.0f, 1, 6, 2015, 20);
        const QString copy = NewPath();
        QVERIFY(store.SaveCopyTo(copy));
        CRateManager other;
        other.Open(copy);
        QCOMPARE(other.GetRate(2015, 6, 1, 20), 7.0f);
        // The file itself still holds the rates it was opened with.
        const QString fileCopy = NewPath();
        // SaveCopyTo writes the image in memory, with 7.0, while CopyFileTo copies the file on
        // disk, which still has 1.0 because the store has not been closed.
        QVERIFY(store.CopyFileTo(fileCopy));
        QCOMPARE(FloatAt(ReadAll(fileCopy), store.GetOffset(2015, 6, 1, 20)), 1.0f);
        QVERIFY(!store.SaveCopyTo(blockerPath()));
    }

    // The save worker copies the image while the user-interface thread keeps
    // writing rates; every copy must be a whole store.
    void copyingWhileRatesAreWrittenGivesWholeStores()
    {
        CRateManager store;
        store.Open(NewPath());
        std::atomic<bool> done = false;
        std::thread writer([&] {
            // The remainders keep each write in range: days 1 to 28, months 1 to 12, years 2001 to
            // 2029, currencies 1 to 170. The starting points vary so that the fills differ in
            // length while copies are taken.
            for (int i = 0; i < 200; ++i)
                store.SetRateFillForward(float(2 + i), 1 + i % 28, 1 + i % 12, 2001 + i % 29, 1 + i % 170);
            done = true;
        });
        int copies = 0;
        bool whole = true;
        // Makes at least two copies even if the writer finishes first. Failures are only collected
        // in a flag: QVERIFY would return from the function here, and destroying a thread that has
        // not been joined ends the program.
        while (!done || copies < 2) {
            const QString copy = NewPath();
            const QByteArray bytes = store.SaveCopyTo(copy) ? ReadAll(copy) : QByteArray();
            whole = whole && bytes.size() == 8355852 && qFromLittleEndian<qint32>(bytes.constData()) == 2000;
            QFile::remove(copy);
            ++copies;
        }
        writer.join();
        QVERIFY(whole);
        // Currency 1 is written twice, by i = 0 and i = 170. The second fill starts on 3 March
        // 2026, so the first day of 2001 must still hold 2.0 from the first.
        QCOMPARE(store.GetRate(2001, 1, 1, 1), 2.0f);
    }

    // A store opened in the background, or read only when first asked,
    // answers every question as one opened at once, whatever the file is
    // and whichever question comes first (each of them waits for, or does,
    // the reading).
    void aStoreOpenedInBackgroundAnswersAsOneOpenedAtOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("firstQuestion");
        QTest::addColumn<bool>("whenAsked");
        const QStringList files = {"filled", "shifted", "short", "oversized", "missing", "uncreatable"};
        // The position in this list is the number the test switches on, so the order here and the
        // case labels must change together. Six files, eight questions and two ways of opening
        // give 96 rows.
        const QStringList questions = {"rate", "open", "image", "close", "swap", "copy", "set rate", "reopen"};
        for (const bool whenAsked : {false, true})
            for (const QString& file : files)
                for (int question = 0; question < questions.size(); ++question)
                    QTest::addRow("%s, %s first, %s", qPrintable(file), qPrintable(questions[question]),
                                  whenAsked ? "read when asked" : "read in background")
                        << file << question << whenAsked;
    }
    void aStoreOpenedInBackgroundAnswersAsOneOpenedAtOnce()
    {
        QFETCH(QString, file);
        QFETCH(int, firstQuestion);
        QFETCH(bool, whenAsked);
        const QString path = NewPath();
        if (file == "uncreatable") {
            QFile blocker(path);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (file != "missing") {
            // The variants are cut from one full image: a header moved on by a day, a file ending
            // after 40 day slots, and a file one rate too long. "filled" uses the image unchanged.
            QByteArray bytes = m_pFilled->GetImage();
            if (file == "shifted")
                qToLittleEndian<qint32>(2, bytes.data() + 8);
            else if (file == "short")
                bytes.truncate(12 + 4 * 170 * 40);
            else if (file == "oversized")
                bytes.append(4, '\0');
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        const QString storePath = file == "uncreatable" ? path + "/default.dat" : path;
        // A second file of the same bytes, read at once.
        const QString twin = file == "uncreatable" ? storePath : NewPath();
        if (QFileInfo::exists(storePath))
            QVERIFY(QFile::copy(storePath, twin));
        CRateManager atOnce;
        atOnce.Open(twin);

        CRateManager inBackground;
        if (whenAsked)
            inBackground.OpenWhenAsked(storePath);
        else
            inBackground.OpenInBackground(storePath);
        CRateManager other;
        other.Open(NewPath());
        // Set only in memory and not written back, which lets the "reopen" case tell the file's
        // 1.0 from this store's 6.0.
        other.SetRate(6.0f, 1, 1, 2001, 7);
        const QString copy = NewPath();
        switch (firstQuestion) {
        case 0:
            QCOMPARE(inBackground.GetRate(2012, 3, 20, 118), atOnce.GetRate(2012, 3, 20, 118));
            break;
        case 1:
            QCOMPARE(inBackground.IsOpen(), atOnce.IsOpen());
            break;
        case 2:
            QCOMPARE(inBackground.GetImage(), atOnce.GetImage());
            break;
        case 3:
            inBackground.Close();
            QVERIFY(!inBackground.IsOpen());
            break;
        case 4:
            // Traded twice: the store comes back as it was read.
            inBackground.Swap(other);
            QCOMPARE(other.GetImage(), atOnce.GetImage());
            inBackground.Swap(other);
            break;
        case 5:
            QCOMPARE(inBackground.SaveCopyTo(copy), atOnce.IsOpen());
            if (atOnce.IsOpen())
                QCOMPARE(ReadAll(copy), atOnce.GetImage());
            break;
        case 6:
            inBackground.SetRate(8.0f, 1, 1, 2000, 1);
            atOnce.SetRate(8.0f, 1, 1, 2000, 1);
            break;
        case 7:
            // Opening another file first lets go of this one, which keeps
            // its bytes.
            inBackground.OpenInBackground(other.GetPath());
            QCOMPARE(inBackground.GetRate(2001, 1, 1, 7), 1.0f);
            QCOMPARE(ReadAll(storePath), ReadAll(twin));
            // Returns early because the store now belongs to another path, so the shared checks
            // below would compare the wrong files.
            return;
        }
        // After "close" the store is shut while its twin is still open, so their answers are meant
        // to differ and are not compared.
        if (firstQuestion != 3) {
            QCOMPARE(inBackground.IsOpen(), atOnce.IsOpen());
            QCOMPARE(inBackground.GetImage(), atOnce.GetImage());
            // The dates also reach the edges: March 2012 lies past the end of the short file, and
            // 1 January 2000 comes before the first slot of the shifted one.
            for (const auto& [year, month, day, currency] :
                 {std::tuple{2012, 3, 20, 118}, std::tuple{2000, 1, 1, 1}, std::tuple{2000, 1, 2, 3}})
                QCOMPARE(inBackground.GetRate(year, month, day, currency), atOnce.GetRate(year, month, day, currency));
            QCOMPARE(inBackground.GetOffset(2012, 3, 20, 118), atOnce.GetOffset(2012, 3, 20, 118));
        }
        // Holds for the closed store as well: closing does not clear the path.
        QCOMPARE(inBackground.GetPath(), storePath);
        inBackground.Close();
        atOnce.Close();
        // Closing writes back what was set, and nothing else.
        QCOMPARE(ReadAll(storePath), ReadAll(twin));
    }

    // A store read only when asked is read then, not when opened: what the
    // file holds at the first question is what it answers; let go of
    // before any question, it leaves its file alone, even one gone since.
    void aStoreOpenedWhenAskedReadsItsFileAtTheFirstQuestion_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("asked after the file changed") << "asked";
        QTest::newRow("closed after the file went") << "closed";
        QTest::newRow("opened on another file after the file went") << "reopened";
    }
    void aStoreOpenedWhenAskedReadsItsFileAtTheFirstQuestion()
    {
        QFETCH(QString, then);
        const QString path = NewPath();
        QByteArray bytes = m_pFilled->GetImage();
        QVERIFY(WriteAll(path, bytes));
        CRateManager store;
        store.OpenWhenAsked(path);
        // Asking for the path must not start the reading, or the rate changed below would be
        // missed.
        QCOMPARE(store.GetPath(), path);
        if (then == "asked") {
            // The offset comes from the filled store, which has the same header, so that the store
            // under test gets no question about its data before the file changes.
            PutFloat(bytes, m_pFilled->GetOffset(2000, 1, 1, 1), 9.5f);
            QVERIFY(WriteAll(path, bytes));
            QCOMPARE(store.GetRate(2000, 1, 1, 1), 9.5f);
            QVERIFY(store.IsOpen());
            store.Close();
            QCOMPARE(ReadAll(path), bytes);
            return;
        }
        QVERIFY(QFile::remove(path));
        if (then == "closed") {
            store.Close();
            QVERIFY(!store.IsOpen());
        } else {
            const QString other = NewPath();
            store.Open(other);
            QVERIFY(store.IsOpen());
            QCOMPARE(store.GetPath(), other);
            store.Close();
        }
        // Neither Close nor Open on another path may write the first file back, as it was never
        // read; it would reappear here if they did.
        QVERIFY(!QFileInfo::exists(path));
    }

private:
    // Gives a path that cannot be written, by placing it below an empty regular file. The file
    // object closes on return, but the file stays and blocks the path.
    QString blockerPath()
    {
        const QString blocker = NewPath();
        QFile file(blocker);
        file.open(QIODevice::WriteOnly);
        return blocker + "/copy.dat";
    }
};

// Runs the tests without creating an application object. The moc output is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(tst_RateManager)
#include "tst_RateManager.moc"
