// The note dialog's two endings and its text, and the reminders list: the
// newest first, each row found by its transaction's id, a stamp whose
// transaction is gone shown without it.
#include "DialogTestTools.h"

#include "app/CAppDialogFactory.h"
#include "controls/CCvListCtrl.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/CDlgNotes.h"
#include "dialogs/project/CDlgReminds.h"
#include "tests/document/DocumentTestTools.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace DialogTest;
using namespace DocumentTest;

// Drives the note dialog and the reminders list through their real widgets, with a fresh
// environment and document for each test. The note tests queue a script before the dialog opens,
// because the opening call comes back only when the script has ended the dialog; they then compare
// the text that came back or was stored in the day. The reminders tests build their dialog
// directly, hand it pointers into the document, call OnInitDialog and read the list's cells.
class tst_NotesReminders : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEnvironment> m_pEnv;
    // Built on the settings inside m_pEnv, so it is declared after it: members are destroyed in
    // reverse order, and the document goes first.
    std::unique_ptr<CTestDoc> m_pDoc;

    // Runs the note dialog on the text while the script works it.
    static CNotesResult RunNote(const QString& note, const std::function<void(QWidget*)>& script)
    {
        // Queued before the dialog opens, since RunNotesDialog does not return until the dialog
        // has ended.
        WhenModal(script);
        CNotesRequest request;
        request.strNote = note;
        return RunNotesDialog(request);
    }

    // Rows as the list shows them, without the hidden id column.
    static QList<QStringList> Rows(CDlgReminds& dialog)
    {
        QList<QStringList> rows;
        for (int row = 0; row < dialog.List()->GetItemCount(); ++row) {
            QStringList cells;
            // Column 0 holds the transaction's id; 1 to 4 are the date, time, name and amount.
            for (int column = 1; column < 5; ++column)
                cells << dialog.List()->GetItemText(row, column);
            rows << cells;
        }
        return rows;
    }

