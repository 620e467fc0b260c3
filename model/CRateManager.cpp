#include "model/CRateManager.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr int OpenAttempts = 10;
constexpr auto RetryPause = std::chrono::milliseconds(500);
constexpr qint64 BlockBytes = 65536;

constexpr int FirstYear = 2000;
constexpr int LastReadYear = 2030;

qint32 HeaderValue(const QByteArray& image, int index, qint32 fallback)
{
    if (image.size() < (index + 1) * 4)
        return fallback;
    return qFromLittleEndian<qint32>(image.constData() + index * 4);
}

bool WriteAll(QIODevice& file, const QByteArray& bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 block = qMin(BlockBytes, bytes.size() - done);
        const qint64 written = file.write(bytes.constData() + done, block);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

CRateManager::CRateManager() = default;

CRateManager::~CRateManager()
{
    Close();
}

bool CRateManager::PrepareOpen(const QString& path)
{
    DropUnreadLocked();
    SettleLocked();
    // An open store goes back to its own file first: kept open under the
    // new path, its rates would be written over the other file on closing.
    if (m_bOpen) {
        WriteBack();
        m_bOpen = false;
    }
    m_strPath = path;
    const QFileInfo info(path);
    if (info.exists())
        return true;
    // A new store's header names the first day of its first year.
    if (CreateNewFile(path))
        TakeImage(ReadImage(path));
    return false;
}

void CRateManager::Open(const QString& path)
{
    std::lock_guard lock(m_mutex);
    if (PrepareOpen(path))
        TakeImage(ReadImageRetrying(path));
}

void CRateManager::OpenInBackground(const QString& path)
{
    std::lock_guard lock(m_mutex);
    if (!PrepareOpen(path))
        return;
    try {
        m_pending = std::async(std::launch::async, [path] { return ReadImageRetrying(path); });
    } catch (const std::system_error&) {
        // No thread to be had: read here and now.
        TakeImage(ReadImageRetrying(path));
    }
}

void CRateManager::OpenWhenAsked(const QString& path)
{
    std::lock_guard lock(m_mutex);
    if (PrepareOpen(path))
        m_pending = std::async(std::launch::deferred, [path] { return ReadImageRetrying(path); });
}

void CRateManager::DropUnreadLocked()
{
    if (m_pending.valid() && m_pending.wait_for(std::chrono::seconds(0)) == std::future_status::deferred)
        m_pending = std::future<CImageRead>();
}

CRateManager::CImageRead CRateManager::ReadImageRetrying(const QString& path)
{
    CImageRead read;
    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(RetryPause);
        read = ReadImage(path);
        if (read.result != LoadResult::CannotOpen)
            break;
    }
    return read;
}

void CRateManager::TakeImage(CImageRead&& read)
{
    if (read.result != LoadResult::Loaded)
        return;
    m_image = std::move(read.image);
    m_bChanged = false;
    ++m_nVersion;
    m_bOpen = true;
    m_nBaseYear = HeaderValue(m_image, 0, FirstYear);
    m_nBaseMonth = HeaderValue(m_image, 1, 1);
    m_nBaseDay = HeaderValue(m_image, 2, 1);
}

void CRateManager::SettleLocked() const
{
    if (!m_pending.valid())
        return;
    // The store's answers were the file's from the moment it was opened:
    // taking the image in changes nothing a caller can tell, so even a
    // reading member may do it. No store is ever a const object.
    const_cast<CRateManager*>(this)->TakeImage(m_pending.get());
}

bool CRateManager::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    SettleLocked();
    return m_bOpen;
}

// A new store: the header, then rate 1.0 for every slot of 32 years. It is
// written to a temporary file and renamed into place, so a failure never
// leaves a short store behind.
bool CRateManager::CreateNewFile(const QString& path)
{
    QByteArray bytes(FileBytes, Qt::Uninitialized);
    char* p = bytes.data();
    qToLittleEndian<qint32>(FirstYear, p);
    qToLittleEndian<qint32>(1, p + 4);
    qToLittleEndian<qint32>(1, p + 8);
    quint32 one;
    const float rate = 1.0f;
    std::memcpy(&one, &rate, sizeof one);
    for (qint64 offset = HeaderBytes; offset < FileBytes; offset += 4)
        qToLittleEndian<quint32>(one, p + offset);
    return WriteFile(path, bytes);
}

bool CRateManager::WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!WriteAll(file, bytes)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

CRateManager::CImageRead CRateManager::ReadImage(const QString& path)
{
    CImageRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    // Read in one go, and never more than a rate file can hold, whatever the
    // file is.
    read.result = LoadResult::TooLarge;
    if (file.size() > FileBytes)
        return read;
    read.image = file.read(FileBytes + 1);
    if (read.image.size() > FileBytes)
        return read;
    read.result = file.error() != QFileDevice::NoError ? LoadResult::CannotOpen : LoadResult::Loaded;
    return read;
}

