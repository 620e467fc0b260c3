// The QIF and CSV files the program's own export writes of the small fuzz
// project: everything, and one account's transactions alone.

#include "../FuzzProject.h"
#include "SeedWriter.h"
#include "exchange/CCsvWriter.h"
#include "exchange/CExportSelection.h"
#include "exchange/CQifWriter.h"

namespace {

CExportOptions Options(CFuzzProject& fuzz, const QString& accountChoice)
{
    // Amounts are written in the settings' number format.
    fuzz.util.m_pSettings = &fuzz.settings;
    CExportOptions options;
    options.pProject = &fuzz.project;
    options.pAccounts = &fuzz.accounts;
    options.pCategories = &fuzz.categories;
    options.pMonths = &fuzz.months;
    options.pUtilFuncs = &fuzz.util;
    options.pLanguage = &g_language;
    options.strAccountChoice = accountChoice;
    return options;
}

} // namespace

CT_FUZZ_SEEDS(Qif)
{
    CFuzzProject fuzz;
    out.Add(QStringLiteral("export-all"),
            CQifWriter(Options(fuzz, CExportOptions::AllAccountsChoice(g_language))).Write());
    out.Add(QStringLiteral("export-cash"), CQifWriter(Options(fuzz, QStringLiteral("Cash"))).Write());
}

CT_FUZZ_SEEDS(Csv)
{
    CFuzzProject fuzz;
    out.Add(QStringLiteral("export-all"),
            CCsvWriter(Options(fuzz, CExportOptions::AllAccountsChoice(g_language))).Write());
    out.Add(QStringLiteral("export-cash"), CCsvWriter(Options(fuzz, QStringLiteral("Cash"))).Write());
}
