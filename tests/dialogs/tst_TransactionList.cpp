// The transaction list of one day: its running total and colours, the
// editor's New, Change and delete, the check boxes, the calculator and the
// category pick, copy, cut and paste through the clipboard (also with the
// month grid), the dialog's own keys in its edits, and its labels in the
// five languages.
#include "DialogTestTools.h"

#include "app/CAppDialogFactory.h"
#include "controls/CCvListCtrl.h"
#include "controls/CCvStatic.h"
#include "controls/CScreenFit.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "dialogs/transactions/CDetailTransactionDlg.h"
#include "model/CClipboardText.h"
#include "resources/pictures/CPictures.h"
#include "tests/LanguageTestTools.h"
#include "tests/app/GridTestTools.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimeEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace GridTest;
using Dlg = CDetailTransactionDlg;

namespace {

// Four different colours, put into the document's settings by the fixture, so that the colour of a
// cell tells which setting it was drawn with.
constexpr COLORREF kPositive = RGB(0, 128, 0);
constexpr COLORREF kNegative = RGB(200, 0, 0);
constexpr COLORREF kDefault = RGB(0, 0, 0);
constexpr COLORREF kExtra = RGB(128, 128, 128);

// The dialog with a calculator that answers as scripted.
class CTestDlg : public CDetailTransactionDlg
{
public:
    using CDetailTransactionDlg::CDetailTransactionDlg;
    double dCalculatorResult = 0.0;
    // Starts at a number no test expects, so an unopened calculator shows up as a failure.
    double dCalculatorOpenedWith = -1.0;

protected:
    // Returns true, as a calculator whose result was accepted does, with the scripted number in
    // dResult; no window opens.
    bool RunCalculator(double dValue, double& dResult) override
    {
        dCalculatorOpenedWith = dValue;
        dResult = dCalculatorResult;
        return true;
    }
};

// Dialogs of the document that answer as the test says.
class CScriptedFactory : public CDialogFactory
{
public:
    // Both functions may stay empty; the call then goes to the base class. A test that sets
    // neither gets the plain CDialogFactory behaviour.
    std::function<CShowTransactionsResult(const CShowTransactionsRequest&)> showTransactions;
    std::function<CCategoriesResult(const CCategoriesRequest&)> categories;

    CShowTransactionsResult RunShowTransactions(const CShowTransactionsRequest& request) override
    {
        return showTransactions ? showTransactions(request) : CDialogFactory::RunShowTransactions(request);
    }
    CCategoriesResult RunCategories(const CCategoriesRequest& request) override
    {
        return categories ? categories(request) : CDialogFactory::RunCategories(request);
    }
};

bool LoadLanguage(int index)
{
    return SwitchLanguage(index);
}

// A new project (1 November 2024 to 31 December 2025) with its two accounts
// and seed categories, the document's day of 20 November 2024, and the
// transaction list over it.
class CListFixture
{
public:
    // Sets the colours on the document's own settings and registers the scripted factory before
    // any dialog opens, then makes 20 November 2024 the current day. The month goes first because
    // 20 is a day within it.
    CListFixture() : grid(1, false)
    {
        CSettings& settings = *grid.doc->m_pSettings;
        settings.positiveTextColor = kPositive;
        settings.negativeTextColor = kNegative;
        settings.defaultTextColor = kDefault;
        settings.extraTextColor = kExtra;
        CDialogFactory::Register(&factory);
        doc().SetCurrentMonth(11, 2024);
        doc().SetCurrentDay(20);
    }
    // The body of the destructor runs before the members are destroyed, so the global registration
    // is gone by the time factory is.
    ~CListFixture() { CDialogFactory::Register(nullptr); }

    CGridDoc& doc() { return *grid.doc; }
    CAccount& First() { return doc().m_accounts.front(); }
    // Needs a project with at least two accounts; with one, this would read past the end of the
    // list.
    CAccount& Second() { return *std::next(doc().m_accounts.begin()); }
    // Takes day, month, year, so that the month and year can be left out; the grid's Day takes
    // them in the opposite order.
    CDay* Day(int day = 20, int month = 11, int year = 2024) { return grid.Day(year, month, day); }

    // Clears the shown flag in the account filter, which the request passes to the dialog by
    // pointer. The account itself and its transactions are left alone, and an account without an
    // entry in the filter stays as it was.
    void HideInPanel(const CAccount& account)
    {
        for (CAccountFilterEntry& entry : doc().m_accountFilter)
            if (entry.m_pAccount == &account)
                entry.m_bShown = false;
    }

    // Returns the first shown top-level category of the type, or null when there is none. Add
    // passes a transaction's type here, so Income and Expense must have the same values in
    // CTransaction and CCategory.
    CCategory* Category(int type)
    {
        for (CCategory& category : doc().m_categories)
            if (category.GetType() == type && category.m_bShown)
                return &category;
        return nullptr;
    }

    // Puts a transaction at a full hour into the given day, by default the fixture's own, and
    // returns its id. The hour decides its place among the others of that day, so tests pick
    // rising hours to know the rows.
    int Add(const QString& name, int type, double amount, int hour, CAccount* pAccount, CAccount* pTarget = nullptr,
            CDay* pDay = nullptr, bool checked = false)
    {
        CDay* pInto = pDay ? pDay : Day();
        const CSimpleDate& date = pInto->GetDate();
        QString undo, redo;
        // A transfer is stored without a category; income and expense take the first shown one of
        // their type.
        CCategory* pCategory = type == CTransaction::Transfer ? nullptr : Category(type);
        // The note is built from the name, so "Coffee" carries "note of Coffee", which the undo
        // test looks for. The undo and redo text written here is dropped: making test data is no
        // action of the dialog.
        return doc().m_manager.InsertTransaction(
            pInto, CTime(date.GetYear(), date.GetMonth(), date.GetDay(), hour, 0, 0), name, type, pAccount, pCategory,
            pTarget, amount, QString(), checked, QStringLiteral("note of ") + name, doc().m_pMonths.get(), -1, undo,
            redo, true);
    }

    // The pointers lead into the fixture's document, so the dialog's edits land there directly and
    // the fixture has to outlive the dialog. The opening balance is the caller's number, not the
    // day's, so totals can start anywhere.
    CShowTransactionsRequest Request(double opening = 0.0)
    {
        CShowTransactionsRequest request;
        request.pDay = Day();
        request.pSettings = doc().m_pSettings;
        request.pAccounts = &doc().m_accounts;
        request.pProject = doc().m_pProject.get();
        request.pCategories = &doc().m_categories;
        request.dOpeningBalance = opening;
        request.pMonths = doc().m_pMonths.get();
        request.pAccountFilter = &doc().m_accountFilter;
        request.pCalculator = &doc().m_calculator;
        request.pShopingList = &doc().m_shopingList;
        request.pManager = &doc().m_manager;
        return request;
    }

    // Shows the dialog without a modal loop, so the test goes on and can press its controls. Null
    // comes back when the dialog refuses to open or never reaches the screen, and the tests check
    // for it first.
    std::unique_ptr<CTestDlg> Open(const CShowTransactionsRequest& request)
    {
        auto pDlg = std::make_unique<CTestDlg>(&g_language, &g_utilFuncs);
        pDlg->SetRequest(request);
        if (!pDlg->OnInitDialog())
            return nullptr;
        pDlg->show();
        // Visibility, geometry and focus mean something only once the window is exposed.
        if (!QTest::qWaitForWindowExposed(pDlg.get()))
            return nullptr;
        return pDlg;
    }
    std::unique_ptr<CTestDlg> Open() { return Open(Request()); }

    // Reads the name from the database, not from memory, and undoes the escaping it is stored
    // with. An id without a row gives an empty string, which looks the same as an empty name.
    QString StoredName(int id)
    {
        // The bytes are kept in a variable because constData points into them and has to stay
        // valid during the call.
        const QByteArray sql = QStringLiteral("select name from transactions where id=%1").arg(id).toUtf8();
        const QStringList names = Column(doc(), sql.constData());
        return names.isEmpty() ? QString() : doc().m_manager.UnescapeSqlText(names.front());
    }
    int StoredCount() { return CountRows(doc(), "select count(*) from transactions"); }

    // Declared before the factory, so the document is still there when the factory and the
    // functions it holds are destroyed.
    GridTest::CGridFixture grid;
    CScriptedFactory factory;
};

// Reads one column of the list from top to bottom. The overload that takes a document and SQL
// reads a column of the database instead; the tests use both to compare what is shown with what is
// stored.
QStringList Column(const CCvListCtrl* pList, int col)
{
    QStringList texts;
    for (int row = 0; row < pList->GetItemCount(); ++row)
        texts << pList->GetItemText(row, col);
    return texts;
}

double Number(const QString& text)
{
    // Text that is no number becomes NaN, which matches none of the expected numbers, so a broken
    // cell fails the test instead of passing as 0.
    return g_utilFuncs.ParseNumber(text).value_or(qQNaN());
}

QColor Colour(COLORREF colour)
{
    return ToQColor(colour);
}

// What a transaction is, without its id.
QString Fields(const CTransaction& t)
{
    // The day is left out as well, and the time is packed into one number: 9:05 becomes 905. That
    // is why a copy pasted into another day at the same time compares equal to its source.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(t.m_strName)
        .arg(t.GetAmount())
        .arg(t.m_nType)
        .arg(t.m_nAccountId)
        .arg(t.m_nTargetAccountId)
        .arg(t.GetCategoryId())
        .arg(t.m_bChecked)
        .arg(t.m_strDescription)
        .arg(t.GetTime().GetHour() * 100 + t.GetTime().GetMinute());
}

// Looks the row up by the hidden id column, since names may repeat after a paste and rows move
// after a change. Gives -1 when the day no longer lists the id.
int RowOf(const CCvListCtrl* pList, int id)
{
    for (int row = 0; row < pList->GetItemCount(); ++row)
        if (pList->GetItemText(row, Dlg::ColId).toInt() == id)
            return row;
    return -1;
}

// Sets the focus first, because the same key means different things in the list and in a text
// field. Ctrl is held unless the caller says otherwise.
void Press(QWidget* pWidget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    pWidget->setFocus();
    QTest::keyClick(pWidget, key, modifiers);
}

} // namespace

