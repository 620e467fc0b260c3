#pragma once
// What the tests of the accounts, categories and shopping-list dialogs
// share: a fresh project (accounts "Cash" and "Bank" in EUR, the default
// categories) in a document of its own, the language files of the source
// tree, and readers of the project database.

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/CCategoriesDialog.h"
#include "dialogs/project/CDlgShopingList.h"
#include "tests/TestDataDir.h"
#include "tests/document/DocumentTestTools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace ProjectDialogTest {

using namespace DocumentTest;

// The language files as the program ships them.
inline QString LanguageFile(const QString& name)
{
    return TestDataDir() + QStringLiteral("/../resources/lang/") + name;
}

struct CLanguageChoice
{
    const char* file;
    void (CLanguage::*select)();
};
inline const std::vector<CLanguageChoice>& Languages()
{
    static const std::vector<CLanguageChoice> languages = {
        {"Lang_En.json", &CLanguage::SetEnglish},    {"Lang_De.json", &CLanguage::SetGerman},
        {"Lang_Es.json", &CLanguage::SetSpanish},    {"Lang_PtBr.json", &CLanguage::SetPortuguese},
        {"Lang_Ru.json", &CLanguage::SetRussian}};
    return languages;
}
inline bool UseLanguage(const CLanguageChoice& choice)
{
    (g_language.*choice.select)();
    g_utilFuncs.ReloadTexts();
    return g_resources.Load(LanguageFile(QString::fromLatin1(choice.file)));
}

// A new project in a document of its own, in English.
class CProjectFixture
{
public:
    CProjectFixture()
    {
        UseLanguage(Languages().front());
        env.settings.autoCheckTransactions = 0;
        env.settings.autoCheckBudget = 0;
        pDoc = std::make_unique<CTestDoc>(env.settings);
        pDoc->CreateWorkingDatabase();
    }
    ~CProjectFixture()
    {
        pDoc->OnCloseDocument();
        pDoc.reset();
    }
    CTovrinDoc& Doc() { return *pDoc; }

    QStringList Names(const char* sql) { return Column(*pDoc, sql); }
    // The messages shown since the last call.
    QStringList TakeMessages()
    {
        QStringList texts;
        for (const CShownMessage& message : env.messages.shown)
            texts << message.text;
        env.messages.shown.clear();
        return texts;
    }

    CEnvironment env;
    std::unique_ptr<CTestDoc> pDoc;
};

template <typename Widget> Widget* Find(QWidget* pDialog, int id)
{
    return pDialog->findChild<Widget*>(QString::number(id));
}

inline void Click(QWidget* pDialog, int id)
{
    QAbstractButton* pButton = Find<QAbstractButton>(pDialog, id);
    QVERIFY2(pButton, qPrintable(QString::number(id)));
    pButton->click();
}

inline void Type(QWidget* pDialog, int id, const QString& text)
{
    QLineEdit* pEdit = Find<QLineEdit>(pDialog, id);
    QVERIFY2(pEdit, qPrintable(QString::number(id)));
    pEdit->setText(text);
}

inline void Choose(QWidget* pDialog, int id, const QString& text)
{
    QComboBox* pBox = Find<QComboBox>(pDialog, id);
    QVERIFY2(pBox, qPrintable(QString::number(id)));
    const int index = pBox->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    pBox->setCurrentIndex(index);
}

// Ctrl plus the key, typed into the focused widget of the shown dialog.
inline void TypeCtrl(QWidget* pTarget, Qt::Key key, Qt::KeyboardModifiers extra = Qt::NoModifier)
{
    pTarget->setFocus();
    QTest::keyClick(pTarget, key, Qt::ControlModifier | extra);
}

} // namespace ProjectDialogTest

// The categories dialog over the document's lists, shown, as the document
// opens it.
inline void Attach(CCategoriesDialog& dialog, CTovrinDoc& doc, const QString& select = QString(), bool pick = false)
{
    dialog.m_pManager = &doc.m_manager;
    dialog.m_pProject = doc.m_pProject.get();
    dialog.m_pSettings = doc.m_pSettings;
    dialog.m_pCategories = &doc.m_categories;
    dialog.m_pAccounts = &doc.m_accounts;
    dialog.m_pMonths = doc.m_pMonths.get();
    dialog.m_pShopingList = &doc.m_shopingList;
    dialog.m_strSelectName = select;
    dialog.m_bPickMode = pick;
    dialog.OnInitDialog();
    dialog.show();
}

// The shopping list over the document's lists, shown, as the document opens
// it.
inline void Attach(CDlgShopingList& dialog, CTovrinDoc& doc)
{
    dialog.m_pManager = &doc.m_manager;
    dialog.m_pMonths = doc.m_pMonths.get();
    dialog.m_pShopingList = &doc.m_shopingList;
    dialog.m_pSettings = doc.m_pSettings;
    dialog.m_pProject = doc.m_pProject.get();
    dialog.m_pCategories = &doc.m_categories;
    dialog.OnInitDialog();
    dialog.show();
}