private slots:
    // Qt Test runs this once before the tests, and a failure here keeps them from running.
    void initTestCase() { QVERIFY(UseEnglish()); }
    void init()
    {
        m_pEnv = std::make_unique<CEnvironment>();
        m_pDoc = std::make_unique<CTestDoc>(m_pEnv->settings);
        m_pDoc->CreateWorkingDatabase();
        m_pDoc->RebuildAccountFilter();
    }
    void cleanup()
    {
        // The document refers to the environment's settings, so it has to go before them.
        m_pDoc.reset();
        m_pEnv.reset();
    }

    void theNoteEndsWithCancelAndItsText_data()
    {
        // One number carries three kinds of ending: a button's id, Qt::Key_Escape, or 0 for
        // closing the window. The test tells them apart by value, so a button listed here must not
        // have either of the other two as its id.
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        QTest::newRow("Close keeps the edit") << int(CDlgNotes::IdClose) << " and milk"
                                              << "Bread and milk";
        QTest::newRow("Esc keeps the edit") << int(Qt::Key_Escape) << "!"
                                            << "Bread!";
        QTest::newRow("Delete empties the note") << int(CDlgNotes::IdDelete) << "x"
                                                 << "";
        QTest::newRow("the close box keeps the edit") << 0 << "s"
                                                      << "Breads";
    }
    void theNoteEndsWithCancelAndItsText()
    {
        QFETCH(int, ending);
        QFETCH(QString, typed);
        QFETCH(QString, note);
        const CNotesResult result = RunNote(QStringLiteral("Bread"), [&](QWidget* pDialog) {
            auto* pEdit = Control<QPlainTextEdit>(pDialog, CDlgNotes::IdNote);
            QCOMPARE(pEdit->toPlainText(), QStringLiteral("Bread"));
            // Typing has to land after the text already there: "Bread" and " and milk" give "Bread
            // and milk".
            pEdit->moveCursor(QTextCursor::End);
            QTest::keyClicks(pEdit, typed);
            if (ending == Qt::Key_Escape)
                QTest::keyClick(pEdit, Qt::Key_Escape);
            else if (ending == 0)
                pDialog->close();
            else
                QTest::mouseClick(Control<QPushButton>(pDialog, ending), Qt::LeftButton);
        });
        // Each ending reports IDCANCEL, Delete too, so a caller cannot learn from the result
        // whether the note changed; it has to look at strNote.
        QCOMPARE(result.nModalResult, IDCANCEL);
        QCOMPARE(result.strNote, note);
    }

    void enterStartsANewLine()
    {
        const CNotesResult result = RunNote(QString(), [](QWidget* pDialog) {
            auto* pEdit = Control<QPlainTextEdit>(pDialog, CDlgNotes::IdNote);
            QTest::keyClicks(pEdit, QStringLiteral("one"));
            QTest::keyClick(pEdit, Qt::Key_Return);
            QTest::keyClicks(pEdit, QStringLiteral("two"));
            // Checked before Close is clicked, since this shows that Return went into the text and
            // did not press a button of the dialog.
            QVERIFY(pDialog->isVisible());
            QTest::mouseClick(Control<QPushButton>(pDialog, CDlgNotes::IdClose), Qt::LeftButton);
        });
        QCOMPARE(result.strNote, QStringLiteral("one\ntwo"));
    }

    // A note stored with Windows line ends (as older projects hold them)
    // comes back exactly when the dialog closes without an edit, so the
    // document records nothing; an edited one keeps the line ends it had.
    void aNoteKeepsItsLineEnds_data()
    {
        // The text field turns CRLF and a lone CR into LF, and gives a no-break space back as a
        // plain one. Text read from it therefore differs from the stored text even when nobody
        // typed, which is what the unedited rows are about.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        const QString crlf = QStringLiteral("Bread\r\nmilk");
        QTest::newRow("CRLF, not edited") << crlf << QString() << crlf;
        QTest::newRow("CRLF, edited") << crlf << "!" << QStringLiteral("Bread\r\nmilk!");
        QTest::newRow("CRLF, a line added") << crlf << "\neggs" << QStringLiteral("Bread\r\nmilk\r\neggs");
        QTest::newRow("LF, a line added") << "Bread\nmilk" << "\neggs" << "Bread\nmilk\neggs";
        QTest::newRow("lone CR, not edited") << "Bread\rmilk" << QString() << "Bread\rmilk";
        QTest::newRow("no-break space, not edited") << QStringLiteral("10\u00a0kg") << QString()
                                                    << QStringLiteral("10\u00a0kg");
    }
    void aNoteKeepsItsLineEnds()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, note);
        CTestDoc& doc = *m_pDoc;
        CDay* pDay = doc.GetCurrentDay();
        QVERIFY(pDay);
        QString undo, redo;
        // Set through the manager and not the dialog, so that the day holds exactly these
        // characters before the dialog reads them.
        doc.m_manager.SetDayNote(pDay, stored, undo, redo);
        QCOMPARE(pDay->m_strNote, stored);
        CAppDialogFactory factory;
        // OnNote gets its dialog from the registered factory. The factory is a local held by
        // address, so it is taken out again before the function ends.
        CDialogFactory::Register(&factory);
        WhenModal([&](QWidget* pDialog) {
            auto* pEdit = Control<QPlainTextEdit>(pDialog, CDlgNotes::IdNote);
            pEdit->moveCursor(QTextCursor::End);
            // A line end has to arrive as the Return key, the way a user enters it; other
            // characters are typed one by one.
            for (const QChar c : typed) {
                if (c == u'\n')
                    QTest::keyClick(pEdit, Qt::Key_Return);
                else
                    QTest::keyClicks(pEdit, QString(c));
            }
            QTest::mouseClick(Control<QPushButton>(pDialog, CDlgNotes::IdClose), Qt::LeftButton);
        });
        // Counted after SetDayNote, so that only what OnNote adds is measured.
        const size_t records = doc.m_undoList.size();
        doc.OnNote();
        CDialogFactory::Register(nullptr);
        QCOMPARE(pDay->m_strNote, note);
        // An edit makes one record however many keys it took: the five key presses of "\neggs"
        // count as 1, an unedited note as 0.
        QCOMPARE(doc.m_undoList.size(), records + (typed.isEmpty() ? 0 : 1));
    }

    void remindersShowTheNewestFirstAndOutliveTheirTransactions()
    {
        CTestDoc& doc = *m_pDoc;
        CTransaction templ;
        templ.m_strName = QStringLiteral("Pills");
        templ.SetAmount(4.5);
        templ.m_nType = CTransaction::Expense;
        templ.SetAccount(&doc.m_accounts.front());
        templ.SetTime(8, 30, 15);
        // No weekday is left out, so each date in the range gets a transaction.
        const std::array<bool, 7> everyDay{true, true, true, true, true, true, true};
        doc.CreateTransactionDaily(&templ, CTime(2024, 11, 18, 0, 0, 0), CTime(2024, 11, 22, 0, 0, 0), everyDay, 1,
                                   true, -1);
        // 18 to 22 November with both ends included makes five occurrences, and one reminder for
        // each.
        QCOMPARE(doc.m_reminders.size(), size_t(5));

        // The first occurrence goes, and the second moves to another day.
        CDay* pFirst = doc.GetDay(2024, 11, 18);
        // Kept before the deletion, because the last row is later checked against this id.
        const int gone = pFirst->m_transactions.front().m_nId;
        QString undo, redo;
        doc.m_manager.DeleteTransaction(pFirst, gone, undo, redo);
        const int moved = doc.GetDay(2024, 11, 19)->m_transactions.front().m_nId;
        // The reminder's stamp stays on the 19th while its transaction now lies on the 30th. The
        // expected row still has the name and amount, which can only be found by id and not by
        // looking on the stamp's day.
        g_utilFuncs.MoveTransactionToDay(*doc.m_pMonths, moved, 2024, 11, 19, 2024, 11, 30);

        CRemindersRequest request;
        request.pReminders = &doc.m_reminders;
        request.pMonths = doc.m_pMonths.get();
        request.pManager = &doc.m_manager;
        CDlgReminds dialog(&g_language, &g_utilFuncs);
        // The pointers are set before OnInitDialog, so that the dialog has its data when it sets
        // itself up.
        dialog.m_pReminders = request.pReminders;
        dialog.m_pMonths = request.pMonths;
        dialog.m_pManager = request.pManager;
        dialog.OnInitDialog();
        QVERIFY(ShowAndKeep(&dialog, QStringLiteral("reminders")));

        const QString symbol = doc.GetDay(2024, 11, 20)->m_transactions.front().GetCurrencySymbol();
        // Formatted by the program's own functions, so the expected cells follow the settings in
        // use instead of a fixed notation.
        const QString amount = g_utilFuncs.FormatCurrency(4.5, symbol, -1);
        const QString time = g_utilFuncs.FormatTime(8, 30, -1);
        const QString pills = QStringLiteral("Pills");
        QList<QStringList> expected;
        for (int day : {22, 21, 20, 19})
            expected << QStringList{g_utilFuncs.FormatShortDate(11, day, 2024), time, pills, amount};
        // Date and time come from the stamp and outlive the transaction; the name and amount went
        // with it, so dashes stand in their place. As the oldest, this row comes last.
        expected << QStringList{g_utilFuncs.FormatShortDate(11, 18, 2024), time, QStringLiteral("-"),
                                QStringLiteral("-")};
        QCOMPARE(Rows(dialog), expected);
        // Row 4 is the deleted transaction's: its id is still in the list although nothing in the
        // document answers to it.
        QCOMPARE(dialog.List()->GetItemText(4, 0), QString::number(gone));
        // The id column is hidden by a width of 0, which leaves its text readable through
        // GetItemText.
        QCOMPARE(dialog.List()->header()->sectionSize(0), 0);
    }

    void noRemindersShowAnEmptyList()
    {
        // The new document has no reminders yet; the pointers are valid and the list behind them
        // is empty.
        CTestDoc& doc = *m_pDoc;
        CDlgReminds dialog(&g_language, &g_utilFuncs);
        dialog.m_pReminders = &doc.m_reminders;
        dialog.m_pMonths = doc.m_pMonths.get();
        dialog.m_pManager = &doc.m_manager;
        dialog.OnInitDialog();
        QCOMPARE(dialog.List()->GetItemCount(), 0);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(tst_NotesReminders)
#include "tst_NotesReminders.moc"
