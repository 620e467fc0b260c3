#include "core/CLanguage.h"

// The global toolbox g_utilFuncs copies month and weekday names out of this
// object while it is itself being constructed, and it lives in another
// translation unit: C++ leaves the order between units open, and a reader
// that ran first would find m_pTexts still null. An initialisation priority
// ahead of the default one makes the linker run this constructor before every
// ordinary global of the program, whatever the order of objects and
// libraries, and destroy it after them. A global that reads texts while it is
// constructed must keep the default priority (or a number above 200).
CLanguage g_language __attribute__((init_priority(200)));

CLanguage::CLanguage()
{
    for (auto& table : m_tables)
        table = std::make_unique<QString[]>(kTextCount);
    CLanguage::Load();
    Select(English);
}

CLanguage::~CLanguage() = default;

void CLanguage::Load()
{
    LoadEnglish(m_tables[English].get());
    LoadGerman(m_tables[German].get());
    LoadPortuguese(m_tables[Portuguese].get());
    LoadSpanish(m_tables[Spanish].get());
    LoadRussian(m_tables[Russian].get());
}

void CLanguage::Select(Table table)
{
    m_pTexts.store(m_tables[table].get());
}

void CLanguage::SetGerman()
{
    Select(German);
}

void CLanguage::SetSpanish()
{
    Select(Spanish);
}

void CLanguage::SetEnglish()
{
    Select(English);
}

void CLanguage::SetPortuguese()
{
    Select(Portuguese);
}

void CLanguage::SetRussian()
{
    Select(Russian);
}

const QString& CLanguage::GetText(int n) const
{
    static const QString empty;
    if (n < 0 || n >= kTextCount)
        return empty;
    return m_pTexts.load()[n];
}

const QString& CLanguage::GetTextIn(int t, int n) const
{
    static_assert(TableCount == kTableCount);
    static const QString empty;
    if (t < 0 || t >= kTableCount || n < 0 || n >= kTextCount)
        return empty;
    return m_tables[size_t(t)][n];
}
