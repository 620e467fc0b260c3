/*
 * Drives the currency list dialog through its own widgets, against a fixture document and a local
 * fake rate service, and checks stored rates, project currencies, messages, undo entries and
 * requests. A test usually prepares the fixture and the service first and creates its CDialogRun
 * afterwards, because that fills the list at once. A click on a download button comes back only
 * when the work has ended, while events go on being handled. Whatever has to act during the wait
 * is therefore set up as a timer or signal handler before the click.
 */
#include "OnlineTestTools.h"
#include "RatesTestTools.h"

#include "controls/CCvListCtrl.h"
#include "controls/CDlgWait.h"
#include "online/CDlgExchangeRates.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace RatesTest;

// The currency list: which currencies the project uses, typed and
// downloaded rates, "Update Selected" with its wait dialog, undo, and the
// rate-update reminder's automatic run.
class tst_ExchangeRates : public QObject
{
    Q_OBJECT

    // A dialog on the fixture's lists, set up as the opener leaves it.
    struct CDialogRun
    {
        // The request is set before OnInitDialog, which builds the list from it. show() opens the
        // dialog without a modal loop, so the test's own code keeps running and can work the
        // controls.
        explicit CDialogRun(CRatesFixture& fixture) : dialog(&g_language, &g_utilFuncs)
        {
            dialog.SetRequest(fixture.Request());
            dialog.OnInitDialog();
            dialog.show();
        }
        // Finds a row by the currency code in column 1. The result is -1 when the code is not
        // listed, which tests also use to show that a row has gone.
        int Row(const QString& code) const
        {
            for (int row = 0; row < dialog.List()->GetItemCount(); ++row)
                if (dialog.List()->GetItemText(row, 1) == code)
                    return row;
            return -1;
        }
        void Select(const QString& code) { CCvListCtrl::SelectRow(dialog.List(), Row(code)); }
        // fn(wait dialog) as soon as "Update Selected" has built it: the
        // base rate's request runs before it, so a single-shot timer could
        // fire too early.
        void WhenWaitExists(std::function<void(CDlgWait*)> fn)
        {
            // The timer is a child of the dialog, so it cannot outlive the dialog it looks at.
            auto* pPoll = new QTimer(&dialog);
            connect(pPoll, &QTimer::timeout, pPoll, [this, pPoll, fn] {
                if (CDlgWait* pWait = dialog.WaitDialog()) {
                    // Stopped before fn runs, so that fn is called once even if it lets events
                    // through. deleteLater puts off the deletion until control is back in the
                    // event loop, which keeps the captured fn alive during the call.
                    pPoll->stop();
                    pPoll->deleteLater();
                    fn(pWait);
                }
            });
            // An interval of 0 fires whenever the event loop has nothing else to do, so the wait
            // dialog is met soon after it appears.
            pPoll->start(0);
        }
        // The dialog's controls carry their numeric id as object name; the result is null if the
        // id or the widget type does not match.
        template <class T> T* Control(int id) const { return dialog.findChild<T*>(QString::number(id)); }
        QStringList Codes() const
        {
            QStringList codes;
            for (int row = 0; row < dialog.List()->GetItemCount(); ++row)
                codes << dialog.List()->GetItemText(row, 1);
            return codes;
        }
        CDlgExchangeRates dialog;
    };

private slots:
    void initTestCase()
    {
        // The tests compare message and label texts literally, so the English resources have to be
        // loaded before the first dialog is made.
        QVERIFY(g_resources.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/Lang_En.json")));
        g_language.SetEnglish();
    }

    void listShowsTheProjectsOrEveryCurrency()
    {
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("USD"));
        CDialogRun run(fixture);
        CCvListCtrl* pList = run.dialog.List();
        QStringList codes = run.Codes();
        // Sorted, because the order of the rows is not what this test checks.
        codes.sort();
        QCOMPARE(codes, QStringList({QStringLiteral("EUR"), QStringLiteral("USD")}));
        for (int row = 0; row < pList->GetItemCount(); ++row)
            QCOMPARE(pList->GetCheck(row), 1);
        // The base currency's row stands out by bold text and a back colour, while an ordinary
        // project currency is not bold.
        const CCvListCtrl::CCellLook base = pList->CellLook(run.Row(QStringLiteral("EUR")), 1);
        QVERIFY(base.bBold);
        QCOMPARE(base.rowBack, QColor(235, 245, 217));
        QVERIFY(!pList->CellLook(run.Row(QStringLiteral("USD")), 1).bBold);

        run.Control<QCheckBox>(CDlgExchangeRates::IdShowAll)->click();
        // With "show all" on there is one row for each currency in the settings, whether the
        // project uses it or not.
        QCOMPARE(pList->GetItemCount(), int(fixture.env.settings.currencyItems.size()));
        int checked = 0;
        for (int row = 0; row < pList->GetItemCount(); ++row)
            checked += pList->GetCheck(row) == 1;
        // EUR and USD are still the only ones checked: showing the other currencies must not add
        // them to the project.
        QCOMPARE(checked, 2);
        QCOMPARE(pList->GetCheck(run.Row(QStringLiteral("GBP"))), 0);
    }

