/*
 * Turns the JSON text of a language file into lookup tables and answers text, menu and accelerator
 * queries from them. Parse fills a fresh CLanguageData and gives it out only when the whole file
 * is acceptable; Load then puts it in place together with its path. The getters take a shared
 * pointer from GetData under the mutex and search the tables after the lock is released. Loading
 * or clearing therefore never changes tables that a reader is still using.
 */
#include "core/CLanguageResources.h"

#include "core/PluralForms.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <iterator>

CLanguageResources g_resources;

namespace {

// Language files are small; anything larger is not one of ours.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
// Sub-menus nest at most this deep, so a hostile file cannot recurse without end.
constexpr int kMaxMenuDepth = 4;

// The position is the language index shared by FileName and IndexOfCode, so both arrays must keep
// the same order and length.
const char* const s_fileNames[] = {"Lang_En.json", "Lang_De.json", "Lang_PtBr.json", "Lang_Es.json", "Lang_Ru.json"};
// The language code each of those files gives, in the same order.
const char* const s_codes[] = {"en", "de", "pt-br", "es", "ru"};

// Ids are decimal keys that must fit 16 bits: "65535" passes, "65536" and "-1" do not. The id is
// written even on failure, so callers may use it only after a true result.
bool ParseId(const QString& key, int& id)
{
    bool ok = false;
    id = key.toInt(&ok);
    return ok && id >= 0 && id <= 0xFFFF;
}

// An entry is [] (a separator), [id, "text"] (a command) or
// ["text", [entries]] (a sub-menu).
bool ParseMenuEntries(const QJsonArray& array, std::vector<CMenuEntry>& entries, int depth)
{
    // The top level has depth 0, so four levels of sub-menus below it pass and a fifth refuses the
    // whole menu.
    if (depth > kMaxMenuDepth)
        return false;
    for (const QJsonValue& value : array) {
        if (!value.isArray())
            return false;
        const QJsonArray item = value.toArray();
        CMenuEntry entry;
        if (item.isEmpty()) {
            entry.bSeparator = true;
        } else if (item.size() == 2 && item[0].isDouble() && item[1].isString()) {
            // A number that is not whole, such as 1.5, becomes -1 here and is refused by the range
            // check below.
            entry.nId = item[0].toInt(-1);
            entry.strText = item[1].toString();
            if (entry.nId <= 0 || entry.nId > 0xFFFF)
                return false;
        } else if (item.size() == 2 && item[0].isString() && item[1].isArray()) {
            entry.bPopup = true;
            entry.strText = item[0].toString();
            // On failure the entries read so far stay in the output vector; Parse drops them along
            // with the rest of the data.
            if (!ParseMenuEntries(item[1].toArray(), entry.entries, depth + 1))
                return false;
        } else {
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

// Takes the data as a parameter, so that GetDialogCount can read the label and the language code
// from the same version.
QString DialogText(const CLanguageData& data, int dialogId, int controlId)
{
    const auto dialog = data.dialogs.find(dialogId);
    if (dialog == data.dialogs.end())
        return QString();
    const auto label = dialog->second.find(controlId);
    return label == dialog->second.end() ? QString() : label->second;
}

// Returns false in every case, so Load can return its result directly; Parse uses it only to store
// the reason and returns null itself.
bool Refuse(QString* pError, const QString& reason)
{
    if (pError)
        *pError = reason;
    return false;
}

} // namespace

QString CLanguageResources::FileName(int index)
{
    if (index < 0 || index >= int(std::size(s_fileNames)))
        return QString();
    return QLatin1String(s_fileNames[index]);
}

// The comparison is case-sensitive: "pt-br" gives 2, "PT-BR" gives -1.
int CLanguageResources::IndexOfCode(const QString& code)
{
    for (int index = 0; index < int(std::size(s_codes)); ++index)
        if (code == QLatin1String(s_codes[index]))
            return index;
    return -1;
}

std::shared_ptr<const CLanguageData> CLanguageResources::Parse(const QByteArray& json, QString* pError)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Broken JSON leaves a null document and reports the parser's message; valid JSON with an
    // array at the top has no parser error and gets the fixed text.
    if (!document.isObject()) {
        Refuse(pError, parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                   : QStringLiteral("not a JSON object"));
        return nullptr;
    }
    const QJsonObject root = document.object();
    auto pData = std::make_shared<CLanguageData>();
    pData->strCode = root.value(QLatin1String("language")).toString();
    if (pData->strCode.isEmpty()) {
        Refuse(pError, QStringLiteral("the language code is missing"));
        return nullptr;
    }

    // A section that is missing or is no object reads as an empty one, so a file may leave out any
    // section.
    const QJsonObject strings = root.value(QLatin1String("strings")).toObject();
    for (auto it = strings.begin(); it != strings.end(); ++it) {
        int id = 0;
        if (!ParseId(it.key(), id) || !it.value().isString()) {
            Refuse(pError, QStringLiteral("bad string entry \"%1\"").arg(it.key()));
            return nullptr;
        }
        // Different keys can name one id: "07" and "7" both give 7, and the one visited later
        // replaces the other.
        pData->strings[id] = it.value().toString();
    }

    const QJsonObject menus = root.value(QLatin1String("menus")).toObject();
    for (auto it = menus.begin(); it != menus.end(); ++it) {
        int id = 0;
        CMenuResource menu;
        if (!ParseId(it.key(), id) || !it.value().isArray() || !ParseMenuEntries(it.value().toArray(), menu, 0)) {
            Refuse(pError, QStringLiteral("bad menu \"%1\"").arg(it.key()));
            return nullptr;
        }
        pData->menus[id] = std::move(menu);
    }

    const QJsonObject accelerators = root.value(QLatin1String("accelerators")).toObject();
    for (auto it = accelerators.begin(); it != accelerators.end(); ++it) {
        int id = 0;
        if (!ParseId(it.key(), id) || !it.value().isArray()) {
            Refuse(pError, QStringLiteral("bad accelerator table \"%1\"").arg(it.key()));
            return nullptr;
        }
        std::vector<CAcceleratorEntry>& table = pData->accelerators[id];
        for (const QJsonValue& value : it.value().toArray()) {
            // An element that is no array turns into an empty one here, which the size check then
            // refuses.
            const QJsonArray pair = value.toArray();
            if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isString()) {
                Refuse(pError, QStringLiteral("bad accelerator in table \"%1\"").arg(it.key()));
                return nullptr;
            }
            table.push_back({pair[0].toInt(), pair[1].toString()});
        }
    }

    const QJsonObject dialogs = root.value(QLatin1String("dialogs")).toObject();
    for (auto it = dialogs.begin(); it != dialogs.end(); ++it) {
        int dialogId = 0;
        if (!ParseId(it.key(), dialogId) || !it.value().isObject()) {
            Refuse(pError, QStringLiteral("bad dialog \"%1\"").arg(it.key()));
            return nullptr;
        }
        // Creates the dialog's entry even when it has no labels. Control id 0, the caption, passes
        // ParseId like any other.
        std::map<int, QString>& labels = pData->dialogs[dialogId];
        const QJsonObject controls = it.value().toObject();
        for (auto c = controls.begin(); c != controls.end(); ++c) {
            int controlId = 0;
            if (!ParseId(c.key(), controlId) || !c.value().isString()) {
                Refuse(pError, QStringLiteral("bad label \"%1\" of dialog \"%2\"").arg(c.key(), it.key()));
                return nullptr;
            }
            labels[controlId] = c.value().toString();
        }
    }

    // This list is read leniently: an element that is no string is stored as an empty text and
    // does not refuse the file.
    for (const QJsonValue& value : root.value(QLatin1String("neutral")).toArray())
        pData->neutral.push_back(value.toString());
    return pData;
}

bool CLanguageResources::Load(const QString& path, QString* pError)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return Refuse(pError, QStringLiteral("cannot open \"%1\"").arg(path));
    // Checked before readAll, so an oversized file is not brought into memory; exactly 4194304
    // bytes still pass.
    if (file.size() > kMaxFileSize)
        return Refuse(pError, QStringLiteral("\"%1\" is too large").arg(path));
    // Reading and parsing happen before the lock is taken, so readers are not held up and a
    // refused file leaves data and path untouched.
    std::shared_ptr<const CLanguageData> pData = Parse(file.readAll(), pError);
    if (!pData)
        return false;
    QMutexLocker lock(&m_mutex);
    m_pData = std::move(pData);
    m_strPath = path;
    return true;
}

