#include "platform/CRegistryStore.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Every existing key holds this entry. It cannot clash with a value, as "."
// is not a valid value name.
QString KeyMarker()
{
    return QStringLiteral(".");
}

// The limits the registry puts on names.
constexpr qsizetype kMaxKeyNameLength = 255;
constexpr qsizetype kMaxValueNameLength = 16383;

bool IsValidName(QStringView name, qsizetype maxLength)
{
    if (name.isEmpty() || name.size() > maxLength || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// The settings object writes what it holds on its own, from the event loop
// of the thread it was made in, after any change. Every write of the store
// reaches the file through the store's own sync instead, at once or when its
// batch closes: the object's own would write a batch's values early (the
// start's, before the window's first paint), and without the store's lock.
class CNoWritesOfItsOwn : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        return pEvent->type() == QEvent::UpdateRequest || QObject::eventFilter(pWatched, pEvent);
    }
};

} // namespace

QString CRegistryStore::ProductKey()
{
    return QStringLiteral("Software\\Corvane\\Corvane Tovrin");
}

CRegistryStore::CRegistryStore(const QString& filePath)
    : m_strFilePath(filePath), m_pSettings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    m_pSettings->installEventFilter(new CNoWritesOfItsOwn(m_pSettings.get()));
    QMutexLocker lock(&m_mutex);
    if (!KeyExistsLocked(ProductKey()))
        CreateKeyLocked(ProductKey());
}

CRegistryStore::~CRegistryStore()
{
    QMutexLocker lock(&m_mutex);
    m_pSettings->sync();
}

QString CRegistryStore::DefaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Corvane/Corvane Tovrin.ini"));
}

CRegistryStore& CRegistryStore::Global()
{
    static CRegistryStore store(DefaultFilePath());
    return store;
}

QString CRegistryStore::FilePath() const
{
    return m_strFilePath;
}

bool CRegistryStore::IsValidKeyPath(const QString& keyPath)
{
    if (keyPath.isEmpty())
        return false;
    for (const QStringView part : QStringView(keyPath).split(u'\\')) {
        if (!IsValidName(part, kMaxKeyNameLength))
            return false;
    }
    return true;
}

bool CRegistryStore::IsValidValueName(const QString& valueName)
{
    return IsValidName(valueName, kMaxValueNameLength);
}

QString CRegistryStore::GroupOf(const QString& keyPath)
{
    QString group = keyPath;
    group.replace(u'\\', u'/');
    return group;
}

bool CRegistryStore::KeyExists(const QString& keyPath) const
{
    QMutexLocker lock(&m_mutex);
    return KeyExistsLocked(keyPath);
}

bool CRegistryStore::KeyExistsLocked(const QString& keyPath) const
{
    return IsValidKeyPath(keyPath) && m_pSettings->contains(GroupOf(keyPath) + u'/' + KeyMarker());
}

bool CRegistryStore::CreateKey(const QString& keyPath)
{
    QMutexLocker lock(&m_mutex);
    return CreateKeyLocked(keyPath);
}

bool CRegistryStore::CreateKeyLocked(const QString& keyPath)
{
    if (!IsValidKeyPath(keyPath))
        return false;
    QString path;
    for (const QStringView part : QStringView(keyPath).split(u'\\')) {
        if (!path.isEmpty())
            path += u'/';
        path += part;
        m_pSettings->setValue(path + u'/' + KeyMarker(), true);
    }
    return SyncLocked();
}

std::optional<QString> CRegistryStore::Read(const QString& keyPath, const QString& valueName) const
{
    QMutexLocker lock(&m_mutex);
    if (!IsValidValueName(valueName) || !KeyExistsLocked(keyPath))
        return std::nullopt;
    const QVariant value = m_pSettings->value(GroupOf(keyPath) + u'/' + valueName);
    // Only texts count: an entry that the file holds in another form (a list,
    // a number written by hand) reads like a value of another type.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool CRegistryStore::Write(const QString& keyPath, const QString& valueName, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    if (!IsValidValueName(valueName) || !KeyExistsLocked(keyPath))
        return false;
    m_pSettings->setValue(GroupOf(keyPath) + u'/' + valueName, text);
    return SyncLocked();
}

bool CRegistryStore::Remove(const QString& keyPath, const QString& valueName)
{
    QMutexLocker lock(&m_mutex);
    if (!IsValidValueName(valueName) || !KeyExistsLocked(keyPath))
        return false;
    const QString entry = GroupOf(keyPath) + u'/' + valueName;
    if (!m_pSettings->contains(entry))
        return false;
    m_pSettings->remove(entry);
    return SyncLocked();
}

void CRegistryStore::BeginBatch()
{
    QMutexLocker lock(&m_mutex);
    ++m_nBatchDepth;
}

bool CRegistryStore::EndBatch()
{
    QMutexLocker lock(&m_mutex);
    if (m_nBatchDepth > 0)
        --m_nBatchDepth;
    if (m_nBatchDepth > 0 || !m_bUnwritten)
        return true;
    return SyncLocked();
}

bool CRegistryStore::SyncLocked()
{
    if (m_nBatchDepth > 0) {
        m_bUnwritten = true;
        return true;
    }
    m_bUnwritten = false;
    // Written at once, so a value survives a crash of the program right after.
    m_pSettings->sync();
    if (m_pSettings->status() != QSettings::NoError)
        return false;
    // Only the user reads the store: it names the user's folders and files.
    QFile::setPermissions(m_strFilePath, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}
