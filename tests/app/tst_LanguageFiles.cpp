// The five language files: each has the English file's menus, strings,
// accelerators and dialog labels, none empty, with the same placeholders,
// and translated wherever the entry is not marked as the same in every
// language.
#include "core/CLanguageResources.h"
#include "core/EngineTexts.h"
#include "core/PluralForms.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <set>

namespace {

std::shared_ptr<const CLanguageData> ReadFile(const QString& name)
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QString error;
    auto pData = CLanguageResources::Parse(file.readAll(), &error);
    if (!pData)
        qWarning("%s: %s", qPrintable(name), qPrintable(error));
    return pData;
}

// "%1", "%s", "%d" and the like, in order, and the line breaks; of a
// counted text, those of each of its variants (one per plural form, so
// languages differ in their number), each different set once.
QStringList Placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("%[0-9sd]|\\n|\\t"));
    std::set<QString> sets;
    for (const QString& variant : text.split(u'|')) {
        QStringList found;
        for (auto it = pattern.globalMatch(variant); it.hasNext();)
            found << it.next().captured();
        std::sort(found.begin(), found.end());
        sets.insert(found.join(u' '));
    }
    return QStringList(sets.begin(), sets.end());
}

// A text is one for every count, or has a variant for each of the
// language's plural forms.
bool HasForms(const QString& text, int language)
{
    const qsizetype variants = text.count(u'|') + 1;
    return variants == 1 || variants == PluralForms::FormCount(language);
}

// Every text of a menu by its key ("m:128:0" for the first top-level entry,
// "m:128:0:3" for its fourth entry), with "#id" or "-" for the entry kind.
void Flatten(const std::vector<CMenuEntry>& entries, const QString& prefix, std::map<QString, QString>& texts,
             std::map<QString, QString>& kinds)
{
    for (int i = 0; i < int(entries.size()); ++i) {
        const CMenuEntry& entry = entries[i];
        const QString key = prefix + u':' + QString::number(i);
        kinds[key] = entry.bSeparator ? QStringLiteral("-") : entry.bPopup ? QStringLiteral("popup")
                                                                          : QStringLiteral("#%1").arg(entry.nId);
        if (!entry.bSeparator)
            texts[key] = entry.strText;
        Flatten(entry.entries, key, texts, kinds);
    }
}

struct CFlat
{
    std::map<QString, QString> texts; // every text by its key
    std::map<QString, QString> kinds; // menu structure
    std::map<int, QString> accelerators;
};

CFlat FlattenAll(const CLanguageData& data)
{
    CFlat flat;
    for (const auto& [id, text] : data.strings)
        flat.texts[QStringLiteral("s:%1").arg(id)] = text;
    for (const auto& [id, menu] : data.menus)
        Flatten(menu, QStringLiteral("m:%1").arg(id), flat.texts, flat.kinds);
    for (const auto& [dialog, labels] : data.dialogs) {
        flat.kinds[QStringLiteral("d:%1").arg(dialog)] = QStringLiteral("dialog");
        for (const auto& [control, text] : labels)
            flat.texts[QStringLiteral("d:%1:%2").arg(dialog).arg(control)] = text;
    }
    for (const auto& [id, table] : data.accelerators) {
        QStringList keys;
        for (const CAcceleratorEntry& entry : table)
            keys << QStringLiteral("%1=%2").arg(entry.nId).arg(entry.strKey);
        flat.accelerators[id] = keys.join(u' ');
    }
    return flat;
}

// The letter that opens an entry with Alt: the one after a single "&",
// lower case; none for a text without one.
QChar AccessLetter(const QString& text)
{
    const QString shown = text.section(u'\t', 0, 0);
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown[i] != u'&')
            continue;
        if (shown[i + 1] == u'&') {
            ++i;
            continue;
        }
        return shown[i + 1].toLower();
    }
    return QChar();
}