    void rateEditsStayReciprocal_data()
    {
        // Each row gives the field typed into, the text, and what the opposite field must then
        // show. A rate of 2 gives 1 / 2 = 0.500000, with six decimals. Zero has no reciprocal, and
        // text that is not wholly a plain number, such as "1e3" or "2 USD", also leaves the other
        // field empty.
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other");
        QTest::newRow("rate 2") << int(CDlgExchangeRates::IdRate) << "2" << "0.500000";
        QTest::newRow("reverse 4") << int(CDlgExchangeRates::IdReverseRate) << "4" << "0.250000";
        QTest::newRow("rate 0") << int(CDlgExchangeRates::IdRate) << "0" << "";
        QTest::newRow("text") << int(CDlgExchangeRates::IdRate) << "x" << "";
        QTest::newRow("exponent") << int(CDlgExchangeRates::IdRate) << "1e3" << "";
        QTest::newRow("a word after the number") << int(CDlgExchangeRates::IdReverseRate) << "2 USD" << "";
    }
    void rateEditsStayReciprocal()
    {
        QFETCH(int, edit);
        QFETCH(QString, typed);
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("USD"));
        CDialogRun run(fixture);
        run.Select(QStringLiteral("USD"));
        auto* pEdit = run.Control<QLineEdit>(edit);
        // The opposite field of the pair, so that one test body covers both directions.
        auto* pOther = run.Control<QLineEdit>(edit == CDlgExchangeRates::IdRate ? CDlgExchangeRates::IdReverseRate
                                                                                 : CDlgExchangeRates::IdRate);
        pEdit->setFocus();
        // With everything selected, the typed keys replace the rate shown instead of being added
        // to it.
        pEdit->selectAll();
        QTest::keyClicks(pEdit, typed);
        QTEST(pOther->text(), "other");
    }

    // 1.25 dollars per euro typed on the dollar's row: the euro's own rate
    // (per dollar) becomes 0.8 from that day on, over the days that held the
    // old value; the day before keeps its rate.
    void saveOnTheDollarSetsTheBaseRate()
    {
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("USD"));
        const float before = fixture.Rate(QStringLiteral("EUR"), 2024, 11, 19);
        CDialogRun run(fixture);
        // A day after the project's own date of 15 November, so that there are earlier days whose
        // rate must not move.
        run.dialog.SetSelectedDay(2024, 11, 20);
        run.Select(QStringLiteral("USD"));
        // The dollar is worth 1 by definition in these rates, so a rate typed on its row is turned
        // round and stored on the base: 1 / 1.25 = 0.8.
        run.Control<QLineEdit>(CDlgExchangeRates::IdRate)->setText(QStringLiteral("1.25"));
        run.Control<QPushButton>(CDlgExchangeRates::IdSave)->click();
        QCOMPARE(fixture.Rate(QStringLiteral("EUR"), 2024, 11, 20), 0.8f);
        // The next day held the old value as well, so the new one carries over to it.
        QCOMPARE(fixture.Rate(QStringLiteral("EUR"), 2024, 11, 21), 0.8f);
        QCOMPARE(fixture.Rate(QStringLiteral("EUR"), 2024, 11, 19), before);
        // The dollar's own stored rate remains 1, although its row was the one edited.
        QCOMPARE(fixture.Rate(QStringLiteral("USD"), 2024, 11, 20), 1.0f);
        QVERIFY(run.dialog.IsChanged());
    }

    void saveStoresNoBadRate_data()
    {
        // None of these texts may reach the stored rates. 1e308 is a valid double but far above
        // the largest float, about 3.4e38, so it would turn infinite in a float.
        QTest::addColumn<QString>("typed");
        QTest::newRow("zero") << "0";
        QTest::newRow("text") << "abc";
        QTest::newRow("negative") << "-2";
        QTest::newRow("empty") << "";
        QTest::newRow("exponent") << "1e308";
        QTest::newRow("two lines") << "1.5\n2";
    }
    void saveStoresNoBadRate()
    {
        QFETCH(QString, typed);
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("GBP"));
        const float before = fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15);
        CDialogRun run(fixture);
        run.Select(QStringLiteral("GBP"));
        run.Control<QLineEdit>(CDlgExchangeRates::IdRate)->setText(typed);
        // Changed together with the bad rate, to show that a refused rate does not hold back the
        // other fields.
        run.Control<QLineEdit>(CDlgExchangeRates::IdSymbol)->setText(QStringLiteral("GB"));
        run.Control<QPushButton>(CDlgExchangeRates::IdSave)->click();
        QCOMPARE(fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15), before);
        // The symbol is saved all the same.
        QCOMPARE(fixture.Known(QStringLiteral("GBP"))->symbol, QStringLiteral("GB"));
    }

    void uncheckingAnUnusedCurrencyAndUndo()
    {
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("GBP"));
        CDialogRun run(fixture);
        run.dialog.List()->SetCheck(run.Row(QStringLiteral("GBP")), false);
        // Retried while events are handled, since the removal may come after SetCheck has
        // returned.
        QTRY_VERIFY(!fixture.InProject(QStringLiteral("GBP")));
        // Only project currencies are listed here, so removing one also takes away its row.
        QCOMPARE(run.Row(QStringLiteral("GBP")), -1);
        QCOMPARE(int(run.dialog.UndoList().size()), 1);
        // Ctrl+Z in an edit undoes the dialog's action, not the typing.
        run.Control<QLineEdit>(CDlgExchangeRates::IdSymbol)->setFocus();
        QTest::keyClick(run.Control<QLineEdit>(CDlgExchangeRates::IdSymbol), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(fixture.InProject(QStringLiteral("GBP")));
        QVERIFY(run.Row(QStringLiteral("GBP")) >= 0);
        // Ctrl+Y goes the same way: it repeats the removal although the focus is in an edit field.
        QTest::keyClick(run.Control<QLineEdit>(CDlgExchangeRates::IdSymbol), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!fixture.InProject(QStringLiteral("GBP")));
    }

    void theBaseCurrencyStaysChecked()
    {
        CRatesFixture fixture;
        // The base currency is in use by an account here, yet the single message expected below is
        // the plain refusal, not the question about accounts that use it.
        fixture.AddAccount(QStringLiteral("Giro"), QStringLiteral("EUR"));
        CDialogRun run(fixture);
        run.dialog.List()->SetCheck(run.Row(QStringLiteral("EUR")), false);
        QTRY_COMPARE(fixture.env.messages.shown.size(), 1);
        QCOMPARE(fixture.env.messages.shown[0].text, QStringLiteral("This is the main plan currency."));
        QCOMPARE(fixture.env.messages.shown[0].caption, QStringLiteral("Corvane Tovrin"));
        QCOMPARE(fixture.env.messages.shown[0].icon, int(CMessageBox::IconExclamation));
        // The tick is put back, and since nothing happened there is no undo entry either.
        QCOMPARE(run.dialog.List()->GetCheck(run.Row(QStringLiteral("EUR"))), 1);
        QVERIFY(fixture.InProject(QStringLiteral("EUR")));
        QVERIFY(run.dialog.UndoList().empty());
    }

    // A currency two accounts use: the question names both; No keeps
    // everything, Yes moves the accounts to the base currency and removes
    // the currency, and one Undo brings both back.
    void uncheckingAUsedCurrency()
    {
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("USD"));
        // Both pointers are read again after the removal and after the undo, so the test relies on
        // those steps changing the accounts in place.
        CAccount* pFirst = fixture.AddAccount(QStringLiteral("Broker"), QStringLiteral("USD"));
        CAccount* pSecond = fixture.AddAccount(QStringLiteral("Card"), QStringLiteral("USD"));
        QCOMPARE(pFirst->GetCurrencyCodeText(), QStringLiteral("USD"));
        CDialogRun run(fixture);

        // The recorded message box replies with this value, so it must be set before the check
        // mark is cleared.
        fixture.env.messages.answer = IDNO;
        run.dialog.List()->SetCheck(run.Row(QStringLiteral("USD")), false);
        QTRY_COMPARE(fixture.env.messages.shown.size(), 1);
        // Copied, so that the parts of the question can be checked without going back to the list
        // of shown messages.
        const CShownMessage question = fixture.env.messages.shown[0];
        const QString name = fixture.Known(QStringLiteral("USD"))->name;
        QVERIFY2(question.text.startsWith(QStringLiteral("The \"") + name + QStringLiteral("\" currency is used")),
                 qPrintable(question.text));
        QVERIFY(question.text.endsWith(QStringLiteral("or to turn off \"") + name + QStringLiteral("\"?")));
        // The accounts are listed by name, one bullet line each, in the order they were added.
        QVERIFY2(question.text.contains(QStringLiteral("\r\n   \u2022 Broker\r\n   \u2022 Card\r\n")), qPrintable(question.text));
        QCOMPARE(question.icon, int(CMessageBox::IconQuestion));
        QCOMPARE(question.buttons, int(CMessageBox::ButtonsYesNo));
        // After No the tick is back, the account still holds dollars and nothing can be undone.
        QCOMPARE(run.dialog.List()->GetCheck(run.Row(QStringLiteral("USD"))), 1);
        QVERIFY(fixture.InProject(QStringLiteral("USD")));
        QCOMPARE(pFirst->GetCurrencyCodeText(), QStringLiteral("USD"));
        QVERIFY(run.dialog.UndoList().empty());

        fixture.env.messages.answer = IDYES;
        run.dialog.List()->SetCheck(run.Row(QStringLiteral("USD")), false);
        QTRY_VERIFY(!fixture.InProject(QStringLiteral("USD")));
        QCOMPARE(pFirst->GetCurrencyCodeText(), QStringLiteral("EUR"));
        QCOMPARE(pSecond->GetCurrencyCodeText(), QStringLiteral("EUR"));
        // Moving two accounts and removing the currency count as one action, so a single entry
        // must restore all three.
        QCOMPARE(int(run.dialog.UndoList().size()), 1);

        QVERIFY(run.dialog.OnUndo());
        QVERIFY(fixture.InProject(QStringLiteral("USD")));
        QCOMPARE(pFirst->GetCurrencyCodeText(), QStringLiteral("USD"));
        QCOMPARE(pSecond->GetCurrencyCodeText(), QStringLiteral("USD"));
    }

    // One currency's rate from the service: only a finite rate above 0 is
    // stored.
    void downloadOneRate_data()
    {
        // An answer is the rate, a bar, and text that is ignored: "0.9123|x" stores 0.9123.
        // Without the bar the answer is refused, even if its number is good. "nan" has a row of
        // its own because number parsers may accept it, and a test for "not above 0" written as a
        // plain comparison would let it pass.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("rate") << QByteArray("0.9123|x") << true;
        QTest::newRow("text") << QByteArray("abc|") << false;
        QTest::newRow("zero") << QByteArray("0|") << false;
        QTest::newRow("not a number") << QByteArray("nan|") << false;
        QTest::newRow("negative") << QByteArray("-1|") << false;
        QTest::newRow("no bar") << QByteArray("0.9123") << false;
    }
    void downloadOneRate()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, stored);
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("GBP"));
        const float before = fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15);
        CFakeService service;
        // Only the pound gets the answer under test; the base currency always gets a good one, so
        // the two results can be told apart.
        fixture.UseService(service, [answer](const QString& code) {
            return code == u"GBP" ? CFakeAnswer{200, answer, {}, 0} : CFakeAnswer{200, "0.8|", {}, 0};
        });
        CDialogRun run(fixture);
        run.Select(QStringLiteral("GBP"));
        run.Control<QPushButton>(CDlgExchangeRates::IdDownload)->click();
        // A download of one currency makes two requests, first for the base currency and then for
        // the selected one.
        QCOMPARE(service.RequestCount(), 2);
        QCOMPARE(CRatesFixture::CodeOf(service.Requests()[0], fixture), QStringLiteral("EUR"));
        QCOMPARE(CRatesFixture::CodeOf(service.Requests()[1], fixture), QStringLiteral("GBP"));
        QCOMPARE(service.Requests()[1].Header("user-agent"), QByteArray("tovrin-currency-2.0"));
        // The selected day is sent as year, month and day without separators: 15 November 2024
        // becomes 20241115.
        QVERIFY(service.Requests()[1].Target().endsWith("&p4=20241115"));
        // The base rate is stored even when the pound's answer is refused, because each answer is
        // judged by itself.
        QCOMPARE(fixture.Rate(QStringLiteral("EUR"), 2024, 11, 15), 0.8f);
        QCOMPARE(fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15), stored ? 0.9123f : before);
        // Without a service nothing is asked and nothing changes.
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QStringLiteral("ServiceUrl"));
        run.Control<QPushButton>(CDlgExchangeRates::IdDownload)->click();
        // The count is still 2 after the second click, which proves that no request reached the
        // service.
        QCOMPARE(service.RequestCount(), 2);
    }

    // One currency's rate while the service dribbles its answer a byte at
    // a time: the request runs from a worker behind "Please Wait…", whose
    // Cancel or the request's total limit ends it; nothing of it is stored
    // and the list goes on working.
    void downloadWaitsWithCancel_data()
    {
        // Each row leaves just one way out. With Cancel, the limit of 30 seconds lies well beyond
        // the eight seconds of answer; with the limit of 800 ms, nobody presses Cancel.
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("Cancel") << true << 30000;
        QTest::newRow("total limit") << false << 800;
    }
    void downloadWaitsWithCancel()
    {
        QFETCH(bool, cancel);
        QFETCH(int, limitMs);
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("GBP"));
        const float before = fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15);
        CFakeService service;
        // "0.5|" and padding, a byte every 50 ms: eight seconds of answer.
        fixture.UseService(service, [](const QString& code) {
            if (code != u"GBP")
                return CFakeAnswer{200, "0.8|", {}, 0};
            // A complete "0.5|" is there after the first four bytes, about 200 ms in. If a partial
            // answer were ever used, the pound's rate would become 0.5 and the check at the end
            // would notice.
            CFakeAnswer answer{200, "0.5|" + QByteArray(156, 'x'), {}, 0};
            answer.chunkSize = 1;
            answer.chunkDelayMs = 50;
            return answer;
        });
        CDialogRun run(fixture);
        run.dialog.SetRequestLimit(limitMs);
        run.Select(QStringLiteral("GBP"));
        const QString name = fixture.Known(QStringLiteral("GBP"))->name;
        QString shownText;
        WhenWaitShows(&run.dialog, [&](CDlgWait* pWait) {
            // The wait dialog may first show another currency. Answering false keeps the poll
            // going until the pound's name is on it.
            if (!pWait->Text()->text().endsWith(name))
                return false;
            shownText = pWait->Text()->text();
            // At one byte per 50 ms, 300 ms is enough for the rate and the bar to have been sent,
            // so Cancel falls in the middle of an answer that already looks usable.
            if (cancel)
                QTimer::singleShot(300, pWait->CancelButton(), &QPushButton::click);
            return true;
        });
        // Returns only after the request has ended; the poll and the Cancel click above run inside
        // this call.
        run.Control<QPushButton>(CDlgExchangeRates::IdDownload)->click();
        QCOMPARE(shownText, QStringLiteral("Downloading: ") + name);
        QCOMPARE(service.RequestCount(), 2);
        // The service notices the broken connection a little later than the dialog does, hence the
        // retry.
        QTRY_COMPARE(service.CutShortCount(), 1);
        // The base rate had arrived before the slow request began, and it is kept.
        QCOMPARE(fixture.Rate(QStringLiteral("EUR"), 2024, 11, 15), 0.8f);
        QCOMPARE(fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15), before);
        QVERIFY(run.dialog.isVisible());
        QVERIFY(run.Control<QPushButton>(CDlgExchangeRates::IdDownload)->isEnabled());
    }

    // "Update Selected" with one currency dribbling its answer: the total
    // limit ends that request and the worker goes on with the next one.
    void updateSelectedGoesOnAfterTheLimit()
    {
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("USD"));
        fixture.AddCurrency(QStringLiteral("GBP"));
        const float usdBefore = fixture.Rate(QStringLiteral("USD"), 2024, 11, 15);
        CFakeService service;
        // Only the dollar is slow: 160 bytes at 50 ms each would take eight seconds, ten times the
        // limit set below.
        fixture.UseService(service, [](const QString& code) {
            if (code != u"USD")
                return CFakeAnswer{200, code == u"EUR" ? "0.75|" : "1.25|", {}, 0};
            CFakeAnswer answer{200, "0.5|" + QByteArray(156, 'x'), {}, 0};
            answer.chunkSize = 1;
            answer.chunkDelayMs = 50;
            return answer;
        });
        CDialogRun run(fixture);
        run.dialog.SetRequestLimit(800);
        run.Control<QPushButton>(CDlgExchangeRates::IdUpdateSelected)->click();
        QVERIFY(!run.dialog.WaitDialog());
        // One request for the base rate, then one each for EUR, USD and GBP. The fourth shows that
        // the run did not stop at the request that timed out.
        QCOMPARE(service.RequestCount(), 4);
        QTRY_COMPARE(service.CutShortCount(), 1);
        QCOMPARE(fixture.Rate(QStringLiteral("EUR"), 2024, 11, 15), 0.75f);
        QCOMPARE(fixture.Rate(QStringLiteral("USD"), 2024, 11, 15), usdBefore);
        // The pound comes after the cut-off dollar and is still stored, while the dollar keeps its
        // old rate.
        QCOMPARE(fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15), 1.25f);
    }

    // "Update Selected" over EUR, USD and GBP with GBP unknown to the
    // service: two rates stored, the bar reaches 3, the wait dialog closes.
    void updateSelected()
    {
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("USD"));
        fixture.AddCurrency(QStringLiteral("GBP"));
        const float gbpBefore = fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15);
        CFakeService service;
        fixture.UseService(service, [](const QString& code) {
            if (code == u"GBP")
                return CFakeAnswer{404, "", {}, 0};
            return CFakeAnswer{200, code == u"EUR" ? "0.75|" : "1.5|", {}, 0};
        });
        CDialogRun run(fixture);
        // Starts below the bar's range, so a run without any progress signal would show as -1.
        int nHighest = -1;
        QString lastText;
        int nMaximum = -1;
        run.WhenWaitExists([&](CDlgWait* pWait) {
            nMaximum = pWait->Progress()->maximum();
            // The handler writes to locals by reference. That holds because the progress signals
            // come while the click below is still running.
            connect(pWait->Progress(), &QProgressBar::valueChanged, [&](int value) {
                nHighest = qMax(nHighest, value);
                lastText = run.dialog.WaitDialog()->Text()->text();
            });
        });
        run.Control<QPushButton>(CDlgExchangeRates::IdUpdateSelected)->click();
        QVERIFY(!run.dialog.WaitDialog());
        QCOMPARE(nMaximum, 3);
        // The bar also counts the currency that got a 404, so it reaches its maximum of 3 although
        // only two rates are stored.
        QCOMPARE(nHighest, 3);
        QVERIFY2(lastText.startsWith(QStringLiteral("Downloading: ")), qPrintable(lastText));
        // The base's own rate first, then each project currency.
        QCOMPARE(service.RequestCount(), 4);
        QCOMPARE(fixture.Rate(QStringLiteral("EUR"), 2024, 11, 15), 0.75f);
        QCOMPARE(fixture.Rate(QStringLiteral("USD"), 2024, 11, 15), 1.5f);
        QCOMPARE(fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15), gbpBefore);
        QVERIFY(run.dialog.IsChanged());
    }

    // Cancel while the second currency's answer is still coming: the first
    // rate stays, nothing after it is asked or stored, and the dialog waits
    // for its worker.
    void cancelStopsAfterTheFirst()
    {
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("USD"));
        fixture.AddCurrency(QStringLiteral("GBP"));
        const float usdBefore = fixture.Rate(QStringLiteral("USD"), 2024, 11, 15);
        const float gbpBefore = fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15);
        CFakeService service;
        // Atomic, because the service's handler need not run on the test's thread.
        std::atomic<int> nAsked{0};
        // The third request is answered only after 20 seconds, twice the time allowed below, so
        // the test cannot pass by simply waiting for it.
        fixture.UseService(service, [&nAsked](const QString&) {
            // The base rate and the first currency answer at once.
            return ++nAsked <= 2 ? CFakeAnswer{200, "0.75|", {}, 0} : CFakeAnswer{200, "1.5|", {}, 20000};
        });
        CDialogRun run(fixture);
        run.WhenWaitExists([&](CDlgWait* pWait) {
            connect(pWait->Progress(), &QProgressBar::valueChanged, pWait, [pWait](int value) {
                // A value of 1 means that the first currency is done. 200 ms later the request for
                // the second one is under way, and that is the one Cancel has to break off.
                if (value == 1)
                    QTimer::singleShot(200, pWait->CancelButton(), &QPushButton::click);
            });
        });
        QElapsedTimer timer;
        timer.start();
        run.Control<QPushButton>(CDlgExchangeRates::IdUpdateSelected)->click();
        // Coming back in under 10 seconds shows that Cancel ended the pending request and did not
        // sit out its 20 seconds.
        QVERIFY2(timer.elapsed() < 10000, QByteArray::number(timer.elapsed()));
        // Base rate, first currency and the cancelled second one; the last currency was never
        // asked for.
        QCOMPARE(service.RequestCount(), 3);
        QCOMPARE(fixture.Rate(QStringLiteral("EUR"), 2024, 11, 15), 0.75f);
        QCOMPARE(fixture.Rate(QStringLiteral("USD"), 2024, 11, 15), usdBefore);
        QCOMPARE(fixture.Rate(QStringLiteral("GBP"), 2024, 11, 15), gbpBefore);
    }

    // Many currencies: the window goes on handling its timers meanwhile.
    void updateSelectedKeepsTheWindowAlive()
    {
        CRatesFixture fixture;
        int nAdded = 0;
        // Loops over a copy, so that nothing AddCurrency does with the settings' list can disturb
        // the iteration.
        for (const CCurrencyItem& item : std::list<CCurrencyItem>(fixture.env.settings.currencyItems)) {
            if (nAdded >= 40)
                break;
            // Skips what the project already has, such as its base currency, so that 40 really are
            // added if the settings hold enough.
            if (!fixture.InProject(item.codeStr)) {
                fixture.AddCurrency(item.codeStr);
                ++nAdded;
            }
        }
        CFakeService service;
        fixture.UseService(service, [](const QString&) { return CFakeAnswer{200, "2|", {}, 20}; });
        CDialogRun run(fixture);
        int nTicks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&nTicks] { ++nTicks; });
        ticker.start(10);
        run.Control<QPushButton>(CDlgExchangeRates::IdUpdateSelected)->click();
        // The extra request is the one for the base rate, which goes ahead of the project's
        // currencies.
        QCOMPARE(service.RequestCount(), 1 + int(fixture.doc.m_pProject->m_currencies.size()));
        // 40 answers of 20 ms each: the window's timer ran all along.
        QVERIFY2(nTicks >= 20, QByteArray::number(nTicks));
    }

    void closingRemembersTheDayOfAChange_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("after a change") << true;
        QTest::newRow("without a change") << false;
    }
    void closingRemembersTheDayOfAChange()
    {
        QFETCH(bool, change);
        CRatesFixture fixture;
        // The registry store outlasts the fixture, so a day left by an earlier row would spoil the
        // "without a change" case.
        CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QStringLiteral("1044"));
        CDialogRun run(fixture);
        if (change) {
            run.Select(QStringLiteral("EUR"));
            // Save counts as a change even though no field was edited.
            run.Control<QPushButton>(CDlgExchangeRates::IdSave)->click();
            QVERIFY(run.dialog.IsChanged());
        }
        run.Control<QPushButton>(CDlgExchangeRates::IdClose)->click();
        // Close ends with IDCANCEL in both cases, so the result code does not tell whether
        // something changed; IsChanged() does.
        QCOMPARE(run.dialog.result(), int(IDCANCEL));
        // The stored day is the selected one, written as 20241115. A missing value reads as an
        // empty string, which is what the run without a change expects.
        QCOMPARE(CRegistryStore::Global().Read(CRegistryStore::ProductKey(), QStringLiteral("1044")).value_or(QString()),
                 change ? QStringLiteral("20241115") : QString());
    }

    // The reminder's run: the list in automatic mode downloads every rate
    // and ends with OK; the document then saves.
    void checkRateUpdateRunsAutomatically()
    {
        CRatesFixture fixture;
        fixture.AddCurrency(QStringLiteral("USD"));
        CFakeService service;
        fixture.UseService(service, [](const QString& code) {
            return CFakeAnswer{200, code == u"EUR" ? "0.7|" : "1|", {}, 0};
        });
        // Stands in for the application's dialog factory: it runs the real currency list and keeps
        // the mode asked for and the result, which the test could not see otherwise.
        class CFactory : public CDialogFactory
        {
        public:
            CChangedWithUndoResult RunExchangeRates(const CExchangeRatesRequest& request) override
            {
                bAutomatic = request.bAutomatic;
                result = RunCurrencyListDialog(request);
                return result;
            }
            bool bAutomatic = false;
            CChangedWithUndoResult result;
        } factory;
        CDialogFactory::Register(&factory);
        // Emptied so that the single path expected at the end can only come from the rate check.
        fixture.doc.savedPaths.clear();
        fixture.doc.CheckRateUpdate();
        // The factory is a local object, so its registered pointer is taken back as soon as the
        // check is over, before the test's verdicts can leave the function.
        CDialogFactory::Register(nullptr);
        QVERIFY(factory.bAutomatic);
        // Automatic mode closes the list by itself with OK; no test code presses a button here.
        QCOMPARE(factory.result.nModalResult, int(IDOK));
        QVERIFY(factory.result.bChanged);
        // The base rate, then EUR and USD.
        QCOMPARE(service.RequestCount(), 3);
        QCOMPARE(fixture.Rate(QStringLiteral("EUR"), 2024, 11, 15), 0.7f);
        // One save for the whole run, not one for each downloaded rate.
        QCOMPARE(fixture.doc.savedPaths.size(), 1);
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc
// output is included after it because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(tst_ExchangeRates)
#include "tst_ExchangeRates.moc"
