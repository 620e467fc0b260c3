#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <future>
#include <mutex>

// The exchange-rate store: one 32-bit float per currency and calendar day
// from 1 January 2000 on, in a fixed-size little-endian file (a 12-byte
// header of base year, month and day, then the rates). A rate is the number
// of units of a currency that one unit of the pivot currency is worth.
// Slot of (year, month, day, currency) = (year - base year) * 65280 +
// (month - base month) * 5440 + (day - base day) * 170 + (currency - 1);
// every day has 170 currency slots and every month 32 day slots.
//
// The whole file is held as a memory image while the store is open. The
// save worker copies the image while the user-interface thread reads and
// writes rates, so every access to the image and the open state takes the
// store's lock.
class CRateManager
{
public:
    static constexpr int CurrencySlots = 170;
    static constexpr int DaySlots = 32;
    static constexpr int MonthSlots = 12;
    static constexpr int YearsInNewFile = 32;
    static constexpr qint64 HeaderBytes = 12;
    // 32 years from 2000: 2,088,960 rates, 8,355,852 bytes. A rate file
    // comes out of project files made elsewhere; a larger one is refused.
    static constexpr qint64 FileBytes = HeaderBytes + 4LL * YearsInNewFile * MonthSlots * DaySlots * CurrencySlots;

    CRateManager();
    virtual ~CRateManager();
    CRateManager(const CRateManager&) = delete;
    CRateManager& operator=(const CRateManager&) = delete;

    // Opens the rate file at the path, creating a new one with every rate
    // 1.0 when there is none. The store stays closed when the file cannot be
    // opened after ten attempts, cannot be created, or is larger than a rate
    // file can be; nothing is reported. A store that is open is closed first.
    virtual void Open(const QString& path);
    // The same, with the file read on a thread of its own while the caller
    // goes on: whatever asks the store anything first waits for the reading,
    // so every answer is the one Open gives.
    void OpenInBackground(const QString& path);
    // The same, with the file read only when the store is first asked
    // anything: a store closed, or opened on another file, before that is
    // never read (a store that may well be let go of unused costs nothing).
    void OpenWhenAsked(const QString& path);
    virtual bool IsOpen() const;
    // From the given day on, every following day of the currency that still
    // holds the rate this day had gets the new rate, up to the first day
    // that holds another one.
    virtual void SetRateFillForward(float rate, int day, int month, int year, int currency);
    // The year is clamped to 2000..2030. 0.0 when the store is closed, a
    // field is out of range (currency 1..170, month 1..12, day 1..32) or
    // the slot lies outside the file.
    virtual float GetRate(int year, int month, int day, int currency) const;
    // Writes the image back to the file and closes the store.
    virtual void Close();
    // Trades stores with the other object, each keeping its file, without
    // reading or writing either file.
    void Swap(CRateManager& other);
    virtual void SetRate(float rate, int day, int month, int year, int currency);

    // Writes the whole image to a new file at the path (replacing one that
    // exists). False when the store is closed or the file cannot be written.
    bool SaveCopyTo(const QString& path) const;
    // The same, copying the rate file itself.
    bool CopyFileTo(const QString& path) const;
    // The image as it stands, for a save: it shares the bytes until either
    // side changes them, so taking it copies nothing. Empty when closed.
    QByteArray GetImage() const;

    const QString& GetPath() const { return m_strPath; }
    // Grows with every change of the rates the store answers with (a rate
    // set, a file read, the store closed).
    quint64 GetVersion() const { return m_nVersion.load(); }

    // Offset of a slot in the file, or -1 when the fields are out of range
    // or the slot lies outside the data.
    qint64 GetOffset(int year, int month, int day, int currency) const;

protected:
    // Called with the lock held.
    void WriteBack();

private:
    enum class LoadResult
    {
        Loaded,
        CannotOpen,
        TooLarge,
    };
    struct CImageRead
    {
        LoadResult result = LoadResult::CannotOpen;
        QByteArray image;
    };
    static CImageRead ReadImage(const QString& path);
    // The file's image after up to OpenAttempts tries.
    static CImageRead ReadImageRetrying(const QString& path);
    // Called with the lock held, before a file is opened: the open store
    // goes back to its file, and a missing file is created and opened here.
    // True when the file is still to be read.
    bool PrepareOpen(const QString& path);
    // Called with the lock held: an image read becomes the store's.
    void TakeImage(CImageRead&& read);
    // Called with the lock held by everything that looks at the store: a
    // reading begun by OpenInBackground ends here, one left by OpenWhenAsked
    // is done here.
    void SettleLocked() const;
    // Called with the lock held by what lets go of the store: a reading
    // OpenWhenAsked left undone is dropped, since nothing read can have
    // changed.
    void DropUnreadLocked();
    qint64 OffsetLocked(int year, int month, int day, int currency) const;
    float ReadAt(qint64 offset) const;
    void WriteAt(qint64 offset, float rate);
    static bool CreateNewFile(const QString& path);
    static bool WriteFile(const QString& path, const QByteArray& bytes);

    mutable std::mutex m_mutex;
    QByteArray m_image;
    int m_nBaseDay = 1;
    int m_nBaseMonth = 1;
    int m_nBaseYear = 2000;
    QString m_strPath;
    bool m_bOpen = false;
    // The image holds rates the file does not: only then is it written back.
    bool m_bChanged = false;
    std::atomic<quint64> m_nVersion{0};
    // The reading OpenInBackground began or OpenWhenAsked left, until
    // something waits for it.
    mutable std::future<CImageRead> m_pending;
};
