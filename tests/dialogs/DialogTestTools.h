#pragma once
// What the dialog tests share (besides the remembered values of
// AppTestTools.h): the interface language of the built files,
// controls found by their ids, a script that works a modal dialog while it
// runs, and the check that every label of a dialog shows its whole text.

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "tests/app/AppTestTools.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace DialogTest {

struct CLanguageFile
{
    const char* name;
    const char* file;
    void (CLanguage::*select)();
};
inline const CLanguageFile kLanguages[] = {
    {"English", "Lang_En.json", &CLanguage::SetEnglish}, {"German", "Lang_De.json", &CLanguage::SetGerman},
    {"Spanish", "Lang_Es.json", &CLanguage::SetSpanish}, {"Portuguese", "Lang_PtBr.json", &CLanguage::SetPortuguese},
    {"Russian", "Lang_Ru.json", &CLanguage::SetRussian},
};

// The language files the build put beside the test, and the text table of
// the same language.
inline bool UseLanguage(const CLanguageFile& language)
{
    (g_language.*language.select)();
    return g_resources.Load(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Lang/")) +
                            QLatin1String(language.file));
}
inline bool UseEnglish()
{
    return UseLanguage(kLanguages[0]);
}

template <typename T> T* Control(const QWidget* pRoot, int nId)
{
    return pRoot->findChild<T*>(QString::number(nId));
}

// Runs the work as soon as the next modal loop is running; the work gets
// the modal window.
inline void WhenModal(std::function<void(QWidget*)> work)
{
    QTimer::singleShot(0, qApp, [work = std::move(work)] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal) {
            WhenModal(work);
            return;
        }
        work(pModal);
    });
}

// Every text of the dialog that its control cannot show whole: labels,
// buttons, check and radio boxes, group titles, tab titles and the headings
// of visible list columns.
inline QStringList CutTexts(QWidget* pDialog)
{
    QStringList cut;
    const auto note = [&](const QWidget* pWidget, const QString& text) {
        cut << QStringLiteral("%1 \"%2\"").arg(pWidget->objectName(), text);
    };
    for (QLabel* pLabel : pDialog->findChildren<QLabel*>()) {
        if (!pLabel->isVisible() || pLabel->text().isEmpty() || pLabel->wordWrap())
            continue;
        const QFontMetrics metrics(pLabel->font());
        if (metrics.horizontalAdvance(pLabel->text()) > pLabel->contentsRect().width() ||
            metrics.height() > pLabel->contentsRect().height())
            note(pLabel, pLabel->text());
    }
    for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>()) {
        if (!pButton->isVisible() || pButton->text().isEmpty() || qobject_cast<QTabBar*>(pButton->parentWidget()))
            continue;
        if (pButton->sizeHint().width() > pButton->width() || pButton->sizeHint().height() > pButton->height())
            note(pButton, pButton->text());
    }
    for (QGroupBox* pGroup : pDialog->findChildren<QGroupBox*>()) {
        if (pGroup->isVisible() && pGroup->minimumSizeHint().width() > pGroup->width())
            note(pGroup, pGroup->title());
    }
    for (QTabWidget* pTabs : pDialog->findChildren<QTabWidget*>()) {
        QTabBar* pBar = pTabs->tabBar();
        for (int i = 0; i < pBar->count(); ++i) {
            if (pBar->fontMetrics().horizontalAdvance(pBar->tabText(i)) > pBar->tabRect(i).width())
                note(pTabs, pBar->tabText(i));
        }
    }
    for (QTreeWidget* pList : pDialog->findChildren<QTreeWidget*>()) {
        QHeaderView* pHeader = pList->header();
        for (int c = 0; c < pList->columnCount(); ++c) {
            const QString text = pList->headerItem()->text(c);
            if (pHeader->isSectionHidden(c) || pHeader->sectionSize(c) == 0 || text.isEmpty())
                continue;
            // The heading's margins on both sides.
            if (pHeader->fontMetrics().horizontalAdvance(text) + 8 > pHeader->sectionSize(c))
                note(pList, text);
        }
    }
    return cut;
}

// Every entry of the box that a person cannot read whole: one too wide for
// the box's field that neither the opened list nor, while chosen, the box's
// tooltip shows whole. The box's choice is left as it was.
inline QStringList UnreadableEntries(QComboBox* pBox)
{
    QStringList unreadable;
    const QFontMetrics metrics(pBox->font());
    QStyleOptionComboBox option;
    option.initFrom(pBox);
    option.editable = pBox->isEditable();
    const int field =
        pBox->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, pBox).width();
    int list = 0;
    if (pBox->isVisible()) {
        pBox->showPopup();
        list = pBox->view()->viewport()->width();
        pBox->hidePopup();
    }
    const int chosen = pBox->currentIndex();
    for (int i = 0; i < pBox->count(); ++i) {
        const QString text = pBox->itemText(i);
        const int width = metrics.horizontalAdvance(text);
        if (width <= field)
            continue;
        pBox->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // The item's own margins in the list.
        if (width + 6 > list || pBox->toolTip() != text)
            unreadable << QStringLiteral("%1 \"%2\" (%3 in %4, list %5, tip \"%6\")")
                              .arg(pBox->objectName(), text)
                              .arg(width)
                              .arg(field)
                              .arg(list)
                              .arg(pBox->toolTip());
    }
    pBox->setCurrentIndex(chosen);
    return unreadable;
}

// Shows the dialog, waits until it is drawn, and keeps a picture of it
// where CT_DIALOG_SHOTS names a folder (for a person to look at).
inline bool ShowAndKeep(QWidget* pDialog, const QString& name)
{
    pDialog->show();
    pDialog->activateWindow();
    if (!QTest::qWaitForWindowExposed(pDialog) || !QTest::qWaitForWindowActive(pDialog))
        return false;
    const QString folder = qEnvironmentVariable("CT_DIALOG_SHOTS");
    if (!folder.isEmpty())
        pDialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    return true;
}

} // namespace DialogTest
