// Older project files of the four versions, written field by field in the
// archive's layout by the tests' writer (the program reads them only).

#include "SeedWriter.h"
#include "tests/document/OlderArchiveWriter.h"

namespace {

using namespace OlderFixture;

// Builds the same small project for each version; only the marker text and the earlier report
// count depend on minor.
Project Sample(int minor)
{
    Project p;
    p.marker = QStringLiteral("[ZQF-3.%1]").arg(minor);
    p.name = QStringLiteral("Plan");
    p.hint = QStringLiteral("hint");
    p.baseCode = QStringLiteral("EUR");
    p.currencies = {{"EUR", "Euro", "E", 48}, {"USD", "U.S. Dollar", "$", 144}};

    Category car;
    car.id = 2, car.name = "Car", car.type = 1, car.budgetMode = 1, car.budgets = {75.25};
    Category fuel;
    fuel.id = 3, fuel.name = "Fuel", fuel.type = 1;
    // The braces copy fuel, so it must be filled in before this line; salary and car are complete
    // before p.categories takes them for the same reason.
    car.subcategories = {fuel};
    Category salary;
    salary.id = 1, salary.name = "Salary", salary.type = 0;
    p.categories = {salary, car};

    Account cash;
    cash.id = 1, cash.name = "Cash", cash.type = 2, cash.currencyCode = "EUR", cash.opening = 10.0;
    Account bank;
    bank.id = 2, bank.name = "Bank", bank.type = 1, bank.currencyCode = "USD";
    p.accounts = {cash, bank};

    // This 12.5 in category 3 on account 1 is the spending that the overrun below repeats against
    // its limit of 10.
    Transaction fuelStop;
    fuelStop.id = 7, fuelStop.categoryId = 3, fuelStop.type = 1, fuelStop.name = "Fuel", fuelStop.amount = 12.5;
    fuelStop.accountId = 1, fuelStop.rate = 1.25f;
    Transaction move;
    move.id = 8, move.type = 2, move.name = "To the bank", move.amount = 100.0, move.accountId = 1;
    move.targetAccountId = 2;
    Month january;
    january.month = 1, january.dayCount = 31, january.year = 2009, january.name = "January";
    january.days = {{1, 4, "Note", {fuelStop, move}}};
    p.months = {january};

    Overrun overrun;
    overrun.name = "Fuel", overrun.accountId = 1, overrun.categoryId = 3, overrun.limit = 10.0, overrun.spent = 12.5;
    p.overruns = {overrun};
    Report report;
    report.id = 1, report.name = "Report", report.allAccounts = false, report.accountIds = {1};
    p.reports = {report};
    // The count is 1 in the 3.1 sample and 0 in the samples for 3.0, 3.2 and 3.3.
    p.earlierReportCount = minor == 1 ? 1 : 0;
    // The length is given by hand: 2 letters, 2 control bytes, a blank and 5 letters make 10. The
    // length field is taken from the array afterwards, so changed bytes keep the two in step.
    p.rateStore = QByteArray("PK\x03\x04 rates", 10);
    p.rateStoreLength = quint64(p.rateStore.size());
    return p;
}

} // namespace

CT_FUZZ_SEEDS(OlderProject)
{
    // Gives version-3.0 to version-3.3, with markers [ZQF-3.0] to [ZQF-3.3].
    for (int minor = 0; minor <= 3; ++minor)
        out.Add(QStringLiteral("version-3.%1").arg(minor), Write(Sample(minor)));
    // The marker and the texts have separate switches, and both are set here, so this 3.3 sample
    // differs from version-3.3 in its text form alone.
    Project narrow = Sample(3);
    narrow.narrowMarker = true;
    narrow.textForm = TextForm::Narrow;
    out.Add(QStringLiteral("narrow-texts"), Write(narrow));
    Project protectedProject = Sample(2);
    protectedProject.passwordFlag = 1;
    protectedProject.passwordText = QStringLiteral("0123456789abcdef0123456789abcdef");
    out.Add(QStringLiteral("password"), Write(protectedProject));
}
