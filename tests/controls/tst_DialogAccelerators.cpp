// A dialog's undo keys win over the focused line edit's own undo: Ctrl+Z,
// Ctrl+Y and Ctrl+Shift+Z typed into an edit reach the dialog's handler and
// leave the edit's text alone, while keys the dialog does not take, or a
// dialog without a table, leave the edit its own undo.
#include "controls/CDialogAccelerators.h"
#include "core/CLanguageResources.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kUndo = 32976;
constexpr int kRedo = 32977;
constexpr int kTable = 160;

// A dialog with two edits and the keys of a table.
class CKeyDialog : public QDialog
{
public:
    CKeyDialog(int nTable, bool bHandled)
    {
        auto* pLayout = new QVBoxLayout(this);
        pLayout->addWidget(pEdit);
        pLayout->addWidget(pOther);
        pKeys = new CDialogAccelerators(this, nTable, [this, bHandled](int nCommand) {
            commands << nCommand;
            return bHandled;
        });
    }
    QLineEdit* pEdit = new QLineEdit(this);
    QLineEdit* pOther = new QLineEdit(this);
    CDialogAccelerators* pKeys = nullptr;
    QList<int> commands;
};

} // namespace

class tst_DialogAccelerators : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The dialog shown and active, the edit focused with "abc" typed.
    static bool Ready(CKeyDialog& dialog)
    {
        dialog.show();
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog))
            return false;
        dialog.pEdit->setFocus();
        QTest::keyClicks(dialog.pEdit, QStringLiteral("abc"));
        return QApplication::focusWidget() == dialog.pEdit && dialog.pEdit->text() == QStringLiteral("abc");
    }

private slots:
    void initTestCase()
    {
        // The keys of an editing dialog's table as the language files write them.
        const QString path = m_dir.filePath(QStringLiteral("Lang_En.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"language\": \"en\", \"accelerators\": {\"160\": [[32976, \"Ctrl+Z\"], [32977, \"Ctrl+Y\"], "
                   "[32977, \"Ctrl+Shift+Z\"], [105, \"Ctrl+C\"]]}}");
        file.close();
        QVERIFY(g_resources.Load(path));
    }

    void undoKeysReachTheDialogNotTheEdit_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command");
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << kUndo;
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier) << kRedo;
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier) << kRedo;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << 105;
    }
    void undoKeysReachTheDialogNotTheEdit()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        CKeyDialog dialog(kTable, true);
        QVERIFY(dialog.pKeys->IsLoaded());
        QVERIFY(Ready(dialog));
        QTest::keyClick(dialog.pEdit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(dialog.commands, QList<int>{command});
        QCOMPARE(dialog.pEdit->text(), QStringLiteral("abc"));
        // The key is the dialog's whichever of its controls has the focus.
        dialog.pOther->setFocus();
        QTest::keyClick(dialog.pOther, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(dialog.commands, (QList<int>{command, command}));
    }

    void aKeyTheDialogDeclinesIsTheEdits()
    {
        CKeyDialog dialog(kTable, false);
        QVERIFY(Ready(dialog));
        QTest::keyClick(dialog.pEdit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dialog.commands, QList<int>{kUndo});
        QCOMPARE(dialog.pEdit->text(), QString());
    }

    void withoutATableTheEditUndoes()
    {
        CKeyDialog dialog(9999, true);
        QVERIFY(!dialog.pKeys->IsLoaded());
        QVERIFY(Ready(dialog));
        QTest::keyClick(dialog.pEdit, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(dialog.commands.isEmpty());
        QCOMPARE(dialog.pEdit->text(), QString());
    }

    void keysOfAnotherWindowAreNotTaken()
    {
        CKeyDialog dialog(kTable, true);
        QVERIFY(Ready(dialog));
        QDialog other;
        auto* pEdit = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        pEdit->setFocus();
        QTest::keyClicks(pEdit, QStringLiteral("xy"));
        QTest::keyClick(pEdit, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(dialog.commands.isEmpty());
        QCOMPARE(pEdit->text(), QString());
    }
};

QTEST_MAIN(tst_DialogAccelerators)
#include "tst_DialogAccelerators.moc"
