// Benchmarks of the search dialog on a large project: a search by a name
// fragment over the whole project (the criteria alone, and the dialog's
// search with its result list), and a group edit of 1,000 found
// transactions (name, amount, notes and approval in one batch and one undo
// record, the dialog's search again, and the document's recompute of the
// balances). The aims are under 50 ms for the search and under 500 ms for
// the group edit.
//
// Each action prints the minimum and median of five runs.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working); without it the generator's project of 10 years and
// 100,000 transactions is used, each of them also a row of the database.
#include "bench/BenchFigures.h"
#include "bench/CLargeProject.h"
#include "controls/CCvListCtrl.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "dialogs/transactions/CDialogSearch.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "platform/CMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kEdited = 1000;
// "Transaction 12", "Transaction 120" to "129", ... "Transaction 12999":
// 1,111 names in the full project.
const QString kFragment = QStringLiteral("action 12");

class CSilentMessageBox : public CMessageBox
{
public:
    int Show(const QString& text, const QString&, int, int buttons) override
    {
        qWarning("message: %s", qPrintable(text));
        return UnattendedAnswer(buttons);
    }
};

} // namespace

class bench_Search : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLargeProject> m_pBook;
    CManager m_manager;
    CSettings m_settings;
    CProjectCalculator m_calculator;
    CSilentMessageBox m_messages;

    QByteArray SizeName() const { return QByteArray::number(m_pBook->m_nTransactions / 1000) + "k"; }

    std::unique_ptr<CDialogSearch> Open()
    {
        CLargeProject& b = *m_pBook;
        CSearchRequest request;
        request.pCalculator = &m_calculator;
        request.pAccounts = &b.m_accounts;
        request.pCategories = &b.m_categories;
        request.pMonths = &b.m_months;
        request.pProject = b.m_pProject.get();
        request.pSettings = &m_settings;
        request.pManager = &m_manager;
        auto pDlg = std::make_unique<CDialogSearch>(&g_language, &g_utilFuncs);
        pDlg->SetRequest(request);
        pDlg->OnInitDialog();
        pDlg->show();
        pDlg->Control<QCheckBox>(CDialogSearch::IdNameSwitch)->click();
        pDlg->Control<QComboBox>(CDialogSearch::IdName)->setEditText(kFragment);
        return pDlg;
    }

private slots:
    void initTestCase()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        CLargeProject& b = *m_pBook;
        CMessageBox::Register(&m_messages);
        g_utilFuncs.m_pSettings = &m_settings;
        m_manager.SetUtilFuncs(&g_utilFuncs);
        m_manager.SetCalculator(&m_calculator);
        b.WriteDatabase(m_manager, QDir(b.m_folder.path()).filePath(QStringLiteral("bench.db")));
        m_calculator.Attach(&b.m_months, &b.m_accounts, &b.m_categories, b.m_pProject.get(), &b.m_filter);
        m_calculator.CreateAccountDayBalances(*b.m_pProject, b.m_accounts);
        m_calculator.FillDayBalances();
        m_calculator.Recalculate(false);
        qInfo("project: %d transactions", b.m_nTransactions);
    }
    void cleanupTestCase()
    {
        CMessageBox::Register(nullptr);
        g_utilFuncs.m_pSettings = nullptr;
    }

    void searchByNameFragment()
    {
        auto pDlg = Open();
        const CSearchCriteria criteria = pDlg->ReadCriteria();
        // The floor on this machine: reading the first letter of every name.
        qsizetype letters = 0;
        BenchFigures::Figures("reading every name", SizeName(), [&] {
            letters = 0;
            for (const CMonth& month : m_pBook->m_months)
                for (const CDay& day : month.m_days)
                    for (const CTransaction& t : day.m_transactions)
                        letters += t.m_strName.isEmpty() ? 0 : t.m_strName.front().unicode() & 1;
        });
        QVERIFY(letters >= 0);
        size_t found = 0;
        BenchFigures::Figures("criteria over the project", SizeName(),
                              [&] { found = TransactionSearch::Find(m_pBook->m_months, criteria).size(); });
        QVERIFY(found > 0);
        // The name box is filled when the dialog opens; the first search
        // finds it current.
        pDlg->RunSearch();
        BenchFigures::Figures("dialog search with its list", SizeName(), [&] {
            pDlg->RunSearch();
            pDlg->Results()->viewport()->repaint();
        });
        QCOMPARE(size_t(pDlg->Results()->GetItemCount()), found);
        qInfo("found: %d", int(found));

        // A fragment that names a few transactions, as a person types one.
        pDlg->Control<QComboBox>(CDialogSearch::IdName)->setEditText(QStringLiteral("action 1234"));
        BenchFigures::Figures("dialog search, few found", SizeName(), [&] {
            pDlg->RunSearch();
            pDlg->Results()->viewport()->repaint();
        });
        qInfo("found: %d", pDlg->Results()->GetItemCount());
    }

    void groupEditOfAThousand()
    {
        auto pDlg = Open();
        pDlg->RunSearch();
        int run = 0;
        CFoundItems items;
        const auto prepare = [&] {
            items = pDlg->Found();
            if (items.size() > size_t(kEdited))
                items.resize(size_t(kEdited));
        };
        const auto edit = [&] {
            CGroupEditValues values;
            values.strName = QStringLiteral("Transaction 12 edited %1").arg(run);
            values.strAmount = QString::number(10 + run);
            values.strNotes = QStringLiteral("group edit %1").arg(run);
            values.nApproved = run % 2;
            ++run;
            pDlg->ApplyGroupEdit(values, items);
            m_calculator.Recalculate(false);
        };
        BenchFigures::Figures("group edit with recompute", SizeName(), edit, prepare);
        QCOMPARE(pDlg->Undo().UndoList().size(), size_t(BenchFigures::kRuns));
        // Its parts: the recompute alone, which the document runs after
        // every change of the dialog.
        BenchFigures::Figures("recompute alone", SizeName(), [&] { m_calculator.Recalculate(false); });
        qInfo("edited: %d", int(items.size()));
        QVERIFY(m_pBook->m_nTransactions < 100000 || items.size() == size_t(kEdited));
    }
};

QTEST_MAIN(bench_Search)
#include "bench_Search.moc"
