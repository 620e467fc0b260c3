#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <memory>

// The numbered texts that code puts on screen or into a report (message
// boxes, column headers, progress messages, month and weekday names, the
// default names of a new project's categories), held in five tables: English,
// German, Portuguese (Brazil), Spanish and Russian. Text N is entry N of the
// current table. Dialog layouts and menus come from the language files, not
// from here.
//
// The tables are filled once by the constructor and never written again, so
// any thread may read them; only the choice of the current table changes.
class CLanguage
{
public:
    // Entries per table; every entry a table does not fill is an empty text.
    static constexpr int kTextCount = 400;
    // Tables: English, German, Portuguese (Brazil), Spanish, Russian.
    static constexpr int kTableCount = 5;
    // The product's name, the title of the program's message boxes.
    static constexpr int kProductNameText = 177;

    CLanguage();
    // Not virtual: the one instance is the global below and nothing derives.
    ~CLanguage();
    CLanguage(const CLanguage&) = delete;
    CLanguage& operator=(const CLanguage&) = delete;

    // Assigns every text of all five tables; run once, by the constructor.
    virtual void Load();
    // Each points m_pTexts at one table. Copies of texts that others already
    // hold stay as they were.
    virtual void SetGerman();
    virtual void SetSpanish();
    virtual void SetEnglish();
    virtual void SetPortuguese();
    virtual void SetRussian();

    // Text n of the current table, or an empty text for a number outside the
    // table, for callers whose number is not a fixed one.
    const QString& GetText(int n) const;
    // Text n of table t (0 to kTableCount - 1), whichever is current: a
    // file written in another language is read by its words.
    const QString& GetTextIn(int t, int n) const;

    // Entry 0 of the current table; read as m_pTexts[n] with 0 <= n < 400.
    // Atomic because worker threads read texts while the user-interface
    // thread may switch the language: a reader sees the old table or the new
    // one, both complete.
    std::atomic<const QString*> m_pTexts{nullptr};

private:
    enum Table
    {
        English,
        German,
        Portuguese,
        Spanish,
        Russian,
        TableCount
    };

    // One per language file (CLanguage_En.cpp, _De, _PtBr, _Es, _Ru).
    static void LoadEnglish(QString* texts);
    static void LoadGerman(QString* texts);
    static void LoadPortuguese(QString* texts);
    static void LoadSpanish(QString* texts);
    static void LoadRussian(QString* texts);

    void Select(Table table);

    std::array<std::unique_ptr<QString[]>, TableCount> m_tables;
};

// The single instance. It is constructed ahead of every global of default
// priority in any translation unit (see CLanguage.cpp), so the global toolbox
// and any other global may read texts while they are being constructed.
extern CLanguage g_language;