class tst_TransactionList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(LoadLanguage(0)); }
    // The language is shared by the whole program. Qt runs cleanup after each test, failed ones
    // too, so a test that stopped in another language does not spoil the next one, and the English
    // texts compared below stay valid.
    void cleanup() { QVERIFY(LoadLanguage(0)); }

    // Income 100 on a shown account, expense 30, a transfer of 20 from the
    // shown account to a hidden one, one of 5 back, and an expense of 7 on
    // the hidden account.
    void runningTotalFollowsTheShownAccounts_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<QList<double>>("totals");
        QTest::addColumn<QList<QColor>>("totalColours");
        const QColor p = Colour(kPositive), n = Colour(kNegative), d = Colour(kDefault);
        // From 0: plus 100 is 100, minus 30 is 70, minus the 20 sent to the hidden account is 50,
        // plus 5 back is 55, and the hidden expense of 7 leaves it at 55.
        QTest::newRow("from zero") << 0.0 << QList<double>{100, 70, 50, 55, 55} << QList<QColor>{p, p, p, p, p};
        // The same steps from -100 start with exactly 0, which is drawn in the default colour:
        // neither the positive nor the negative one applies to zero.
        QTest::newRow("through zero") << -100.0 << QList<double>{0, -30, -50, -45, -45} << QList<QColor>{d, n, n, n, n};
    }
    void runningTotalFollowsTheShownAccounts()
    {
        QFETCH(double, opening);
        QFETCH(QList<double>, totals);
        QFETCH(QList<QColor>, totalColours);
        CListFixture f;
        // With the second account hidden, a transfer between the two no longer cancels out: the
        // shown side loses 20 and gains 5.
        f.HideInPanel(f.Second());
        f.Add("Salary", CTransaction::Income, 100, 8, &f.First());
        f.Add("Food", CTransaction::Expense, 30, 9, &f.First());
        f.Add("To savings", CTransaction::Transfer, 20, 10, &f.First(), &f.Second());
        f.Add("From savings", CTransaction::Transfer, 5, 11, &f.Second(), &f.First());
        f.Add("Hidden spend", CTransaction::Expense, 7, 12, &f.Second());
        auto pDlg = f.Open(f.Request(opening));
        QVERIFY(pDlg);
        CCvListCtrl* pList = pDlg->List();
        // Colours as drawn outside the selection.
        pList->clearSelection();

        QCOMPARE(Column(pList, Dlg::ColName),
                 QStringList({"Salary", "Food", "To savings", "From savings", "Hidden spend"}));
        QList<double> seen;
        QList<QColor> seenColours;
        for (int row = 0; row < pList->GetItemCount(); ++row) {
            seen << Number(pList->GetItemText(row, Dlg::ColTotal));
            seenColours << pList->CellLook(row, Dlg::ColTotal).text;
        }
        QCOMPARE(seen, totals);
        QCOMPARE(seenColours, totalColours);

        // Amounts: income positive, expense negated, transfers plain, a
        // transaction nobody sees greyed with its whole row.
        const QList<double> amounts{100, -30, 20, 5, -7};
        const QList<QColor> amountColours{Colour(kPositive), Colour(kNegative), Colour(kDefault), Colour(kDefault),
                                          Colour(kExtra)};
        const QList<QColor> rowColours{Colour(kDefault), Colour(kDefault), Colour(kDefault), Colour(kDefault),
                                       Colour(kExtra)};
        for (int row = 0; row < pList->GetItemCount(); ++row) {
            QCOMPARE(Number(pList->GetItemText(row, Dlg::ColAmount)), amounts[row]);
            QCOMPARE(pList->CellLook(row, Dlg::ColAmount).text, amountColours[row]);
            QCOMPARE(pList->CellLook(row, Dlg::ColName).text, rowColours[row]);
        }
        QCOMPARE(Column(pList, Dlg::ColTarget),
                 QStringList({"-", "-", f.Second().m_strName, f.First().m_strName, "-"}));
        // The id is there, in a column nobody sees.
        QCOMPARE(pList->columnWidth(Dlg::ColId), 0);
        // RowOf depends on this text: the column has to be filled although its width is 0.
        QVERIFY(!pList->GetItemText(0, Dlg::ColId).isEmpty());
        QCOMPARE(pList->columnWidth(Dlg::ColCheck), 24);
        QVERIFY(pList->columnWidth(Dlg::ColTotal) >= 95);
    }

    // Amounts in the account's currency with its symbol, the total in the
    // base currency at the day's rate.
    void severalCurrenciesConvertTheTotalToTheBase()
    {
        CListFixture f;
        // A project whose rates are known: 144 to 48 halves the amount, any other pair returns it
        // unchanged. The dialog gets it through the request in place of the document's project.
        class CFixedRates : public CProject
        {
        public:
            CFixedRates() : CProject(&g_language) {}
            double Convert(double amount, int fromCode, int toCode, int year, int month, int day) const override
            {
                rateDates << QDate(year, month, day);
                if (fromCode == 144 && toCode == 48)
                    return amount * 0.5;
                return amount;
            }
            // Convert is const, so the list of dates it was asked for has to be mutable.
            mutable QList<QDate> rateDates;
        } rates;
        // The project's period is copied too, since the dialog takes all it needs from the project
        // in the request.
        rates.m_start = f.doc().m_pProject->m_start;
        rates.m_finish = f.doc().m_pProject->m_finish;
        rates.m_currencies.push_back(CCurrencyItem{});
        // The reference is still used after the second push_back, so m_currencies has to be a
        // container that leaves its elements where they are when it grows.
        CCurrencyItem& euro = rates.m_currencies.back();
        euro.code = 48;
        euro.codeStr = QStringLiteral("EUR");
        euro.symbol = QStringLiteral("€");
        rates.m_currencies.push_back(CCurrencyItem{});
        CCurrencyItem& dollar = rates.m_currencies.back();
        dollar.code = 144;
        dollar.codeStr = QStringLiteral("USD");
        dollar.symbol = QStringLiteral("$");
        rates.m_pBase = &euro;
        // The accounts are about to point at currencies inside rates, which is destroyed before
        // the fixture. Their own pointers and codes are kept here so that they can be put back.
        CCurrencyItem* const firstCurrency = f.First().m_pCurrency;
        CCurrencyItem* const secondCurrency = f.Second().m_pCurrency;
        const QString firstCode = f.First().m_strCurrencyCode;
        const QString secondCode = f.Second().m_strCurrencyCode;
        f.First().m_pCurrency = &dollar;
        f.First().m_strCurrencyCode = QStringLiteral("USD");
        f.Second().m_pCurrency = &euro;
        f.Second().m_strCurrencyCode = QStringLiteral("EUR");

        f.Add("Dollars in", CTransaction::Income, 100, 8, &f.First());
        f.Add("Euros out", CTransaction::Expense, 10, 9, &f.Second());
        CShowTransactionsRequest request = f.Request();
        request.pProject = &rates;
        auto pDlg = f.Open(request);
        QVERIFY(pDlg);
        const CCvListCtrl* pList = pDlg->List();
        QVERIFY(pList->GetItemText(0, Dlg::ColAmount).contains(u'$'));
        QVERIFY(pList->GetItemText(1, Dlg::ColAmount).contains(QStringLiteral("€")));
        // 100 dollars at 0.5 are 50 in the base currency; the 10 euros spent next need no
        // conversion and leave 40.
        QCOMPARE(Number(pList->GetItemText(0, Dlg::ColTotal)), 50.0);
        QCOMPARE(Number(pList->GetItemText(1, Dlg::ColTotal)), 40.0);
        QVERIFY(pList->GetItemText(1, Dlg::ColTotal).contains(QStringLiteral("€")));
        // Proves that the rate was asked for the listed day, not for today.
        QVERIFY(rates.rateDates.contains(QDate(2024, 11, 20)));
        // The account boxes name each account's currency.
        const auto* pOrigin = pDlg->Control<QComboBox>(Dlg::IdOrigin);
        QVERIFY(pOrigin->findText(f.First().m_strName + QStringLiteral(" (USD)")) >= 0);
        QCOMPARE(pOrigin->currentText(), f.First().m_strName + QStringLiteral(" (USD)"));
        // The dialog is closed before the accounts get their own currencies back, so it never sees
        // them change.
        pDlg.reset();
        f.First().m_pCurrency = firstCurrency;
        f.Second().m_pCurrency = secondCurrency;
        f.First().m_strCurrencyCode = firstCode;
        f.Second().m_strCurrencyCode = secondCode;
    }

    // Amounts and running totals in the millions show whole: their columns
    // grow. A name longer than its column shows whole in its tooltip.
    void largeNumbersShowWhole_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<double>("amount");
        // From -1000000 the expense leads to -8162462.55, and the refund of a third of it to about
        // -5774975.03, so the minus sign is always part of what has to fit.
        QTest::newRow("millions") << -1000000.0 << 7162462.55;
        QTest::newRow("hundreds of millions") << -900000000.0 << 987654321.99;
    }
    void largeNumbersShowWhole()
    {
        QFETCH(double, opening);
        QFETCH(double, amount);
        CListFixture f;
        const QString longName = QStringLiteral("A name that is far longer than its column has room for");
        f.Add(longName, CTransaction::Expense, amount, 9, &f.First());
        f.Add(QStringLiteral("Refund"), CTransaction::Income, amount / 3, 10, &f.First());
        auto pDlg = f.Open(f.Request(opening));
        QVERIFY(pDlg);
        // Lets the pending layout work finish, so the rectangles measured below are final.
        QApplication::processEvents();
        const CCvListCtrl* pList = pDlg->List();
        for (int row = 0; row < pList->GetItemCount(); ++row) {
            for (int col : {int(Dlg::ColAmount), int(Dlg::ColTotal)}) {
                const QString text = pList->GetItemText(row, col);
                // Measured in the font of the cell itself and compared with the rectangle its text
                // is drawn in, not with the column width, which also holds the margins.
                const int needed = QFontMetrics(pList->TextFont(row, col)).horizontalAdvance(text);
                QVERIFY2(needed <= pList->TextRect(row, col).width(), qPrintable(text));
            }
        }
        QVERIFY(pList->GetItemText(0, Dlg::ColTotal).contains(QLatin1Char('-')));
        // Either row may hold the long name. The other one must have no tooltip: a tooltip is
        // given only where the text does not fit.
        const int nameRow = pList->GetItemText(0, Dlg::ColName) == longName ? 0 : 1;
        QCOMPARE(pList->topLevelItem(nameRow)->toolTip(Dlg::ColName), longName);
        QCOMPARE(pList->topLevelItem(1 - nameRow)->toolTip(Dlg::ColName), QString());
    }

    // A number column narrowed by hand grows back to its text at the next
    // fill; the list's least width stays what the texts need, round after
    // round, so the dialog never outgrows the screen.
    void aNarrowedColumnWidenedBackKeepsTheLeastWidth()
    {
        CListFixture f;
        f.Add(QStringLiteral("Rent"), CTransaction::Expense, 987654321.99, 9, &f.First());
        f.Add(QStringLiteral("Refund"), CTransaction::Income, 7162462.55, 10, &f.First());
        auto pDlg = f.Open(f.Request(-900000000.0));
        QVERIFY(pDlg);
        CCvListCtrl* pList = pDlg->List();
        // Both widths are taken once after opening and compared after each round. A width that
        // grew a little with each fill would pass after one round, but not after six.
        const int least = pList->minimumWidth();
        const int dialogLeast = pDlg->minimumSizeHint().width();
        QVERIFY(dialogLeast <= 1280);
        int opened[Dlg::ColumnCount];
        int columns = 0;
        // The chained assignment stores the width of each column for the comparison below and adds
        // it to the sum in one step.
        for (int col = 0; col < Dlg::ColumnCount; ++col)
            columns += opened[col] = pList->columnWidth(col);
        // The columns as opened show every text: the least width is theirs.
        QVERIFY(least <= columns + 2 * pList->frameWidth() +
                             pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pList));
        for (int round = 0; round < 6; ++round) {
            // 20 pixels are too few for any of these texts, so FillList has to widen each of the
            // three columns again.
            for (int col : {int(Dlg::ColTime), int(Dlg::ColAmount), int(Dlg::ColTotal)})
                pList->header()->resizeSection(col, 20);
            pDlg->FillList();
            for (int col = 0; col < Dlg::ColumnCount; ++col)
                QCOMPARE(pList->columnWidth(col), opened[col]);
            QCOMPARE(pList->minimumWidth(), least);
            QCOMPARE(pDlg->minimumSizeHint().width(), dialogLeast);
        }
    }

    void emptyDayOpensWithAnEmptyEditor()
    {
        CListFixture f;
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        QCOMPARE(pDlg->List()->GetItemCount(), 0);
        QVERIFY(!pDlg->Control<QPushButton>(Dlg::IdChange)->isEnabled());
        QVERIFY(!pDlg->Control<QPushButton>(Dlg::IdDelete)->isEnabled());
        // New needs both a name and an amount; an empty day offers neither, and without a row
        // there is nothing to change or delete.
        QVERIFY(!pDlg->Control<QPushButton>(Dlg::IdNew)->isEnabled());
        QVERIFY(pDlg->Control<QLineEdit>(Dlg::IdName)->text().isEmpty());
        // The category box is preset even here, which is why the name and the amount carry a
        // missing mark below and the category does not.
        QVERIFY(!pDlg->Control<QComboBox>(Dlg::IdCategory)->currentText().isEmpty());
        // Index 0 is an expense. It has no target account, so the target box is disabled.
        QCOMPARE(pDlg->TypeIndex(), 0);
        QVERIFY(!pDlg->Control<QComboBox>(Dlg::IdTarget)->isEnabled());
        QVERIFY(pDlg->Control<CCvStatic>(Dlg::IdMarkName)->isVisible());
        QVERIFY(pDlg->Control<CCvStatic>(Dlg::IdMarkAmount)->isVisible());
        QVERIFY(!pDlg->Control<CCvStatic>(Dlg::IdMarkCategory)->isVisible());
        QVERIFY(pDlg->Control<CCvStatic>(Dlg::IdMarkLegend)->isVisible());
        QCOMPARE(pDlg->windowTitle(),
                 g_language.GetText(138) + QStringLiteral(": ") + g_utilFuncs.FormatLongDateNoWeekday(11, 20, 2024));
    }

    void transferBetweenOneAccountIsRefused()
    {
        CListFixture f;
        f.Add("Rent", CTransaction::Expense, 500, 9, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        // The editor starts from the selected row's own values, which are complete, so Change is
        // possible before anything is typed.
        QVERIFY(pDlg->Control<QPushButton>(Dlg::IdChange)->isEnabled());
        pDlg->Control<QRadioButton>(Dlg::IdTransfer)->click();
        // A transfer offers every category with "-" first.
        auto* pCategory = pDlg->Control<QComboBox>(Dlg::IdCategory);
        QCOMPARE(pCategory->itemText(0), QStringLiteral("-"));
        QVERIFY(pDlg->Control<QComboBox>(Dlg::IdTarget)->isEnabled());
        auto* pOrigin = pDlg->Control<QComboBox>(Dlg::IdOrigin);
        auto* pTarget = pDlg->Control<QComboBox>(Dlg::IdTarget);
        // Both boxes list the same accounts, so choosing the origin's text in the target box names
        // one account twice.
        pTarget->setCurrentText(pOrigin->currentText());
        QVERIFY(!pDlg->Control<QPushButton>(Dlg::IdChange)->isEnabled());
        QVERIFY(!pDlg->Control<QPushButton>(Dlg::IdNew)->isEnabled());
        QVERIFY(pDlg->Control<CCvStatic>(Dlg::IdMarkTarget)->isVisible());
        // With two accounts this picks the other one, whichever the origin shows. The buttons have
        // to follow each change of a box, not wait for a click.
        pTarget->setCurrentIndex(pOrigin->currentIndex() == 0 ? 1 : 0);
        QVERIFY(pDlg->Control<QPushButton>(Dlg::IdChange)->isEnabled());
        QVERIFY(!pDlg->Control<CCvStatic>(Dlg::IdMarkTarget)->isVisible());

        // Income lists the income categories; a second click on the kind
        // shown leaves the box as it is.
        pDlg->Control<QRadioButton>(Dlg::IdIncome)->click();
        QCOMPARE(pCategory->currentText(), f.Category(CCategory::Income)->m_strName);
        // Moves away from the entry the first click preset. If the second click filled the box
        // again, the choice would jump back and the user's category would be lost.
        pCategory->setCurrentIndex(pCategory->count() - 1);
        pDlg->Control<QRadioButton>(Dlg::IdIncome)->click();
        QCOMPARE(pCategory->currentIndex(), pCategory->count() - 1);
    }

    void newGoesToTheChosenDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("listed");
        QTest::newRow("the dialog's day") << QDate(2024, 11, 20) << QTime(7, 30) << true;
        QTest::newRow("another day") << QDate(2024, 12, 3) << QTime(7, 30) << false;
        // The finish counts as a whole day: a minute before midnight on 31 December 2025 still
        // lies inside the period.
        QTest::newRow("the last day, late") << QDate(2025, 12, 31) << QTime(23, 59) << false;
    }
    void newGoesToTheChosenDay()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(bool, listed);
        CListFixture f;
        f.Add("Rent", CTransaction::Expense, 500, 9, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        // The leading blanks are dropped on the way in: the transaction is found below as "Books",
        // and it is stored that way too.
        pDlg->Control<QLineEdit>(Dlg::IdName)->setText(QStringLiteral("  Books"));
        pDlg->Control<QLineEdit>(Dlg::IdAmount)->setText(QStringLiteral("12.5"));
        // The target box keeps whatever it showed; an expense has none.
        pDlg->Control<QComboBox>(Dlg::IdTarget)->setCurrentIndex(1);
        pDlg->Control<QDateEdit>(Dlg::IdDate)->setDate(date);
        pDlg->Control<QTimeEdit>(Dlg::IdTime)->setTime(time);
        pDlg->Control<QPushButton>(Dlg::IdNew)->click();

        // Searches the chosen day and not the dialog's own, so a transaction put into the wrong
        // day is not found.
        CDay* pDay = f.Day(date.day(), date.month(), date.year());
        QVERIFY(pDay);
        const auto it = std::find_if(pDay->m_transactions.begin(), pDay->m_transactions.end(),
                                     [](const CTransaction& t) { return t.m_strName == QStringLiteral("Books"); });
        QVERIFY(it != pDay->m_transactions.end());
        QCOMPARE(it->GetAmount(), 12.5);
        QCOMPARE(it->m_nType, int(CTransaction::Expense));
        QCOMPARE(it->m_nTargetAccountId, -1);
        QCOMPARE(it->GetTime().GetHour(), time.hour());
        QCOMPARE(it->GetTime().GetMinute(), time.minute());
        QCOMPARE(f.StoredName(it->m_nId), QStringLiteral("Books"));
        // The list shows its own day alone, so a transaction made for another day must not appear
        // in it.
        QCOMPARE(Column(pDlg->List(), Dlg::ColName).contains(QStringLiteral("Books")), listed);
        // A new transaction that is listed becomes the selected row; one that went to another day
        // leaves nothing selected, so that Change cannot hit an unrelated row.
        const int selected = pDlg->List()->GetSelectedRow();
        if (listed)
            QCOMPARE(pDlg->List()->GetItemText(selected, Dlg::ColName), QStringLiteral("Books"));
        else
            QCOMPARE(selected, -1);
        // One New is one undo step, wherever the transaction went.
        QCOMPARE(pDlg->Undo().UndoList().size(), size_t(1));
        QVERIFY(pDlg->IsChanged());
        QVERIFY(f.grid.env.messages.shown.isEmpty());
    }

    void newAfterTheFinishIsRefused()
    {
        CListFixture f;
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->Control<QLineEdit>(Dlg::IdName)->setText(QStringLiteral("Late"));
        pDlg->Control<QLineEdit>(Dlg::IdAmount)->setText(QStringLiteral("3"));
        auto* pDate = pDlg->Control<QDateEdit>(Dlg::IdDate);
        // The picker keeps to the period; the check stands behind it.
        QCOMPARE(pDate->maximumDate(), QDate(2025, 12, 31));
        QCOMPARE(pDate->minimumDate(), QDate(2024, 11, 1));
        // The picker would clamp the date to the period, so its limit is moved first; only then
        // does 1 January 2026 reach the dialog's own check.
        pDate->setMaximumDate(QDate(2026, 1, 31));
        pDate->setDate(QDate(2026, 1, 1));
        const int before = f.StoredCount();
        pDlg->Control<QPushButton>(Dlg::IdNew)->click();
        QCOMPARE(f.StoredCount(), before);
        QCOMPARE(f.grid.env.messages.shown.size(), 1);
        const CShownMessage& shown = f.grid.env.messages.shown.front();
        QCOMPARE(shown.text,
                 QStringLiteral("Please enter a date value from ( November 1, 2024 ) to ( December 31, 2025 )"));
        QCOMPARE(shown.caption, QStringLiteral("Warning"));
        QCOMPARE(shown.icon, int(CMessageBox::IconExclamation));
        // A refused New must leave no undo record, or the next Ctrl+Z would seem to do nothing.
        QVERIFY(pDlg->Undo().UndoList().empty());
    }

    // The field edits of a Change whose date is refused stay written and
    // shown; one Ctrl+Z, typed in the name edit, takes them all back.
    void refusedChangeKeepsItsEditsForOneUndo()
    {
        CListFixture f;
        const int id = f.Add("Coffee", CTransaction::Expense, 4, 9, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        auto* pName = pDlg->Control<QLineEdit>(Dlg::IdName);
        QCOMPARE(pName->text(), QStringLiteral("Coffee"));
        pName->setText(QStringLiteral("Tea"));
        pDlg->Control<QLineEdit>(Dlg::IdAmount)->setText(QStringLiteral("6"));
        pDlg->Control<QPlainTextEdit>(Dlg::IdNotes)->setPlainText(QStringLiteral("green"));
        auto* pDate = pDlg->Control<QDateEdit>(Dlg::IdDate);
        // As above, the limit is moved so that the refusal comes from the dialog and not from the
        // date box.
        pDate->setMaximumDate(QDate(2026, 3, 1));
        pDate->setDate(QDate(2026, 2, 1));
        pDlg->Control<QPushButton>(Dlg::IdChange)->click();

        QCOMPARE(f.grid.env.messages.shown.size(), 1);
        QCOMPARE(f.grid.env.messages.shown.front().text,
                 g_language.GetText(86) + g_utilFuncs.FormatLongDate(11, 1, 2024) + g_language.GetText(87) +
                     g_utilFuncs.FormatLongDate(12, 31, 2025));
        // The pointer is read again after the undo below, so the test counts on undo changing this
        // transaction in place and not making it anew.
        CTransaction* pT = f.Day()->FindTransaction(id);
        QVERIFY(pT);
        QCOMPARE(pT->m_strName, QStringLiteral("Tea"));
        QCOMPARE(pT->GetAmount(), 6.0);
        QCOMPARE(f.StoredName(id), QStringLiteral("Tea"));
        QCOMPARE(pDlg->List()->GetItemText(0, Dlg::ColName), QStringLiteral("Tea"));
        // The editor holds the plain 6, the list shows an expense negated.
        QCOMPARE(Number(pDlg->List()->GetItemText(0, Dlg::ColAmount)), -6.0);
        // Name, amount and notes are three edits, yet they make one record, so one undo takes them
        // back together.
        QCOMPARE(pDlg->Undo().UndoList().size(), size_t(1));

        // Typing goes into the edit, and Ctrl+Z there takes the typing
        // back; in the list Ctrl+Z is the dialog's.
        QTest::keyClicks(pName, QStringLiteral("xyz"));
        // setText leaves the cursor at the end, so the typed letters follow "Tea".
        QCOMPARE(pName->text(), QStringLiteral("Teaxyz"));
        Press(pName, Qt::Key_Z);
        QCOMPARE(pName->text(), QStringLiteral("Tea"));
        QCOMPARE(f.StoredName(id), QStringLiteral("Tea"));
        // The Ctrl+Z in the edit has taken back typing only; the dialog's record is still there
        // for the list.
        QCOMPARE(pDlg->Undo().UndoList().size(), size_t(1));
        Press(pDlg->List(), Qt::Key_Z);
        QCOMPARE(pT->m_strName, QStringLiteral("Coffee"));
        QCOMPARE(pT->GetAmount(), 4.0);
        QCOMPARE(pT->m_strDescription, QStringLiteral("note of Coffee"));
        QCOMPARE(f.StoredName(id), QStringLiteral("Coffee"));
        // The editor is filled again after an undo. Otherwise the next Change would write the old
        // "Tea" back.
        QCOMPARE(pName->text(), QStringLiteral("Coffee"));
        QCOMPARE(pDlg->List()->GetItemText(0, Dlg::ColName), QStringLiteral("Coffee"));
        // Ctrl+Y brings the edits back, Ctrl+Shift+Z too after another undo.
        Press(pDlg->List(), Qt::Key_Y);
        QCOMPARE(f.StoredName(id), QStringLiteral("Tea"));
        Press(pDlg->List(), Qt::Key_Z);
        Press(pDlg->List(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.StoredName(id), QStringLiteral("Tea"));
    }

    void changeMovesToAnotherDayAndKeepsTheId()
    {
        CListFixture f;
        f.Add("Early", CTransaction::Expense, 1, 8, &f.First());
        const int id = f.Add("Mover", CTransaction::Expense, 2, 9, &f.First());
        f.Add("Late", CTransaction::Expense, 3, 10, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        // A real click in the middle of row 1, so the editor is filled through the same path as
        // for a user. The point is in the coordinates of the viewport, which receives the mouse.
        QTest::mouseClick(pDlg->List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pDlg->List()->visualItemRect(pDlg->List()->topLevelItem(1)).center());
        QCOMPARE(pDlg->Control<QLineEdit>(Dlg::IdName)->text(), QStringLiteral("Mover"));
        pDlg->Control<QDateEdit>(Dlg::IdDate)->setDate(QDate(2024, 11, 25));
        // Enter in the editor changes the selected transaction; the dialog
        // stays open.
        Press(pDlg->Control<QLineEdit>(Dlg::IdName), Qt::Key_Return, Qt::NoModifier);
        QVERIFY(pDlg->isVisible());
        // A move keeps the id: it is gone from the 20th, is there on the 25th, and the database
        // has its date as 20241125.
        QVERIFY(!f.Day()->FindTransaction(id));
        QVERIFY(f.Day(25)->FindTransaction(id));
        QCOMPARE(f.grid.StoredDate(id), 20241125);
        QCOMPARE(Column(pDlg->List(), Dlg::ColName), QStringList({"Early", "Late"}));
        // The selection stays at position 1. After "Mover" has left, that is "Late", and the
        // editor shows it.
        QCOMPARE(pDlg->List()->GetSelectedRow(), 1);
        QCOMPARE(pDlg->Control<QLineEdit>(Dlg::IdName)->text(), QStringLiteral("Late"));

        // A Change that changes nothing adds no record.
        const size_t records = pDlg->Undo().UndoList().size();
        // The editor holds the values of "Late" as they are stored, so pressing Change here finds
        // no difference. A record without content would cost the user a useless Ctrl+Z.
        pDlg->Control<QPushButton>(Dlg::IdChange)->click();
        QCOMPARE(pDlg->Undo().UndoList().size(), records);
        // Undo brings it back under its id.
        Press(pDlg->List(), Qt::Key_Z);
        // The undo has to restore the old id, because older undo records and the database refer to
        // the transaction by it.
        QVERIFY(f.Day()->FindTransaction(id));
        QCOMPARE(pDlg->List()->GetItemCount(), 3);
    }

    void changeTurnsAnExpenseIntoATransfer()
    {
        CListFixture f;
        const int id = f.Add("Move money", CTransaction::Expense, 50, 9, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->Control<QRadioButton>(Dlg::IdTransfer)->click();
        auto* pTarget = pDlg->Control<QComboBox>(Dlg::IdTarget);
        pTarget->setCurrentText(f.Second().m_strName);
        pDlg->Control<QComboBox>(Dlg::IdOrigin)->setCurrentText(f.First().m_strName);
        // Changing the kind replaces the expense's category by "-"; on Change that becomes the id
        // -1 checked below.
        QCOMPARE(pDlg->Control<QComboBox>(Dlg::IdCategory)->currentText(), QStringLiteral("-"));
        pDlg->Control<QPushButton>(Dlg::IdChange)->click();
        CTransaction* pT = f.Day()->FindTransaction(id);
        QVERIFY(pT);
        QCOMPARE(pT->m_nType, int(CTransaction::Transfer));
        QCOMPARE(pT->m_nTargetAccountId, f.Second().m_nId);
        QCOMPARE(pT->GetCategoryId(), -1);
        QCOMPARE(pDlg->List()->GetItemText(0, Dlg::ColTarget), f.Second().m_strName);
        // Kind, target and category change together and are undone together.
        QCOMPARE(pDlg->Undo().UndoList().size(), size_t(1));
    }

    // A transaction without a category (imports make them) shows "-" in the
    // category box, and a Change of its amount leaves it without one; the
    // next row with a category shows its own again.
    void aTransactionWithoutCategoryKeepsNone_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("expense") << int(CTransaction::Expense);
        QTest::newRow("income") << int(CTransaction::Income);
    }
    void aTransactionWithoutCategoryKeepsNone()
    {
        QFETCH(int, type);
        CListFixture f;
        // Stands at 8 o'clock and so is the first row, the one selected when the dialog opens.
        const int with = f.Add("With", type, 5, 8, &f.First());
        const CSimpleDate& date = f.Day()->GetDate();
        QString undo, redo;
        // Calls the manager directly with a null category, because Add gives each expense and
        // income one.
        const int without = f.doc().m_manager.InsertTransaction(
            f.Day(), CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 9, 0, 0), QStringLiteral("Without"), type,
            &f.First(), nullptr, nullptr, 7, QString(), false, QString(), f.doc().m_pMonths.get(), -1, undo, redo, true);
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        auto* pCategory = pDlg->Control<QComboBox>(Dlg::IdCategory);
        const QString category = f.Category(type)->m_strName;
        QCOMPARE(pCategory->currentText(), category);
        pDlg->List()->setCurrentItem(pDlg->List()->topLevelItem(RowOf(pDlg->List(), without)));
        QCOMPARE(pCategory->currentText(), QStringLiteral("-"));
        pDlg->Control<QLineEdit>(Dlg::IdAmount)->setText(QStringLiteral("8"));
        // "-" has to count as a valid choice for this row, or its amount could never be corrected
        // without giving it a category.
        QVERIFY(pDlg->Control<QPushButton>(Dlg::IdChange)->isEnabled());
        pDlg->Control<QPushButton>(Dlg::IdChange)->click();
        const CTransaction* pT = f.Day()->FindTransaction(without);
        QVERIFY(pT);
        QCOMPARE(pT->GetAmount(), 8.0);
        QCOMPARE(pT->GetCategoryId(), -1);
        // The id and the pointer are checked apart: the id is what gets stored, the pointer is
        // what the program reads while it runs.
        QVERIFY(!pT->m_pCategory);
        QCOMPARE(pT->m_nType, type);
        QCOMPARE(pDlg->List()->GetItemText(RowOf(pDlg->List(), without), Dlg::ColName), QStringLiteral("Without"));

        pDlg->List()->setCurrentItem(pDlg->List()->topLevelItem(RowOf(pDlg->List(), with)));
        QCOMPARE(pCategory->currentText(), category);
        // The "-" was added to the box for the other row only and has to leave with it, so that a
        // row with a category cannot lose it by a slip.
        QCOMPARE(pCategory->findText(QStringLiteral("-")), -1);
        QCOMPARE(f.Day()->FindTransaction(with)->GetCategoryId(), f.Category(type)->m_nId);
    }

    // The "-" of a row without a category serves that row's Change only: New
    // never makes another transaction without one, and once the row is gone
    // the box offers no "-". A transfer's list has its own "-", which New
    // takes.
    void noCategoryIsOfferedOnlyForTheRowWithout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("newAllowed");
        QTest::newRow("expense") << int(CTransaction::Expense) << false;
        QTest::newRow("income") << int(CTransaction::Income) << false;
        QTest::newRow("transfer") << int(CTransaction::Transfer) << true;
    }
    void noCategoryIsOfferedOnlyForTheRowWithout()
    {
        QFETCH(int, type);
        QFETCH(bool, newAllowed);
        CListFixture f;
        const CSimpleDate& date = f.Day()->GetDate();
        QString undo, redo;
        // A transfer needs its target account here; the other two kinds get none. The category is
        // null for all three.
        f.doc().m_manager.InsertTransaction(f.Day(), CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 9, 0, 0),
                                            QStringLiteral("Without"), type, &f.First(), nullptr,
                                            type == CTransaction::Transfer ? &f.Second() : nullptr, 7, QString(), false,
                                            QString(), f.doc().m_pMonths.get(), -1, undo, redo, true);
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        auto* pCategory = pDlg->Control<QComboBox>(Dlg::IdCategory);
        auto* pNew = pDlg->Control<QPushButton>(Dlg::IdNew);
        QCOMPARE(pCategory->currentText(), QStringLiteral("-"));
        QVERIFY(pDlg->Control<QPushButton>(Dlg::IdChange)->isEnabled());
        // The amount of 7 is still in the editor, so with a new name only the category can decide
        // whether New is possible.
        pDlg->Control<QLineEdit>(Dlg::IdName)->setText(QStringLiteral("Another"));
        QCOMPARE(pNew->isEnabled(), newAllowed);
        // Called directly, because a click on a disabled button does nothing: this proves that the
        // method itself refuses and does not rely on the button.
        pDlg->OnNew();
        QCOMPARE(f.StoredCount(), newAllowed ? 2 : 1);
        // Counts the rows without a category: the row set up above is one, and a transfer made by
        // New is the second.
        QCOMPARE(CountRows(f.doc(), "select count(*) from transactions where categoryId=-1"), newAllowed ? 2 : 1);
        if (newAllowed)
            return;

        // A category chosen makes New possible; "-" chosen again does not.
        pCategory->setCurrentIndex(pCategory->findText(f.Category(type)->m_strName));
        QVERIFY(pNew->isEnabled());
        pCategory->setCurrentIndex(pCategory->findText(QStringLiteral("-")));
        QVERIFY(!pNew->isEnabled());
        // With the row deleted the editor is for a new transaction only.
        pDlg->Control<QPushButton>(Dlg::IdDelete)->click();
        QCOMPARE(pDlg->List()->GetItemCount(), 0);
        // Once the row is gone, the editor falls back to a category that New accepts.
        QCOMPARE(pCategory->findText(QStringLiteral("-")), -1);
        QCOMPARE(pCategory->currentText(), f.Category(type)->m_strName);
    }

    // Typing "Parent : Ch" in the category box picks that subcategory, not
    // its parent, and New books on it.
    void typingAPathInTheCategoryBoxPicksTheSubcategory()
    {
        // Keys typed into a closed box are joined into one search text only while they follow each
        // other fast enough. A minute between keys keeps a slow machine from cutting the path in
        // two. The setting holds for the whole program and is not put back.
        QApplication::setKeyboardInputInterval(60000);
        CListFixture f;
        // Looks for a shown expense category with at least two subcategories. The second one is
        // used, so a search that ends at the parent or at its first subcategory gives a wrong
        // text.
        const CCategory* pParent = nullptr;
        for (const CCategory& category : f.doc().m_categories)
            if (!pParent && category.GetType() == CCategory::Expense && category.m_bShown &&
                category.m_subcategories.size() > 1)
                pParent = &category;
        QVERIFY(pParent);
        const CCategory& child = *std::next(pParent->m_subcategories.begin());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        auto* pCategory = pDlg->Control<QComboBox>(Dlg::IdCategory);
        pCategory->setFocus();
        // The typed path has none of the three blanks the entry begins with, so the search has to
        // skip them.
        QTest::keyClicks(pCategory, pParent->m_strName + QStringLiteral(" : ") + child.m_strName.left(3));
        QCOMPARE(pCategory->currentText(),
                 QStringLiteral("   ") + pParent->m_strName + QStringLiteral(" : ") + child.m_strName);
        pDlg->Control<QLineEdit>(Dlg::IdName)->setText(QStringLiteral("Typed"));
        pDlg->Control<QLineEdit>(Dlg::IdAmount)->setText(QStringLiteral("4"));
        pDlg->Control<QPushButton>(Dlg::IdNew)->click();
        // The stored id has to be that of the subcategory; a name check alone would not tell
        // whether the parent had been booked.
        QCOMPARE(Column(f.doc(), "select categoryId from transactions where name='Typed'"),
                 QStringList{QString::number(child.m_nId)});
    }

    // The account boxes list the accounts in the account list's order, as
    // the new-transaction sheet does, and the origin box starts on the first.
    void accountBoxesFollowTheAccountList()
    {
        CListFixture f;
        const QString first = f.First().m_strName;
        const QString second = f.Second().m_strName;
        // In an alphabetical order that ignores case, "apple savings" would come first. The
        // reversed names show that the boxes keep the order of the account list.
        f.First().m_strName = QStringLiteral("Zebra fund");
        f.Second().m_strName = QStringLiteral("apple savings");
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        for (int id : {int(Dlg::IdOrigin), int(Dlg::IdTarget)}) {
            const auto* pBox = pDlg->Control<QComboBox>(id);
            QStringList texts;
            for (int i = 0; i < pBox->count(); ++i)
                texts << pBox->itemText(i);
            QCOMPARE(texts, QStringList({"Zebra fund", "apple savings"}));
        }
        QCOMPARE(pDlg->Control<QComboBox>(Dlg::IdOrigin)->currentText(), QStringLiteral("Zebra fund"));
        // Closes the dialog before the two accounts get their names back.
        pDlg.reset();
        f.First().m_strName = first;
        f.Second().m_strName = second;
    }

    // A description stored with Windows line ends (as older projects hold
    // them) is not rewritten by a Change of another field; an edited one
    // keeps the line ends it had.
    void notesKeepTheirLineEnds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // An empty typed text means the notes are not touched. The text widget works with plain LF
        // inside, so writing its text back unasked would turn CRLF into LF.
        QTest::newRow("CRLF, only the amount changed") << "Pay\r\nrent" << QString() << "Pay\r\nrent";
        QTest::newRow("CRLF, a line added") << "Pay\r\nrent" << "\nnow" << "Pay\r\nrent\r\nnow";
        QTest::newRow("LF, a line added") << "Pay\nrent" << "\nnow" << "Pay\nrent\nnow";
        // The text widget hands out a no-break space as an ordinary one, so this note would change
        // as well if it were written back without an edit.
        QTest::newRow("no-break space, only the amount changed") << QStringLiteral("10\u00a0kg") << QString()
                                                                 << QStringLiteral("10\u00a0kg");
    }
    void notesKeepTheirLineEnds()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        CListFixture f;
        const int id = f.Add("Rent", CTransaction::Expense, 500, 9, &f.First());
        CTransaction* pT = f.Day()->FindTransaction(id);
        QString undo, redo;
        // Written through the manager and not typed, because typing could not put a carriage
        // return into the text.
        f.doc().m_manager.SetDescription(pT, stored, undo, redo);
        QCOMPARE(pT->m_strDescription, stored);
        const QByteArray sql = QStringLiteral("select description from transactions where id=%1").arg(id).toUtf8();
        // The raw column is kept, still escaped as stored, so the later comparison notices any
        // rewriting of the row.
        const QStringList before = Column(f.doc(), sql.constData());
        QCOMPARE(before.size(), 1);
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->Control<QLineEdit>(Dlg::IdAmount)->setText(QStringLiteral("510"));
        auto* pNotes = pDlg->Control<QPlainTextEdit>(Dlg::IdNotes);
        pNotes->setFocus();
        // Typing has to go to the end: the cursor starts at the top and would put the new line
        // before "Pay".
        pNotes->moveCursor(QTextCursor::End);
        // A line feed in the data becomes a press of Return, as a user would make it; other
        // characters are typed one by one.
        for (const QChar c : typed) {
            if (c == u'\n')
                QTest::keyClick(pNotes, Qt::Key_Return);
            else
                QTest::keyClicks(pNotes, QString(c));
        }
        pDlg->Control<QPushButton>(Dlg::IdChange)->click();
        // Looked up again by id, so the test does not depend on Change leaving the object where it
        // was.
        pT = f.Day()->FindTransaction(id);
        QVERIFY(pT);
        QCOMPARE(pT->GetAmount(), 510.0);
        QCOMPARE(pT->m_strDescription, expected);
        // Not edited, the stored row is not written either.
        if (typed.isEmpty())
            QCOMPARE(Column(f.doc(), sql.constData()), before);
        else
            QVERIFY(Column(f.doc(), sql.constData()) != before);
    }

    // With no decimals shown the field reads 12 for 12.25: a change of
    // the name alone keeps the amount as stored, a typed one is taken.
    void anAmountLeftAsShownKeepsItsDecimals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        // The three rows part the cases: untouched keeps 12.25, "12" typed over the same "12"
        // means 12, and "13" means 13. Comparing texts alone could not tell the first two apart.
        QTest::newRow("only the name changed") << QString() << 12.25;
        QTest::newRow("the amount typed as shown") << QStringLiteral("12") << 12.0;
        QTest::newRow("another amount typed") << QStringLiteral("13") << 13.0;
    }
    void anAmountLeftAsShownKeepsItsDecimals()
    {
        QFETCH(QString, typed);
        QFETCH(double, expected);
        CListFixture f;
        CSettings& settings = *f.doc().m_pSettings;
        const quint32 decimals = settings.numberFormat.NumDigits;
        settings.numberFormat.NumDigits = 0;
        // A failed check returns from the middle of the test. The guard restores the number of
        // decimals even then, and since it was made after the fixture, it runs while the settings
        // still exist.
        const auto restore = qScopeGuard([&] { settings.numberFormat.NumDigits = decimals; });
        const int id = f.Add("Rent", CTransaction::Expense, 12.25, 9, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        auto* pAmount = pDlg->Control<QLineEdit>(Dlg::IdAmount);
        // Confirms the trap: the field shows less than is stored, and reading it back would lose
        // the 0.25.
        QCOMPARE(pAmount->text(), QStringLiteral("12"));
        if (!typed.isEmpty()) {
            // Typed over, even as the same text, it is what the person wrote.
            pAmount->clear();
            QTest::keyClicks(pAmount, typed);
        }
        pDlg->Control<QLineEdit>(Dlg::IdName)->setText(QStringLiteral("Rent, March"));
        pDlg->Control<QPushButton>(Dlg::IdChange)->click();
        const CTransaction* pT = f.Day()->FindTransaction(id);
        QVERIFY(pT);
        QCOMPARE(pT->m_strName, QStringLiteral("Rent, March"));
        QCOMPARE(pT->GetAmount(), expected);
        // The column is checked besides the object, so a value rounded only on its way to the
        // database is found too.
        const QByteArray sql = QStringLiteral("select amount from transactions where id=%1").arg(id).toUtf8();
        const QStringList stored = Column(f.doc(), sql.constData());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.front().toDouble(), expected);
    }

    void deleteKeepsThePositionSelected_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("selectedAfter");
        // Deleting row 1 of A, B, C moves C up to row 1, so C is selected. Deleting row 2 leaves
        // no row 2, and the selection falls back to B.
        QTest::newRow("middle row") << 1 << "C";
        QTest::newRow("last row") << 2 << "B";
    }
    void deleteKeepsThePositionSelected()
    {
        QFETCH(int, row);
        QFETCH(QString, selectedAfter);
        CListFixture f;
        // The hours come from the letters: A at 8, B at 9 and C at 10, so the rows stand in the
        // order of the names.
        for (const char* name : {"A", "B", "C"})
            f.Add(QLatin1String(name), CTransaction::Expense, 1, 8 + int(name[0] - 'A'), &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        const QList<int> ids = f.grid.Ids(2024, 11, 20);
        pDlg->List()->setCurrentItem(pDlg->List()->topLevelItem(row));
        // The Delete key in the list, without a question.
        Press(pDlg->List(), Qt::Key_Delete, Qt::NoModifier);
        QCOMPARE(pDlg->List()->GetItemCount(), 2);
        QCOMPARE(f.StoredCount(), 2);
        QCOMPARE(pDlg->Control<QLineEdit>(Dlg::IdName)->text(), selectedAfter);
        QCOMPARE(pDlg->List()->GetItemText(pDlg->List()->GetSelectedRow(), Dlg::ColName), selectedAfter);
        // The cross button deletes as well.
        pDlg->Control<QPushButton>(Dlg::IdDelete)->click();
        QCOMPARE(pDlg->List()->GetItemCount(), 1);
        // Two deletions were two actions, so two undos are needed. The ids then match the first
        // list in value and order, which proves that both rows came back as they were.
        Press(pDlg->List(), Qt::Key_Z);
        Press(pDlg->List(), Qt::Key_Z);
        QCOMPARE(f.grid.Ids(2024, 11, 20), ids);
        QCOMPARE(f.StoredCount(), 3);
    }

    // Each toggled check box is one action; the document takes both records
    // over after Close and saves.
    void twoCheckBoxTogglesGiveTheDocumentTwoRecords()
    {
        CListFixture f;
        const int a = f.Add("A", CTransaction::Expense, 1, 8, &f.First());
        // Starts ticked, so that one toggle sets a tick and the other removes one.
        const int b = f.Add("B", CTransaction::Expense, 2, 9, &f.First(), nullptr, nullptr, true);
        f.Add("C", CTransaction::Expense, 3, 10, &f.First());
        // Runs when the document asks its factory for the dialog. The dialog is shown without a
        // modal loop, toggled and closed by its button, and its result goes back to the document
        // as if a user had ended it.
        f.factory.showTransactions = [&f](const CShowTransactionsRequest& request) {
            auto pDlg = f.Open(request);
            if (!pDlg)
                return CShowTransactionsResult();
            pDlg->List()->SetCheck(0, true);
            pDlg->List()->SetCheck(1, false);
            pDlg->Control<QPushButton>(Dlg::IdClose)->click();
            return pDlg->GetResult();
        };
        const size_t before = f.doc().m_undoList.size();
        // Emptied so that the single entry found below can only be the save this command made.
        f.doc().savedPaths.clear();
        f.doc().OnShowTransactions();
        // The document has to take over both records and not join them into one, or its Undo would
        // take back two toggles at once.
        QCOMPARE(f.doc().m_undoList.size(), before + 2);
        QCOMPARE(f.doc().savedPaths.size(), 1);
        QVERIFY(f.Day()->FindTransaction(a)->m_bChecked);
        QVERIFY(!f.Day()->FindTransaction(b)->m_bChecked);
        // The newest action is on top: the document's Undo takes B's back first.
        f.doc().Undo();
        QVERIFY(f.Day()->FindTransaction(b)->m_bChecked);
        QVERIFY(f.Day()->FindTransaction(a)->m_bChecked);
    }

    // The program's dialog factory runs the list modally for Show
    // Transactions and hands back what it ended with.
    void programsFactoryRunsTheList()
    {
        CListFixture f;
        const int id = f.Add("Rent", CTransaction::Expense, 500, 9, &f.First());
        QString seenTitle;
        // RunShowTransactions does not return until the dialog closes, so the steps are queued
        // beforehand and run from the dialog's own event loop.
        QTimer::singleShot(0, [&seenTitle] {
            CDetailTransactionDlg* pDlg = nullptr;
            // The factory makes the dialog itself and hands out no pointer, so it is found by its
            // class among the visible top-level windows.
            for (QWidget* pWidget : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<CDetailTransactionDlg*>(pWidget); p && p->isVisible())
                    pDlg = p;
            QVERIFY(pDlg);
            seenTitle = pDlg->windowTitle();
            pDlg->List()->SetCheck(0, true);
            QTest::keyClick(pDlg->List(), Qt::Key_Escape);
        });
        CAppDialogFactory factory;
        const CShowTransactionsResult result = factory.RunShowTransactions(f.Request());
        // Escape ends the list with IDCANCEL, but its edits are written as they are made. The
        // caller therefore has to go by bChanged and the records, not by the modal result.
        QCOMPARE(result.nModalResult, IDCANCEL);
        QVERIFY(result.bChanged);
        QCOMPARE(result.undoRecords.size(), size_t(1));
        QVERIFY(!result.bCategoriesChanged);
        QVERIFY(seenTitle.endsWith(g_utilFuncs.FormatLongDateNoWeekday(11, 20, 2024)));
        QVERIFY(f.Day()->FindTransaction(id)->m_bChecked);
    }

    void calculatorWritesItsResultInTheNumberFormat()
    {
        CListFixture f;
        f.Add("Fuel", CTransaction::Expense, 40, 9, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        pDlg->dCalculatorResult = 1234.5;
        pDlg->Control<QPushButton>(Dlg::IdCalculate)->click();
        // The calculator opens with the 40 from the amount field, not with 0.
        QCOMPARE(pDlg->dCalculatorOpenedWith, 40.0);
        // The result is written with FormatNumber, so that the field's own reading of it gives
        // 1234.5 again, as the Change below shows.
        QCOMPARE(pDlg->Control<QLineEdit>(Dlg::IdAmount)->text(), g_utilFuncs.FormatNumber(1234.5, -1));
        pDlg->Control<QPushButton>(Dlg::IdChange)->click();
        QCOMPARE(f.Day()->m_transactions.front().GetAmount(), 1234.5);
    }

    // An amount text that is no amount keeps New and Change disabled with
    // the mark shown, and Enter on the row says why and changes nothing:
    // it is never written as 0 or as the number it starts with.
    void anAmountThatIsNoNumberIsRefused_data()
    {
        QTest::addColumn<QString>("amount");
        // Each text would be taken by a lenient reader: "1.2.3" as 1.2, "1e5" as 100000, and
        // letters or nothing as 0.
        QTest::newRow("two decimal marks") << "1.2.3";
        QTest::newRow("letters") << "abc";
        QTest::newRow("a mark alone") << ".";
        QTest::newRow("empty") << "";
        QTest::newRow("an exponent") << "1e5";
        QTest::newRow("infinity") << "inf";
        QTest::newRow("beyond the bound") << "99999999999999999999";
    }
    void anAmountThatIsNoNumberIsRefused()
    {
        QFETCH(QString, amount);
        CListFixture f;
        const int id = f.Add("Fuel", CTransaction::Expense, 40, 9, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        auto* pAmount = pDlg->Control<QLineEdit>(Dlg::IdAmount);
        pAmount->setText(amount);
        QVERIFY(pDlg->Control<CCvStatic>(Dlg::IdMarkAmount)->isVisible());
        QVERIFY(!pDlg->Control<QPushButton>(Dlg::IdChange)->isEnabled());
        QVERIFY(!pDlg->Control<QPushButton>(Dlg::IdNew)->isEnabled());
        // Enter does not go through the disabled buttons, so the dialog needs its own check on
        // this path and has to tell the user why nothing happened.
        Press(pAmount, Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(f.grid.env.messages.shown.size(), 1);
        QVERIFY(f.grid.env.messages.shown.front().text.contains(QStringLiteral("is not an amount")));
        QCOMPARE(f.Day()->FindTransaction(id)->GetAmount(), 40.0);
        // Neither path may act: the old amount stands, nothing was added, and there is nothing to
        // undo.
        QCOMPARE(f.Day()->m_transactions.size(), size_t(1));
        QVERIFY(pDlg->Undo().UndoList().empty());
    }

    // The category editor in pick mode: its records join the dialog's list,
    // the chosen category is selected; one that could not be opened changes
    // nothing.
    void categoryPickTakesTheEditorsRecordsAndChoice()
    {
        CListFixture f;
        f.Add("Apples", CTransaction::Expense, 3, 9, &f.First());
        CCategoriesRequest seen;
        // Plays an editor in which a category was added, picked and the window closed. It works on
        // the request's own manager and categories, so the new category really is in the document
        // when the dialog reads the result.
        f.factory.categories = [&](const CCategoriesRequest& request) {
            seen = request;
            CCategoriesResult result;
            // The pick comes with IDCANCEL, so the chosen name has to count whatever the modal
            // result is.
            result.nModalResult = IDCANCEL;
            CUndoRecord record;
            request.pManager->AddCategoryByPath(QStringLiteral("Garden"), CCategory::Expense, *request.pCategories,
                                                record.m_strUndo, record.m_strRedo, true);
            result.undoRecords.push_front(record);
            result.bChanged = true;
            result.strChosen = QStringLiteral("Garden");
            return result;
        };
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        auto* pCategory = pDlg->Control<QComboBox>(Dlg::IdCategory);
        const QString before = pCategory->currentText();
        pDlg->Control<QPushButton>(Dlg::IdChooseCategory)->click();
        QVERIFY(seen.bPickMode);
        QCOMPARE(seen.strSelectName, before);
        // The editor must get the document's own list and not a copy, or the added category would
        // be lost.
        QCOMPARE(seen.pCategories, &f.doc().m_categories);
        QCOMPARE(pCategory->currentText(), QStringLiteral("Garden"));
        QCOMPARE(pDlg->Undo().UndoList().size(), size_t(1));
        QVERIFY(pDlg->GetResult().bCategoriesChanged);
        QVERIFY(pDlg->GetResult().bChanged);
        // The new category's creation is undone in the dialog.
        Press(pDlg->List(), Qt::Key_Z);
        QVERIFY(!f.doc().m_manager.FindCategoryByPath(QStringLiteral("Garden"), f.doc().m_categories));

        // Without a function the factory falls back to the base class, which here stands for an
        // editor that did not open.
        f.factory.categories = nullptr;
        auto pOther = f.Open();
        QVERIFY(pOther);
        const QString kept = pOther->Control<QComboBox>(Dlg::IdCategory)->currentText();
        pOther->Control<QPushButton>(Dlg::IdChooseCategory)->click();
        QCOMPARE(pOther->Control<QComboBox>(Dlg::IdCategory)->currentText(), kept);
        // The result that comes back then must not mark the dialog as changed or clear the
        // category box.
        QVERIFY(!pOther->GetResult().bChanged);
        QVERIFY(pOther->Undo().UndoList().empty());
    }

    // The day list stays what the file holds while other days and the
    // categories change under it. Two expenses of "Groceries", 12.50 on the
    // 18th and "Present" of 30.00 on the 19th; the 19th's list, run from
    // the main window's command with the program's own dialogs:
    // - "..." beside Category, and in Categories Groceries made an income
    //   category, Change, Close: the list's total and editor follow;
    // - "Present" moved to the 10th with the date box and Change: the total
    //   of the line left follows the balance it starts from.
    // Only the amount is changed afterwards: the line keeps the category it
    // has and counts as what that category is. Every total equals the hand
    // computation and the day's closing balance the main window shows.
    void theListFollowsChangesOfOtherDaysAndCategories_data()
    {
        QTest::addColumn<bool>("viaCategories");
        QTest::addColumn<double>("totalAfterAction");
        QTest::addColumn<double>("totalAfterAmount");
        // Groceries as income: 12.50 + 30.00; then 12.50 + 31.00.
        QTest::newRow("category made income") << true << 42.50 << 43.50;
        // With "Second" of 5.00 beside "Present" on the 19th: the day opens
        // at -12.50 - 30.00 once "Present" is on the 10th, and "Second"
        // ends it at -47.50; then at -48.50 as 6.00.
        QTest::newRow("line moved to an earlier day") << false << -47.50 << -48.50;
    }
    void theListFollowsChangesOfOtherDaysAndCategories()
    {
        QFETCH(bool, viaCategories);
        QFETCH(double, totalAfterAction);
        QFETCH(double, totalAfterAmount);
        CListFixture f;
        CGridDoc& doc = f.doc();
        QString undo, redo;
        // The new project's own expense category.
        CCategory* pGroceries = doc.m_manager.FindCategoryByPath(QStringLiteral("Groceries"), doc.m_categories);
        QVERIFY(pGroceries && pGroceries->IsExpense());
        // Unlike the fixture's Add, this books on Groceries even when another expense category
        // comes first, and returns the id so that the row can be found.
        const auto add = [&](const QString& name, int type, double amount, int day) {
            CDay* pDay = f.Day(day);
            const CSimpleDate& date = pDay->GetDate();
            return doc.m_manager.InsertTransaction(pDay, CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 9, 0, 0),
                                                   name, type, &f.First(), pGroceries, nullptr, amount, QString(),
                                                   false, QString(), doc.m_pMonths.get(), -1, undo, redo, true);
        };
        add(QStringLiteral("Market"), CTransaction::Expense, 12.50, 18);
        const int present = add(QStringLiteral("Present"), CTransaction::Expense, 30.00, 19);
        if (!viaCategories)
            add(QStringLiteral("Second"), CTransaction::Expense, 5.00, 19);
        // The fixture starts on the 20th; the command lists the document's current day.
        doc.SetCurrentDay(19);
        doc.RecalculateAfterChange();
        // Accounts open at 0: the 19th opens at -12.50.
        QCOMPARE(f.Day(19)->m_dOpeningBalance, -12.50);

        CAppDialogFactory program;
        // The scripted factory stays the registered one and passes both requests on to the
        // program's factory, so the real dialogs run one inside the other.
        f.factory.showTransactions = [&](const CShowTransactionsRequest& request) {
            return program.RunShowTransactions(request);
        };
        f.factory.categories = [&](const CCategoriesRequest& request) { return program.RunCategories(request); };
        QStringList editor;
        QList<double> totals;
        // A failed check inside the lambda leaves only the lambda. This flag, set near its end,
        // lets the test notice that the steps were cut short.
        bool ran = false;
        // Has to be set up before OnShowTransactions, which waits until the dialog is closed.
        DialogTest::WhenModal([&](QWidget* pModal) {
            auto* pDlg = qobject_cast<CDetailTransactionDlg*>(pModal);
            QVERIFY(pDlg);
            CCvListCtrl* pList = pDlg->List();
            // The total of the last line is the balance at the end of the day, the number compared
            // with the closing balance later.
            const auto lastTotal = [&] { return Number(pList->GetItemText(pList->GetItemCount() - 1, Dlg::ColTotal)); };
            const int row = RowOf(pList, present);
            QVERIFY(row >= 0);
            pList->setCurrentItem(pList->topLevelItem(row));
            QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                              pList->visualItemRect(pList->topLevelItem(row)).center());
            if (viaCategories) {
                // The same holds one level down: the steps for the categories dialog are prepared
                // before the click that opens it and waits for it.
                DialogTest::WhenModal([&](QWidget* pCategoriesWidget) {
                    // The controls of that dialog are found by object name, which is the control's
                    // number written as text.
                    auto* pList2 = pCategoriesWidget->findChild<CCvListCtrl*>(QStringLiteral("1029"));
                    QVERIFY(pList2);
                    for (int r = 0; r < pList2->GetItemCount(); ++r)
                        if (pList2->GetItemText(r, 1) == QStringLiteral("Groceries"))
                            pList2->setCurrentItem(pList2->topLevelItem(r));
                    // The order matters: the kind is chosen, Change applies it to the selected
                    // category, and only then is the dialog closed, which lets the waiting click
                    // in the list return.
                    QTest::mouseClick(pCategoriesWidget->findChild<QRadioButton*>(QStringLiteral("1003")),
                                      Qt::LeftButton);
                    QTest::mouseClick(pCategoriesWidget->findChild<QPushButton*>(QStringLiteral("1048")),
                                      Qt::LeftButton);
                    QTest::mouseClick(pCategoriesWidget->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
                });
                QTest::mouseClick(pDlg->Control<QPushButton>(Dlg::IdChooseCategory), Qt::LeftButton);
                // The click returns after the categories dialog has closed, so the new type is in
                // force before any total is read.
                QVERIFY(pGroceries->IsIncome());
            } else {
                pDlg->Control<QDateEdit>(Dlg::IdDate)->setDate(QDate(2024, 11, 10));
                QTest::mouseClick(pDlg->Control<QPushButton>(Dlg::IdChange), Qt::LeftButton);
            }
            totals << lastTotal();
            // The editor shows the line left selected as it is.
            const int selected = pList->GetSelectedRow();
            // After the move "Present" is gone from the list, and the selection has to be on the
            // line left, or there would be nothing for the amount below to change.
            QVERIFY(selected >= 0);
            const int id = pList->GetItemText(selected, Dlg::ColId).toInt();
            // Searched through all months by its id, so the line is found wherever it is now.
            const CTransaction* pLine = f.doc().m_manager.FindTransactionById(*f.doc().m_pMonths, id);
            QVERIFY(pLine);
            editor << pDlg->Control<QLineEdit>(Dlg::IdName)->text()
                   << (pDlg->TypeIndex() == 0 ? "Expense" : pDlg->TypeIndex() == 1 ? "Income" : "Transfer")
                   << pDlg->Control<QComboBox>(Dlg::IdCategory)->currentText().trimmed();
            // Pictures are saved only when the variable names a folder; normal runs write none.
            if (qEnvironmentVariableIsSet("CT_SNAPSHOT_DIR"))
                pDlg->grab().save(qEnvironmentVariable("CT_SNAPSHOT_DIR") +
                                  QStringLiteral("/daylist-%1.png").arg(viaCategories ? "category" : "moved"));
            // Only the amount is changed.
            QLineEdit* pAmount = pDlg->Control<QLineEdit>(Dlg::IdAmount);
            pAmount->selectAll();
            // One more than the stored amount: 30.00 becomes "31.00" in the first case and 5.00
            // becomes "6.00" in the second. Two decimals are typed, as the field shows them.
            QTest::keyClicks(pAmount, QString::number(pLine->GetAmount() + 1.0, 'f', 2));
            QTest::mouseClick(pDlg->Control<QPushButton>(Dlg::IdChange), Qt::LeftButton);
            totals << lastTotal();
            ran = true;
            // The click that ends the waiting OnShowTransactions; without it the test would hang.
            QTest::mouseClick(pDlg->Control<QPushButton>(Dlg::IdClose), Qt::LeftButton);
        });
        doc.OnShowTransactions();
        QVERIFY(ran);
        if (viaCategories)
            QCOMPARE(editor, (QStringList{"Present", "Income", "Groceries"}));
        else
            QCOMPARE(editor, (QStringList{"Second", "Expense", "Groceries"}));
        // What the main window shows, and a full calculation of the file.
        doc.m_calculator.CompleteDayTotals();
        // The balance as the running program holds it is kept, then the data are loaded and
        // calculated afresh. Both have to agree, or the updates made while editing have drifted
        // from what the file gives.
        const double shown = f.Day(19)->m_dClosingBalance;
        doc.ReloadProjectData();
        doc.RecalculateAfterChange();
        // The day is looked up again after the reload; a pointer taken before it might lead to
        // data that are gone.
        QCOMPARE(f.Day(19)->m_dClosingBalance, shown);
        QCOMPARE(totals, (QList<double>{totalAfterAction, totalAfterAmount}));
        QCOMPARE(shown, totalAfterAmount);
        // Every line keeps the category it was given.
        for (const CMonth& month : *doc.m_pMonths)
            for (const CDay& day : month.m_days)
                for (const CTransaction& t : day.m_transactions)
                    QCOMPARE(t.m_pCategory ? t.m_pCategory->m_strName : QString(), QStringLiteral("Groceries"));
    }

    // In the name, amount and notes fields Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z
    // and Ctrl+Y act on the field's text, as in every text field: no
    // transaction is copied, cut, pasted or undone from there.
    void clipboardKeysInAFieldActOnItsText_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("name") << int(Dlg::IdName);
        QTest::newRow("amount") << int(Dlg::IdAmount);
        QTest::newRow("notes") << int(Dlg::IdNotes);
    }
    void clipboardKeysInAFieldActOnItsText()
    {
        QFETCH(int, field);
        CListFixture f;
        const int id = f.Add("Lunch", CTransaction::Expense, 9, 12, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        // Fetched as a plain widget because the three fields are of two classes. Exactly one of
        // the casts below succeeds, and it decides which calls are made.
        QWidget* pField = pDlg->Control<QWidget>(field);
        auto* pLine = qobject_cast<QLineEdit*>(pField);
        auto* pNotes = qobject_cast<QPlainTextEdit*>(pField);
        QVERIFY(pLine || pNotes);
        const auto text = [&] { return pLine ? pLine->text() : pNotes->toPlainText(); };
        const QString before = text();
        QVERIFY(!before.isEmpty());
        // The transaction is noted before any key is pressed and compared at the end, so a
        // shortcut that reached the dialog would show.
        const QString stored = Fields(*f.Day()->FindTransaction(id));
        // Known foreign text, so that the copy below visibly replaces it.
        QGuiApplication::clipboard()->setText(QStringLiteral("elsewhere"));

        pField->setFocus();
        pLine ? pLine->selectAll() : pNotes->selectAll();
        Press(pField, Qt::Key_C);
        QCOMPARE(QGuiApplication::clipboard()->text(), before);
        // Everything was still selected after the copy, so cutting empties the field and puts the
        // same text on the clipboard.
        Press(pField, Qt::Key_X);
        QCOMPARE(text(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), before);
        Press(pField, Qt::Key_V);
        // The first paste fills the empty field and the second adds to it, which gives the text
        // twice.
        Press(pField, Qt::Key_V);
        QCOMPARE(text(), before + before);
        Press(pField, Qt::Key_Z);
        // Only a difference is asked for: how much one undo takes back is up to the two kinds of
        // text field.
        QVERIFY(text() != before + before);
        Press(pField, Qt::Key_Y);
        QCOMPARE(text(), before + before);

        // The day and the dialog's own undo list are as they were.
        QCOMPARE(pDlg->List()->GetItemCount(), 1);
        QCOMPARE(f.StoredCount(), 1);
        QVERIFY(f.Day()->FindTransaction(id));
        QCOMPARE(Fields(*f.Day()->FindTransaction(id)), stored);
        QVERIFY(pDlg->Undo().UndoList().empty());
        // Editing a field without Change alters nothing in the project, so the dialog must not
        // report a change.
        QVERIFY(!pDlg->IsChanged());
    }

    // With the list focused the same keys copy, cut and paste transactions.
    void clipboardKeysInTheListActOnTransactions()
    {
        CListFixture f;
        const int id = f.Add("Lunch", CTransaction::Expense, 9, 12, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        Press(pDlg->List(), Qt::Key_C);
        CTransactionList copied;
        // The clipboard text is read back with the project's own accounts and categories, which
        // shows that the copy holds a whole transaction and not just the visible cells.
        QVERIFY(CClipboardText::Read(QGuiApplication::clipboard()->text(), f.doc().m_accounts, f.doc().m_categories,
                                     copied));
        QCOMPARE(copied.size(), size_t(1));
        QCOMPARE(Fields(copied.front()), Fields(*f.Day()->FindTransaction(id)));

        Press(pDlg->List(), Qt::Key_V);
        QCOMPARE(pDlg->List()->GetItemCount(), 2);
        QCOMPARE(f.StoredCount(), 2);

        // A paste may move the selection, so the original row is chosen by its id before it is
        // cut.
        pDlg->List()->setCurrentItem(pDlg->List()->topLevelItem(RowOf(pDlg->List(), id)));
        Press(pDlg->List(), Qt::Key_X);
        QCOMPARE(pDlg->List()->GetItemCount(), 1);
        QVERIFY(!f.Day()->FindTransaction(id));
        // Cut then paste makes it again under a new id.
        Press(pDlg->List(), Qt::Key_V);
        QCOMPARE(pDlg->List()->GetItemCount(), 2);
        const QList<int> ids = f.grid.Ids(2024, 11, 20);
        // The clipboard holds the content and not the identity: even though the old id is free
        // after the cut, the pasted transaction gets another.
        QVERIFY(!ids.contains(id));
        // What is left are the first pasted copy and the one made from the cut, and both have to
        // equal the original in each field.
        for (const CTransaction& t : f.Day()->m_transactions)
            QCOMPARE(Fields(t), Fields(copied.front()));
    }

    // A Ctrl+drag from the list onto the notes box, a copy of transactions
    // from the list and a paste into one field of the editor, in every
    // order: the field takes the clipboard's text as it stands, the day
    // keeps its transactions, nothing reads what the clipboard no longer
    // holds.
    void dragCopyAndPasteInEveryOrder_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("order");
        const std::pair<const char*, int> fields[] = {
            {"name", Dlg::IdName}, {"amount", Dlg::IdAmount}, {"notes", Dlg::IdNotes}};
        QString steps = QStringLiteral("dcp");
        // next_permutation stops once it passes the greatest order, so it has to start from the
        // smallest. "dcp" sorts to "cdp", and the loop gives all 6 orders, 18 rows for the three
        // fields.
        std::sort(steps.begin(), steps.end());
        do {
            for (const auto& [name, id] : fields)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), steps))) << id << steps;
        } while (std::next_permutation(steps.begin(), steps.end()));
    }
    void dragCopyAndPasteInEveryOrder()
    {
        QFETCH(int, field);
        QFETCH(QString, order);
        CListFixture f;
        f.Add("Lunch", CTransaction::Expense, 9, 12, &f.First());
        f.Add("Dinner", CTransaction::Expense, 20, 19, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
        QWidget* pField = pDlg->Control<QWidget>(field);
        auto* pLine = qobject_cast<QLineEdit*>(pField);
        auto* pNotes = qobject_cast<QPlainTextEdit*>(pField);
        QVERIFY(pLine || pNotes);
        const auto text = [&] { return pLine ? pLine->text() : pNotes->toPlainText(); };
        QWidget* pNotesBox = pDlg->Control<QWidget>(Dlg::IdNotes);
        QWidget* pListArea = pDlg->List()->viewport();
        // The middle of the second row, in the coordinates of the list's viewport; the drag starts
        // here.
        const QPoint row = pDlg->List()->visualItemRect(pDlg->List()->topLevelItem(1)).center();

        for (const QChar step : order) {
            if (step == u'd') {
                // Pressed on a row, moved with Ctrl held across the dialog,
                // let go over the notes box.
                QTest::mousePress(pListArea, Qt::LeftButton, Qt::ControlModifier, row);
                // The mouse events all go to the list area, where the button was pressed, so the
                // point over the notes box is converted to the dialog first and then to that area.
                const QPoint target = pListArea->mapFrom(
                    pDlg.get(), pNotesBox->mapTo(pDlg.get(), pNotesBox->rect().bottomLeft() + QPoint(8, -8)));
                // Eight small moves instead of one jump, as a hand would make them, so a drag that
                // starts only after some distance gets its chance.
                for (int i = 1; i <= 8; ++i)
                    QTest::mouseMove(pListArea, row + (target - row) * i / 8);
                QTest::mouseRelease(pListArea, Qt::LeftButton, Qt::ControlModifier, target);
                // Gives events that were queued by the drop time to run before the next step.
                QTest::qWait(50);
            } else if (step == u'c') {
                Press(pDlg->List(), Qt::Key_C);
            } else {
                // Read before the paste, so the field is compared with what the clipboard held
                // when the key was pressed. Depending on the order that is the foreign text or a
                // copied transaction.
                const QString clipboard = QGuiApplication::clipboard()->text();
                pField->setFocus();
                pLine ? pLine->selectAll() : pNotes->selectAll();
                Press(pField, Qt::Key_V);
                // A line edit keeps what fits its length and no line ends; the
                // notes box writes some control characters its own way.
                QVERIFY2(!text().isEmpty() && clipboard.startsWith(text().left(5)), qPrintable(text()));
            }
        }
        // A copy by drag, a copy by key and a paste into a field have to leave the two
        // transactions alone, in the table as in the list.
        QCOMPARE(f.StoredCount(), 2);
        QCOMPARE(pDlg->List()->GetItemCount(), 2);
    }

    // An empty X11 clipboard still hands out a data object, one without any
    // format; so do programs that offer nothing the field can read.
    void pasteOfNothingReadableLeavesTheFieldAsItWas_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("format");
        const std::pair<const char*, int> fields[] = {
            {"name", Dlg::IdName}, {"amount", Dlg::IdAmount}, {"notes", Dlg::IdNotes}};
        // Two rows for each field: an empty format name stands for a data object without formats,
        // the other offers a picture that a text field cannot read.
        for (const auto& [name, id] : fields) {
            QTest::newRow(qPrintable(QStringLiteral("%1, no format").arg(QLatin1String(name)))) << id << QString();
            QTest::newRow(qPrintable(QStringLiteral("%1, a picture").arg(QLatin1String(name))))
                << id << QStringLiteral("image/png");
        }
    }
    void pasteOfNothingReadableLeavesTheFieldAsItWas()
    {
        QFETCH(int, field);
        QFETCH(QString, format);
        CListFixture f;
        f.Add("Lunch", CTransaction::Expense, 9, 12, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        auto* pMime = new QMimeData;
        if (!format.isEmpty())
            pMime->setData(format, QByteArray("\x89PNG"));
        // The clipboard takes over the data object, so the test does not delete it.
        QGuiApplication::clipboard()->setMimeData(pMime);
        QVERIFY(QGuiApplication::clipboard()->mimeData());

        QWidget* pField = pDlg->Control<QWidget>(field);
        auto* pLine = qobject_cast<QLineEdit*>(pField);
        auto* pNotes = qobject_cast<QPlainTextEdit*>(pField);
        QVERIFY(pLine || pNotes);
        // "12" is valid in all three fields, so nothing but the paste can be the reason for a
        // change.
        pLine ? pLine->setText(QStringLiteral("12")) : pNotes->setPlainText(QStringLiteral("12"));
        Press(pField, Qt::Key_V);
        QCOMPARE(pLine ? pLine->text() : pNotes->toPlainText(), QStringLiteral("12"));
        QCOMPARE(f.StoredCount(), 1);
        QCOMPARE(pDlg->List()->GetItemCount(), 1);

        // What the program copies itself still pastes.
        QGuiApplication::clipboard()->setText(QStringLiteral("34"));
        // Selecting everything first makes the paste replace the 12; otherwise the field would end
        // up with both numbers.
        pLine ? pLine->selectAll() : pNotes->selectAll();
        Press(pField, Qt::Key_V);
        QCOMPARE(pLine ? pLine->text() : pNotes->toPlainText(), QStringLiteral("34"));
    }

    void cutDeletesNothingWhenTheCopyFails()
    {
        CListFixture f;
        f.Add("Keep", CTransaction::Expense, 9, 12, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        // With nothing selected there is nothing to copy. Cut has to stop there, since deleting
        // after a failed copy would lose the transaction with no way to paste it back.
        pDlg->List()->clearSelection();
        Press(pDlg->List(), Qt::Key_X);
        QCOMPARE(pDlg->List()->GetItemCount(), 1);
        QCOMPARE(f.StoredCount(), 1);
    }

    // What the dialog copies the month grid pastes, and back, each time as
    // equal transactions with new ids.
    void copiesPasteBetweenDialogAndMonthGrid()
    {
        CListFixture f;
        f.Add("Gym", CTransaction::Expense, 25, 18, &f.First());
        const int transfer = f.Add("Saving", CTransaction::Transfer, 100, 19, &f.First(), &f.Second());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        // "Saving" stands at 19 o'clock, after "Gym" at 18, and so is row 1.
        pDlg->List()->setCurrentItem(pDlg->List()->topLevelItem(1));
        QVERIFY(pDlg->OnCopy());
        pDlg->hide();

        // The grid pastes into the document's current day, so the paste lands on the 22nd, away
        // from the dialog's day.
        f.doc().SetCurrentDay(22);
        f.grid.view->OnEditPaste();
        CDay* pOther = f.Day(22);
        QCOMPARE(pOther->m_transactions.size(), size_t(1));
        const CTransaction& pasted = pOther->m_transactions.front();
        QVERIFY(pasted.m_nId != transfer);
        // The days differ and so do the ids, both of which Fields leaves out; the transfer's two
        // accounts, amount, note and time have to be the same.
        QCOMPARE(Fields(pasted), Fields(*f.Day()->FindTransaction(transfer)));

        // The grid copies its whole day; the dialog pastes it into its own.
        f.Add("Bus", CTransaction::Expense, 2, 7, &f.First(), nullptr, pOther);
        QVERIFY(f.grid.view->OnEditCopy());
        pDlg->show();
        Press(pDlg->List(), Qt::Key_V);
        // Gym and Saving were there before; the two copied from the 22nd make four.
        QCOMPARE(f.Day()->m_transactions.size(), size_t(4));
        QStringList grid, dialog;
        for (const CTransaction& t : pOther->m_transactions)
            grid << Fields(t);
        // Leaves out the two originals. "Saving" is told apart by its id, since the pasted copy
        // has the same name.
        for (const CTransaction& t : f.Day()->m_transactions)
            if (t.m_strName != QStringLiteral("Gym") && t.m_nId != transfer)
                dialog << Fields(t);
        // Both lists are sorted, so the comparison is about what arrived and not about the order
        // it stands in.
        grid.sort();
        dialog.sort();
        QCOMPARE(dialog, grid);
        QCOMPARE(pDlg->List()->GetItemCount(), 4);
    }

    // Pasted text is outside input: only what this project can hold arrives.
    void hostilePasteAddsOnlyTheGoodElement_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("unknown account beside a good one") << "account";
        QTest::newRow("text of another program") << "foreign";
    }
    void hostilePasteAddsOnlyTheGoodElement()
    {
        QFETCH(QString, kind);
        CListFixture f;
        const int id = f.Add("Good", CTransaction::Expense, 5, 9, &f.First());
        CTransactionList list{*f.Day()->FindTransaction(id)};
        // A copy of the good transaction whose account id is 999 with no account behind it, as
        // text from another project might have.
        CTransaction stranger = list.front();
        stranger.m_strName = QStringLiteral("Stranger");
        stranger.m_pAccount = nullptr;
        stranger.m_nAccountId = 999;
        list.push_back(stranger);
        // The first case writes real clipboard text with both transactions; the second is plain
        // text no reader of transactions can use.
        QGuiApplication::clipboard()->setText(
            kind == QStringLiteral("account") ? CClipboardText::WriteClipboardJson(list) : QStringLiteral("hello"));
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        Press(pDlg->List(), Qt::Key_V);
        // The good one is pasted once beside the original; of the foreign text nothing arrives.
        // The stranger is dropped by itself and does not take its neighbour with it.
        const QStringList expected =
            kind == QStringLiteral("account") ? QStringList{"Good", "Good"} : QStringList{"Good"};
        QCOMPARE(f.grid.Names(2024, 11, 20), expected);
        QCOMPARE(Column(pDlg->List(), Dlg::ColName), expected);
        QCOMPARE(f.StoredCount(), int(expected.size()));
        QVERIFY(pDlg->IsChanged());
    }

    // Every box shows its longest text whole at the dialog's own size: the
    // date box each date of the project's years (a long weekday with a long
    // month), the time box every hour; a drop-down list's entry shows whole
    // in its box or, where the screen leaves the box too narrow for it, in
    // the box's opened list and tooltip.
    void everyBoxFitsItsLongestText_data() { labelsFitInEveryLanguage_data(); }
    void everyBoxFitsItsLongestText()
    {
        QFETCH(int, language);
        QVERIFY(LoadLanguage(language));
        CListFixture f;
        // Set again with the fixture in place, so the dialog opens in this language whatever the
        // setting up of the fixture left behind.
        QVERIFY(LoadLanguage(language));
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        QApplication::processEvents();
        for (QDateTimeEdit* pEdit : {static_cast<QDateTimeEdit*>(pDlg->Control<QDateEdit>(Dlg::IdDate)),
                                     static_cast<QDateTimeEdit*>(pDlg->Control<QTimeEdit>(Dlg::IdTime))}) {
            // The text is drawn in a line edit inside the date or time box, so the room is
            // measured there, without the frame and the arrows.
            QLineEdit* pText = pEdit->findChild<QLineEdit*>();
            QVERIFY(pText);
            const int room = pText->contentsRect().width() - pText->textMargins().left() - pText->textMargins().right();
            const QFontMetrics metrics(pText->font());
            QString widest;
            // The first and last year of the period cover this project, which spans two years.
            // Going through each day finds the widest pair of weekday and month name in any
            // language without a list of names.
            for (int year : {pEdit->minimumDate().year(), pEdit->maximumDate().year()}) {
                for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
                    // These hours take in midnight, noon and both halves of a 12-hour clock, so
                    // the longer of the two day-half texts is measured as well.
                    for (int hour : {0, 11, 12, 23}) {
                        const QString text =
                            pEdit->locale().toString(QDateTime(day, QTime(hour, 58, 58)), pEdit->displayFormat());
                        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
                            widest = text;
                    }
                }
            }
            // The text has to be narrower than the room, not just equal to it.
            QVERIFY2(metrics.horizontalAdvance(widest) < room,
                     qPrintable(QStringLiteral("%1 in %2").arg(widest).arg(room)));
        }
        // The dialog opens on an empty day as an expense, so that kind comes last; each click is
        // then a real change, which fills the category box anew.
        for (QRadioButton* pKind : {pDlg->Control<QRadioButton>(Dlg::IdIncome),
                                    pDlg->Control<QRadioButton>(Dlg::IdTransfer),
                                    pDlg->Control<QRadioButton>(Dlg::IdExpense)}) {
            QTest::mouseClick(pKind, Qt::LeftButton);
            QApplication::processEvents();
            // All boxes are checked for each kind, since changing it alters the categories listed
            // and with them the widths the layout has to share out.
            for (QComboBox* pBox : pDlg->findChildren<QComboBox*>()) {
                const QStringList unreadable = DialogTest::UnreadableEntries(pBox);
                QVERIFY2(unreadable.isEmpty(), qPrintable(pKind->text() + QStringLiteral(": ") + unreadable.join(u',')));
            }
        }
    }

    // On a laptop's screen 1000 pixels wide, whichever kind a person
    // chooses, the dialog with its frame stays inside the screen: its Close
    // button, its time box and its title bar stay in reach.
    void theDialogStaysInsideTheScreenWhateverTheKind_data() { labelsFitInEveryLanguage_data(); }
    void theDialogStaysInsideTheScreenWhateverTheKind()
    {
        QFETCH(int, language);
        QVERIFY(LoadLanguage(language));
        CListFixture f;
        QVERIFY(LoadLanguage(language));
        f.Add(QStringLiteral("Salary"), CTransaction::Income, 1800, 10, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        // The part of the screen left to windows, without bars of the desktop.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Income comes first and again last: a dialog that grew with one kind and did not shrink
        // back would show on the return.
        for (QRadioButton* pKind : {pDlg->Control<QRadioButton>(Dlg::IdIncome),
                                    pDlg->Control<QRadioButton>(Dlg::IdTransfer),
                                    pDlg->Control<QRadioButton>(Dlg::IdExpense),
                                    pDlg->Control<QRadioButton>(Dlg::IdIncome)}) {
            QTest::mouseClick(pKind, Qt::LeftButton);
            QApplication::processEvents();
            // Includes the title bar and borders, which the widget's own geometry leaves out.
            const QRect frame = pDlg->frameGeometry();
            QVERIFY2(available.contains(frame),
                     qPrintable(QStringLiteral("%1: %2,%3 %4 x %5")
                                    .arg(pKind->text())
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height())));
            for (QWidget* pWidget : {static_cast<QWidget*>(pDlg->Control<QPushButton>(Dlg::IdClose)),
                                     static_cast<QWidget*>(pDlg->Control<QTimeEdit>(Dlg::IdTime))}) {
                // A child's position counts from its parent, so it is converted to screen
                // coordinates before it is compared with the screen.
                const QRect place(pWidget->mapToGlobal(QPoint()), pWidget->size());
                QVERIFY2(pWidget->isVisible() && available.contains(place),
                         qPrintable(QStringLiteral("%1 at %2,%3 %4 x %5 in a dialog of %6 x %7")
                                        .arg(pWidget->objectName())
                                        .arg(place.x())
                                        .arg(place.y())
                                        .arg(place.width())
                                        .arg(place.height())
                                        .arg(frame.width())
                                        .arg(frame.height())));
            }
        }
    }

    // Laid out by layout managers, the dialog shows every label whole in
    // each language.
    void labelsFitInEveryLanguage_data()
    {
        QTest::addColumn<int>("language");
        // One row for each of the five languages, named after its resource file. Two other tests
        // in this class take their rows from here.
        for (int i = 0; i < 5; ++i)
            QTest::newRow(qPrintable(CLanguageResources::FileName(i))) << i;
    }
    void labelsFitInEveryLanguage()
    {
        QFETCH(int, language);
        QVERIFY(LoadLanguage(language));
        CListFixture f;
        QVERIFY(LoadLanguage(language));
        f.Add(QStringLiteral("Groceries"), CTransaction::Expense, 42.5, 9, &f.First());
        f.Add(QStringLiteral("Salary"), CTransaction::Income, 1800, 10, &f.First());
        auto pDlg = f.Open();
        QVERIFY(pDlg);
        // With the name empty a required field is missing, which gives the legend among the ids
        // below a reason to be shown.
        pDlg->Control<QLineEdit>(Dlg::IdName)->clear();
        QApplication::processEvents();
        int checked = 0;
        const int ids[] = {Dlg::IdNameLabel,      Dlg::IdTypeLabel,   Dlg::IdCategoryLabel, Dlg::IdAmountLabel,
                           Dlg::IdOriginLabel,    Dlg::IdTargetLabel, Dlg::IdDateLabel,     Dlg::IdNotesLabel,
                           Dlg::IdRequiredLegend, Dlg::IdExpense,     Dlg::IdIncome,        Dlg::IdTransfer,
                           Dlg::IdCalculate,      Dlg::IdChange,      Dlg::IdNew,           Dlg::IdClose};
        for (int id : ids) {
            const QWidget* pWidget = pDlg->Control<QWidget>(id);
            // Comes first, so a number without a control ends the test here and not with a null
            // pointer further down.
            QVERIFY2(pWidget, qPrintable(QString::number(id)));
            const QString text = g_resources.GetDialogText(Dlg::IdDialog, id);
            // A label without text would fit any width, so a missing translation has to fail by
            // itself.
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(id)));
            QVERIFY2(pWidget->isVisible(), qPrintable(text));
            // The size hint grows with the text, so a widget narrower than its hint cuts the label
            // off.
            QVERIFY2(pWidget->width() >= pWidget->sizeHint().width(), qPrintable(text));
            // geometry counts from the parent, so this comparison holds only for controls that lie
            // directly in the dialog.
            QVERIFY2(pDlg->rect().contains(pWidget->geometry()), qPrintable(text));
            ++checked;
        }
        // Confirms that the loop reached each id in the table.
        QCOMPARE(checked, int(std::size(ids)));
        // A picture for a person to look at, when asked for.
        const QString folder = qEnvironmentVariable("CT_DIALOG_PICTURES");
        if (!folder.isEmpty())
            pDlg->grab().save(QDir(folder).filePath(QStringLiteral("transactions-%1.png").arg(language)));
        // Every column of the list is in view, and the dialog fits a small
        // laptop's screen.
        const CCvListCtrl* pList = pDlg->List();
        int columns = 0;
        for (int col = 0; col < Dlg::ColumnCount; ++col) {
            columns += pList->columnWidth(col);
            const QString heading = pList->headerItem()->text(col);
            // The id column is 0 wide and hidden on purpose, so its heading is not asked to fit.
            if (col != Dlg::ColId)
                QVERIFY2(pList->header()->fontMetrics().horizontalAdvance(heading) < pList->columnWidth(col),
                         qPrintable(heading));
        }
        // If the columns were wider than the view, the user would have to scroll sideways to see
        // the total.
        QVERIFY2(columns <= pList->viewport()->width(), qPrintable(QString::number(pList->viewport()->width())));
        QVERIFY2(pDlg->width() <= 1024 && pDlg->height() <= 768,
                 qPrintable(QStringLiteral("%1 x %2").arg(pDlg->width()).arg(pDlg->height())));
    }
};

// A main of its own instead of the Qt macro, because the screen has to be set up before the
// application object exists: Qt picks its platform and screens when that object is made.
int main(int argc, char* argv[])
{
    // A laptop's screen 1000 pixels wide, whose windows get frames, and the
    // program's guard that keeps every dialog on its screen.
    UseOffscreenScreen(1000, 700, true);
    QApplication application(argc, argv);
    CtInitPictures();
    // Comes after the application object and before the first dialog, so that each dialog the
    // tests open is kept on the screen.
    CScreenFit::Install();
    tst_TransactionList test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TransactionList.moc"