void CRateManager::WriteBack()
{
    // An image as it was read is the file already.
    if (!m_bChanged)
        return;
    QFile file(m_strPath);
    if (!file.open(QIODevice::ReadWrite))
        return;
    if (WriteAll(file, m_image) && file.flush())
        m_bChanged = false;
    file.close();
}

void CRateManager::Close()
{
    std::lock_guard lock(m_mutex);
    DropUnreadLocked();
    SettleLocked();
    if (!m_bOpen)
        return;
    WriteBack();
    m_bOpen = false;
    ++m_nVersion;
}

void CRateManager::Swap(CRateManager& other)
{
    if (&other == this)
        return;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    SettleLocked();
    other.SettleLocked();
    m_image.swap(other.m_image);
    std::swap(m_nBaseDay, other.m_nBaseDay);
    std::swap(m_nBaseMonth, other.m_nBaseMonth);
    std::swap(m_nBaseYear, other.m_nBaseYear);
    m_strPath.swap(other.m_strPath);
    std::swap(m_bOpen, other.m_bOpen);
    std::swap(m_bChanged, other.m_bChanged);
    ++m_nVersion;
    ++other.m_nVersion;
}

qint64 CRateManager::OffsetLocked(int year, int month, int day, int currency) const
{
    SettleLocked();
    if (!m_bOpen || currency < 1 || currency > CurrencySlots || month < 1 || month > MonthSlots || day < 1 ||
        day > DaySlots)
        return -1;
    const qint64 slot = (qint64(year) - m_nBaseYear) * (MonthSlots * DaySlots * CurrencySlots) +
                        (qint64(month) - m_nBaseMonth) * (DaySlots * CurrencySlots) +
                        (qint64(day) - m_nBaseDay) * CurrencySlots + (currency - 1);
    if (slot < 0)
        return -1;
    const qint64 offset = HeaderBytes + 4 * slot;
    return offset + 4 <= m_image.size() ? offset : -1;
}

qint64 CRateManager::GetOffset(int year, int month, int day, int currency) const
{
    std::lock_guard lock(m_mutex);
    return OffsetLocked(year, month, day, currency);
}

float CRateManager::ReadAt(qint64 offset) const
{
    const quint32 bits = qFromLittleEndian<quint32>(m_image.constData() + offset);
    float rate;
    std::memcpy(&rate, &bits, sizeof rate);
    return rate;
}

void CRateManager::WriteAt(qint64 offset, float rate)
{
    m_bChanged = true;
    ++m_nVersion;
    quint32 bits;
    std::memcpy(&bits, &rate, sizeof bits);
    qToLittleEndian<quint32>(bits, m_image.data() + offset);
}

float CRateManager::GetRate(int year, int month, int day, int currency) const
{
    std::lock_guard lock(m_mutex);
    const qint64 offset = OffsetLocked(qBound(FirstYear, year, LastReadYear), month, day, currency);
    return offset < 0 ? 0.0f : ReadAt(offset);
}

void CRateManager::SetRate(float rate, int day, int month, int year, int currency)
{
    if (!std::isfinite(rate))
        return;
    std::lock_guard lock(m_mutex);
    const qint64 offset = OffsetLocked(year, month, day, currency);
    if (offset >= 0)
        WriteAt(offset, rate);
}

void CRateManager::SetRateFillForward(float rate, int day, int month, int year, int currency)
{
    if (!std::isfinite(rate))
        return;
    std::lock_guard lock(m_mutex);
    const qint64 first = OffsetLocked(year, month, day, currency);
    if (first < 0)
        return;
    const float old = ReadAt(first);
    // The same currency on the next day slot lies 170 slots further on,
    // across month and year ends.
    for (qint64 offset = first; offset + 4 <= m_image.size(); offset += 4 * CurrencySlots) {
        if (ReadAt(offset) != old)
            break;
        WriteAt(offset, rate);
    }
}

bool CRateManager::SaveCopyTo(const QString& path) const
{
    QByteArray snapshot;
    {
        std::lock_guard lock(m_mutex);
        SettleLocked();
        if (!m_bOpen)
            return false;
        // Shares the bytes; a later write on the other thread copies them
        // first, so the snapshot stays as it was taken.
        snapshot = m_image;
    }
    return WriteFile(path, snapshot);
}

QByteArray CRateManager::GetImage() const
{
    std::lock_guard lock(m_mutex);
    SettleLocked();
    return m_bOpen ? m_image : QByteArray();
}

bool CRateManager::CopyFileTo(const QString& path) const
{
    QString source;
    {
        std::lock_guard lock(m_mutex);
        SettleLocked();
        if (!m_bOpen)
            return false;
        source = m_strPath;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly) || file.size() > FileBytes)
        return false;
    return WriteFile(path, file.readAll());
}