void CLanguageResources::Clear()
{
    QMutexLocker lock(&m_mutex);
    // Drops only this object's reference; a reader that already took the data keeps it alive until
    // it is done.
    m_pData.reset();
    m_strPath.clear();
}

bool CLanguageResources::IsLoaded() const
{
    return GetData() != nullptr;
}

QString CLanguageResources::GetPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_strPath;
}

// Only the pointer is copied under the lock. The mutex is not recursive, so this must not be
// called while m_mutex is held.
std::shared_ptr<const CLanguageData> CLanguageResources::GetData() const
{
    QMutexLocker lock(&m_mutex);
    return m_pData;
}

QString CLanguageResources::GetString(int id) const
{
    // The local pointer must outlive the iterator, since a Load on another thread could otherwise
    // free the map during the search.
    const std::shared_ptr<const CLanguageData> pData = GetData();
    if (!pData)
        return QString();
    const auto it = pData->strings.find(id);
    return it == pData->strings.end() ? QString() : it->second;
}

// An empty optional means there is no such menu, which differs from a menu present without
// entries. The result is a copy, independent of later loads.
std::optional<CMenuResource> CLanguageResources::GetMenu(int id) const
{
    const std::shared_ptr<const CLanguageData> pData = GetData();
    if (!pData)
        return std::nullopt;
    const auto it = pData->menus.find(id);
    if (it == pData->menus.end())
        return std::nullopt;
    return it->second;
}

std::vector<CAcceleratorEntry> CLanguageResources::GetAccelerators(int id) const
{
    const std::shared_ptr<const CLanguageData> pData = GetData();
    if (!pData)
        return {};
    const auto it = pData->accelerators.find(id);
    return it == pData->accelerators.end() ? std::vector<CAcceleratorEntry>() : it->second;
}

QString CLanguageResources::GetDialogText(int dialogId, int controlId) const
{
    const std::shared_ptr<const CLanguageData> pData = GetData();
    return pData ? DialogText(*pData, dialogId, controlId) : QString();
}

QString CLanguageResources::GetDialogCount(int dialogId, int controlId, qint64 n) const
{
    const std::shared_ptr<const CLanguageData> pData = GetData();
    if (!pData)
        return QString();
    const QString variants = DialogText(*pData, dialogId, controlId);
    if (variants.isEmpty())
        return variants;
    // The plural rules follow the file's own code: "ru" passes index 4. Parse accepts any
    // non-empty code, so an unlisted one passes -1.
    return PluralForms::Counted(variants, IndexOfCode(pData->strCode), n);
}