// Entries of one menu that share an access letter, as "letter: A | B".
void SharedLetters(const std::vector<CMenuEntry>& entries, QStringList& found)
{
    std::map<QChar, QStringList> byLetter;
    for (const CMenuEntry& entry : entries) {
        if (entry.bSeparator)
            continue;
        const QChar letter = AccessLetter(entry.strText);
        if (!letter.isNull())
            byLetter[letter] << entry.strText;
        SharedLetters(entry.entries, found);
    }
    for (const auto& [letter, texts] : byLetter)
        if (texts.size() > 1)
            found << QString(letter) + QStringLiteral(": ") + texts.join(QStringLiteral(" | "));
}

} // namespace

class tst_LanguageFiles : public QObject
{
    Q_OBJECT

private slots:
    void englishFileIsComplete()
    {
        const auto pEnglish = ReadFile(QStringLiteral("Lang_En.json"));
        QVERIFY(pEnglish);
        QCOMPARE(pEnglish->strCode, QStringLiteral("en"));
        for (int menu : {128, 161})
            QVERIFY(pEnglish->menus.count(menu));
        for (int dialog : {100, 278, 214, 222})
            QVERIFY(pEnglish->dialogs.count(dialog));
        QCOMPARE(pEnglish->strings.at(57344), QStringLiteral("Corvane Tovrin"));
        QCOMPARE(pEnglish->strings.at(128),
                 QStringLiteral("Corvane Tovrin\n\nCorvane Tovrin\nCorvane Tovrin Files ( *.tovrin )\n.tovrin\n"
                                "Corvane.Tovrin.Document\nCorvane Tovrin Document"));
        // The engine's messages read in English as the program has them
        // built in for a start without language files.
        for (int id : EngineTexts::AllIds()) {
            QVERIFY2(pEnglish->strings.count(id), qPrintable(QString::number(id)));
            QCOMPARE(pEnglish->strings.at(id), EngineTexts::BuiltIn(id));
        }
    }

