#pragma once
// What the tests of the project dialogs share: surroundings with pinned
// time, a projects folder and recording message boxes; the interface
// language switched with its language file; a dialog factory that answers
// the colour and font dialogs as scripted; and the check that every label
// of a dialog laid out by its layouts is shown whole.

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "resources/pictures/CPictures.h"
#include "tests/LanguageTestTools.h"
#include "tests/document/DocumentTestTools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

namespace ProjectCommandTest {

using namespace DocumentTest;

// 0 English, 1 German, 2 Portuguese, 3 Spanish, 4 Russian.
inline bool UseLanguage(int index)
{
    return SwitchLanguage(index);
}

// Surroundings of one test: the document tests' environment, the English
// language and the toolbox formatting with the test's settings.
class CDialogEnvironment : public CEnvironment
{
public:
    CDialogEnvironment()
    {
        settings.ApplyNumberFormats();
        g_utilFuncs.m_pSettings = &settings;
        UseLanguage(0);
    }
    ~CDialogEnvironment() { g_utilFuncs.m_pSettings = nullptr; }
};

// Answers the colour and font dialogs as scripted and counts them.
class CScriptedChoosers : public CDialogFactory
{
public:
    CColorDialogResult RunColorDialog(const CColorDialogRequest& request) override
    {
        colourRequests << request.crInitial;
        CColorDialogResult result;
        result.nModalResult = colourAnswer;
        result.crChosen = colourAnswer == IDOK ? chosenColour : request.crInitial;
        return result;
    }
    CFontDialogResult RunFontDialog(const CFontDialogRequest& request) override
    {
        ++fontRequests;
        CFontDialogResult result;
        result.nModalResult = fontAnswer;
        result.font = fontAnswer == IDOK ? chosenFont : request.font;
        return result;
    }
    int colourAnswer = IDOK;
    COLORREF chosenColour = 0;
    QList<COLORREF> colourRequests;
    int fontAnswer = IDOK;
    LOGFONTW chosenFont = {};
    int fontRequests = 0;
};

// The texts of the dialog's shown labels, buttons and group boxes that
// their rectangles cut (narrower or lower than the text needs), each with
// the control's id.
inline QStringList CutLabels(QWidget& dialog)
{
    QStringList cut;
    auto check = [&](QWidget* pWidget, const QString& text, const QSize& needed) {
        if (text.isEmpty() || !pWidget->isVisibleTo(&dialog))
            return;
        const QRect inDialog(pWidget->mapTo(&dialog, QPoint(0, 0)), pWidget->size());
        if (pWidget->width() < needed.width() || pWidget->height() < needed.height() ||
            !dialog.rect().contains(inDialog))
            cut << QStringLiteral("%1 \"%2\" %3x%4 < %5x%6")
                       .arg(pWidget->objectName(), text)
                       .arg(pWidget->width())
                       .arg(pWidget->height())
                       .arg(needed.width())
                       .arg(needed.height());
    };
    for (QLabel* pLabel : dialog.findChildren<QLabel*>())
        if (pLabel->pixmap().isNull())
            check(pLabel, pLabel->text(), pLabel->wordWrap() ? QSize(1, pLabel->heightForWidth(pLabel->width()))
                                                             : pLabel->sizeHint());
    for (QAbstractButton* pButton : dialog.findChildren<QAbstractButton*>())
        if (!pButton->text().isEmpty())
            check(pButton, pButton->text(), pButton->minimumSizeHint().expandedTo(
                                                 QSize(pButton->fontMetrics().horizontalAdvance(pButton->text()), 1)));
    for (QGroupBox* pGroup : dialog.findChildren<QGroupBox*>())
        check(pGroup, pGroup->title(), pGroup->minimumSizeHint());
    return cut;
}

// Shows the dialog laid out at its own size, as a person first sees it.
inline void ShowLaidOut(QWidget& dialog)
{
    dialog.show();
    dialog.adjustSize();
    QApplication::processEvents();
}

} // namespace ProjectCommandTest

#define CT_DIALOG_TEST_MAIN(TestClass)                                                                                 \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QApplication application(argc, argv);                                                                          \
        CtInitPictures();                                                                                              \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
