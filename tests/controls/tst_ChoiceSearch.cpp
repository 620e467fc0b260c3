#include "controls/CChoiceSearch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Typing in a category box: entries are found by their text without the
// blanks a subcategory starts with, parent or "Parent : Child", on the
// closed box and in its open list.
class tst_ChoiceSearch : public QObject
{
    Q_OBJECT

    // A category box as the transaction dialogs fill it.
    static void Fill(QComboBox& box)
    {
        box.addItems({QStringLiteral("-"), QStringLiteral("Everyday"), QStringLiteral("   Everyday : Food"),
                      QStringLiteral("   Everyday : Fuel"), QStringLiteral("Home"), QStringLiteral("   Home : Rent"),
                      QStringLiteral("Hobbies")});
    }

private slots:
    // The letters of one search come quickly one after the other; a long
    // interval keeps a loaded machine from splitting them into two.
    void initTestCase() { QApplication::setKeyboardInputInterval(60000); }

    void typingFindsAnEntryByItsText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("inList");
        QTest::addColumn<QString>("found");
        for (const bool inList : {false, true}) {
            const char* where = inList ? "open list, " : "closed box, ";
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow((QByteArray(where) + name).constData());
            };
            row("a subcategory by its path") << "Everyday : F" << inList << "   Everyday : Food";
            row("the second of two children") << "Everyday : Fu" << inList << "   Everyday : Fuel";
            row("letter case aside") << "home : r" << inList << "   Home : Rent";
            row("a top-level category") << "Hom" << inList << "Home";
            row("another beginning with the same letters") << "Hob" << inList << "Hobbies";
            row("nothing that begins so keeps the entry") << "Zoo" << inList << "-";
        }
    }
    void typingFindsAnEntryByItsText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, inList);
        QFETCH(QString, found);
        QComboBox box;
        Fill(box);
        CChoiceSearch::Install(&box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        if (!inList) {
            QSignalSpy activated(&box, &QComboBox::activated);
            QTest::keyClicks(&box, typed);
            QCOMPARE(box.currentText(), found);
            // The box reports the choice as a person's, as its own search does.
            QCOMPARE(activated.isEmpty(), found == QStringLiteral("-"));
            return;
        }
        box.showPopup();
        QAbstractItemView* pView = box.view();
        QVERIFY(QTest::qWaitForWindowExposed(pView->window()));
        QTest::keyClicks(pView, typed);
        QCOMPARE(pView->currentIndex().data().toString(), found);
        // Enter takes the entry found.
        QTest::keyClick(pView, Qt::Key_Return);
        QCOMPARE(box.currentText(), found);
    }

    // One letter typed again steps through the entries it begins, the
    // parent first, then its children.
    void oneLetterAgainStepsOn()
    {
        QComboBox box;
        Fill(box);
        CChoiceSearch::Install(&box);
        QApplication::setKeyboardInputInterval(0);
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            // Each letter is a search of its own.
            QTest::qWait(5);
            QTest::keyClick(&box, Qt::Key_H);
            seen << box.currentText();
        }
        QApplication::setKeyboardInputInterval(60000);
        QCOMPARE(seen, (QStringList{"Home", "   Home : Rent", "Hobbies", "Home"}));
    }

    // An editable box has a line to type in; it is left to it.
    void anEditableBoxIsLeftAlone()
    {
        QComboBox box;
        box.setEditable(true);
        Fill(box);
        CChoiceSearch::Install(&box);
        QTest::keyClicks(&box, QStringLiteral("Home"));
        // What is typed stays in its line until Enter; no entry is chosen.
        QCOMPARE(box.currentIndex(), 0);
    }
};

QTEST_MAIN(tst_ChoiceSearch)
#include "tst_ChoiceSearch.moc"