    void everyLanguageMatchesEnglish_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("code");
        QTest::newRow("German") << "Lang_De.json" << "de";
        QTest::newRow("Portuguese") << "Lang_PtBr.json" << "pt-br";
        QTest::newRow("Spanish") << "Lang_Es.json" << "es";
        QTest::newRow("Russian") << "Lang_Ru.json" << "ru";
    }
    void everyLanguageMatchesEnglish()
    {
        QFETCH(QString, file);
        QFETCH(QString, code);
        const auto pEnglish = ReadFile(QStringLiteral("Lang_En.json"));
        const auto pOther = ReadFile(file);
        QVERIFY(pEnglish);
        QVERIFY(pOther);
        QCOMPARE(pOther->strCode, code);
        const CFlat english = FlattenAll(*pEnglish);
        const CFlat other = FlattenAll(*pOther);

        QCOMPARE(other.kinds, english.kinds);
        QCOMPARE(other.accelerators, english.accelerators);
        // A counted text has the plural forms of the file's own language.
        const int language = CLanguageResources::IndexOfCode(code);
        QCOMPARE(CLanguageResources::FileName(language), file);
        QStringList missing, extra, empty, placeholders, untranslated, forms;
        std::set<QString> neutral(pOther->neutral.begin(), pOther->neutral.end());
        neutral.insert(pEnglish->neutral.begin(), pEnglish->neutral.end());
        for (const auto& [key, text] : english.texts) {
            const auto it = other.texts.find(key);
            if (it == other.texts.end()) {
                missing << key;
                continue;
            }
            if (it->second.trimmed().isEmpty())
                empty << key;
            if (Placeholders(it->second) != Placeholders(text))
                placeholders << key;
            if (it->second == text && !neutral.count(key))
                untranslated << key;
            if (!HasForms(text, 0) || !HasForms(it->second, language))
                forms << key;
        }
        for (const auto& [key, text] : other.texts)
            if (!english.texts.count(key))
                extra << key;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
        QVERIFY2(extra.isEmpty(), qPrintable(extra.join(u' ')));
        QVERIFY2(empty.isEmpty(), qPrintable(empty.join(u' ')));
        QVERIFY2(placeholders.isEmpty(), qPrintable(placeholders.join(u' ')));
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u' ')));
        QVERIFY2(forms.isEmpty(), qPrintable(forms.join(u' ')));
    }

    // Alt and a letter reaches one thing only: Qt does nothing for a key
    // that two menu titles, or a title and a key of the table, share.
    void accessLettersAreUnambiguous_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* name : {"Lang_En.json", "Lang_De.json", "Lang_Es.json", "Lang_PtBr.json", "Lang_Ru.json"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void accessLettersAreUnambiguous()
    {
        QFETCH(QString, file);
        const auto pData = ReadFile(file);
        QVERIFY(pData);
        std::set<QChar> altKeys;
        for (const auto& [id, table] : pData->accelerators)
            for (const CAcceleratorEntry& entry : table)
                if (entry.strKey.startsWith(QStringLiteral("Alt+")) && entry.strKey.size() == 5)
                    altKeys.insert(entry.strKey.back().toLower());
        QVERIFY(altKeys.count(u'x'));

        QStringList found;
        for (const auto& [id, menu] : pData->menus) {
            SharedLetters(menu, found);
            // The menu bar's titles against the keys of the table.
            if (id != 128)
                continue;
            for (const CMenuEntry& title : menu)
                if (altKeys.count(AccessLetter(title.strText)))
                    found << QStringLiteral("title %1 takes a key of the table").arg(title.strText);
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void englishHasNoEmptyText()
    {
        const auto pEnglish = ReadFile(QStringLiteral("Lang_En.json"));
        QVERIFY(pEnglish);
        for (const auto& [key, text] : FlattenAll(*pEnglish).texts)
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(key));
    }

    void filesThatAreNoLanguageFileAreRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("Lang");
        QTest::newRow("no code") << QByteArray("{\"strings\": {}}");
        QTest::newRow("string id not a number") << QByteArray("{\"language\": \"en\", \"strings\": {\"x\": \"a\"}}");
        QTest::newRow("string id too large") << QByteArray("{\"language\": \"en\", \"strings\": {\"70000\": \"a\"}}");
        QTest::newRow("menu entry of three") << QByteArray("{\"language\": \"en\", \"menus\": {\"128\": [[1, \"a\", 2]]}}");
        QTest::newRow("menu nested too deep")
            << QByteArray("{\"language\": \"en\", \"menus\": {\"1\": [[\"a\", [[\"b\", [[\"c\", [[\"d\", [[\"e\", "
                          "[[\"f\", [[1, \"x\"]]]]]]]]]]]]]]}}");
        QTest::newRow("label not text") << QByteArray("{\"language\": \"en\", \"dialogs\": {\"100\": {\"1\": 5}}}");
    }
    void filesThatAreNoLanguageFileAreRefused()
    {
        QFETCH(QByteArray, json);
        QString error;
        QVERIFY(!CLanguageResources::Parse(json, &error));
        QVERIFY(!error.isEmpty());
    }

    void failedLoadKeepsTheResourcesInUse()
    {
        CLanguageResources resources;
        const QString english = QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/Lang_En.json");
        QVERIFY(resources.Load(english));
        QVERIFY(!resources.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/Lang_Xx.json")));
        QCOMPARE(resources.GetPath(), english);
        QCOMPARE(resources.GetString(57344), QStringLiteral("Corvane Tovrin"));
        QCOMPARE(resources.GetDialogText(100, 1), QStringLiteral("OK"));
        QVERIFY(resources.GetMenu(161).has_value());
        QVERIFY(!resources.GetMenu(999).has_value());
    }
};

QTEST_GUILESS_MAIN(tst_LanguageFiles)
#include "tst_LanguageFiles.moc"
