#pragma once

#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

// The per-user store of remembered values, laid out like a registry: keys
// named by paths such as "Software\Corvane\Corvane Tovrin", each holding named
// text values. It lives in one INI file. Keys exist only once created, and a
// write into a key that does not exist is refused, so a mistyped key path never
// spreads new keys through the file. The program's own key is created when the
// store is first opened. One mutex guards every access: worker threads read
// the store while the user-interface thread writes it.
class CRegistryStore
{
public:
    // The program's own key, "Software\Corvane\Corvane Tovrin".
    static QString ProductKey();

    explicit CRegistryStore(const QString& filePath);
    ~CRegistryStore();
    CRegistryStore(const CRegistryStore&) = delete;
    CRegistryStore& operator=(const CRegistryStore&) = delete;

    // $XDG_CONFIG_HOME/Corvane/Corvane Tovrin.ini
    static QString DefaultFilePath();
    // The running program's store, opened at DefaultFilePath() on first use.
    static CRegistryStore& Global();

    QString FilePath() const;

    bool KeyExists(const QString& keyPath) const;
    // Creates the key and the keys above it; false for a path that is no
    // valid key path or when the file cannot be written.
    bool CreateKey(const QString& keyPath);
    // The value's text; nothing when the key or the value is missing, the
    // stored value is not a text, or a name is not valid.
    std::optional<QString> Read(const QString& keyPath, const QString& valueName) const;
    // Writes into an existing key only. False when the key is missing, a name
    // is not valid, or the file cannot be written.
    bool Write(const QString& keyPath, const QString& valueName, const QString& text);
    // Removes one value; false when it did not exist.
    bool Remove(const QString& keyPath, const QString& valueName);

    // While a batch is open, writes stay in memory (readers see them at
    // once) and reach the file together when the last batch closes: the
    // start writes dozens of values, and each write on its own locks, reads
    // and rewrites the whole file. A write in a batch answers true; a file
    // that cannot be written shows when the batch closes.
    class CBatch
    {
    public:
        explicit CBatch(CRegistryStore& store) : m_store(store) { m_store.BeginBatch(); }
        ~CBatch() { m_store.EndBatch(); }
        CBatch(const CBatch&) = delete;
        CBatch& operator=(const CBatch&) = delete;

    private:
        CRegistryStore& m_store;
    };
    void BeginBatch();
    // False when the file could not be written.
    bool EndBatch();

    // Key paths are "\"-separated names; values have plain names. A name is
    // never empty, "." or "..", and holds no "/" or "\" and no control
    // character: such names would alias other entries of the file.
    static bool IsValidKeyPath(const QString& keyPath);
    static bool IsValidValueName(const QString& valueName);

private:
    static QString GroupOf(const QString& keyPath);
    bool KeyExistsLocked(const QString& keyPath) const;
    bool CreateKeyLocked(const QString& keyPath);
    bool SyncLocked();

    mutable QMutex m_mutex;
    int m_nBatchDepth = 0;
    bool m_bUnwritten = false;
    QString m_strFilePath;
    std::unique_ptr<QSettings> m_pSettings;
};
