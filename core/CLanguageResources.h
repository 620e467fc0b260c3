#pragma once

#include <QMutex>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// One entry of a menu from a language file: a command (id and text), a
// separator, or a sub-menu with entries of its own (id 0).
struct CMenuEntry
{
    int nId = 0;
    QString strText;
    bool bSeparator = false;
    bool bPopup = false;
    std::vector<CMenuEntry> entries;
};
// The top-level entries of a menu: the menu bar's sub-menus, or the one
// sub-menu of a pop-up menu.
using CMenuResource = std::vector<CMenuEntry>;

// One key of an accelerator table in its portable text ("Ctrl+Shift+Z").
struct CAcceleratorEntry
{
    int nId = 0;
    QString strKey;
};

// The contents of one language file: the string table, the menus, the
// accelerator tables and the labels of dialogs by (dialog id, control id);
// control 0 is the dialog's caption. Read-only once loaded.
struct CLanguageData
{
    QString strCode;
    std::map<int, QString> strings;
    std::map<int, CMenuResource> menus;
    std::map<int, std::vector<CAcceleratorEntry>> accelerators;
    std::map<int, std::map<int, QString>> dialogs;
    // Keys of entries that read the same in every language ("s:57344",
    // "m:128:6" for the seventh top-level entry of menu 128, "m:128:6:0" for
    // its first entry, "d:100:1").
    std::vector<QString> neutral;
};

// The resources of the interface language currently in use, read from the
// data-only language files <Install>/Lang/Lang_En.json and the others. A
// file that is missing or cannot be read leaves the resources in use as
// they are. Worker threads read texts while the user-interface thread may
// switch the file, so the data is swapped whole under a lock and readers
// keep the version they took.
class CLanguageResources
{
public:
    // The file of each language index (0 English .. 4 Russian); empty for
    // any other index.
    static QString FileName(int index);
    // The index of a file's language code ("en" .. "ru"); -1 for any other.
    static int IndexOfCode(const QString& code);

    // Reads the file; false (and nothing changed) when it cannot be read or
    // is not a language file. The error, when asked for, says why.
    bool Load(const QString& path, QString* pError = nullptr);
    // Parses the text of a language file; null with the reason when it is
    // none.
    static std::shared_ptr<const CLanguageData> Parse(const QByteArray& json, QString* pError = nullptr);
    // Goes back to no file at all (tests).
    void Clear();

    bool IsLoaded() const;
    // The path of the file in use; empty when none.
    QString GetPath() const;
    std::shared_ptr<const CLanguageData> GetData() const;

    // The string of the id; empty when the table has none.
    QString GetString(int id) const;
    std::optional<CMenuResource> GetMenu(int id) const;
    std::vector<CAcceleratorEntry> GetAccelerators(int id) const;
    // The label of a dialog's control (0: the caption); empty when none.
    QString GetDialogText(int dialogId, int controlId) const;
    // The same label when it puts a count into words: its variant for the
    // count in the language of the file it comes from (see PluralForms), the
    // count put for %1. Text and language are taken from one file, so a
    // switch of language in between cannot give one the other's forms.
    QString GetDialogCount(int dialogId, int controlId, qint64 n) const;

private:
    mutable QMutex m_mutex;
    std::shared_ptr<const CLanguageData> m_pData;
    QString m_strPath;
};

// The resources of the running program.
extern CLanguageResources g_resources;
