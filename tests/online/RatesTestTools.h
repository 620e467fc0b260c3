/*
 * Gives the currency-list tests one object that holds the settings environment, an open working
 * document and shortcuts to its currencies, accounts and rates. A test adds currencies or
 * accounts, may point downloads at a fake service through a registry value, and then passes
 * Request() to the dialog. That request carries plain pointers into the fixture, so the fixture
 * must outlive whatever uses it.
 */
#pragma once

// A new project in a document of its own (base EUR, 15 November 2024), the
// lists the currency list is given, and a rate service of the test's own
// that answers by currency code.

#include "FakeService.h"

#include "tests/document/DocumentTestTools.h"

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CRateManager.h"
#include "online/CWebService.h"

#include <QCryptographicHash>

namespace RatesTest {

using namespace DocumentTest;

class CRatesFixture
{
public:
    CRatesFixture() : doc(env.settings)
    {
        doc.CreateWorkingDatabase();
        doc.RebuildAccountFilter();
    }
    // The address lives in the process-wide registry store, so it is taken out here; otherwise a
    // later test would find the address of a service that has ended.
    ~CRatesFixture() { CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QStringLiteral("ServiceUrl")); }

    CExchangeRatesRequest Request()
    {
        CExchangeRatesRequest request;
        request.pProject = doc.m_pProject.get();
        request.pSettings = &env.settings;
        request.pRateManager = &doc.m_rateManager;
        request.pAccounts = &doc.m_accounts;
        request.pCalculator = &doc.m_calculator;
        request.pManager = &doc.m_manager;
        request.pMonths = doc.m_pMonths.get();
        return request;
    }
    CCurrencyItem* Known(const QString& code)
    {
        return doc.m_manager.FindCurrencyByCodeStr(code, env.settings.currencyItems);
    }
    bool InProject(const QString& code)
    {
        return doc.m_manager.FindCurrencyByCodeStr(code, doc.m_pProject->m_currencies) != nullptr;
    }
    void AddCurrency(const QString& code)
    {
        // The undo texts go into a local record and are dropped, so this setup step adds nothing
        // to the dialog's undo list.
        CUndoRecord record;
        doc.m_manager.AddProjectCurrency(code, env.settings.currencyItems, *doc.m_pProject, record.m_strUndo,
                                         record.m_strRedo);
    }
    CAccount* AddAccount(const QString& name, const QString& code)
    {
        CUndoRecord record;
        doc.m_manager.AddAccount(name, QString(), CAccount::Bank, code, QString(), QString(), doc.m_accounts,
                                 doc.m_pProject->m_currencies, *doc.m_pProject, record.m_strUndo, record.m_strRedo,
                                 true);
        return &doc.m_accounts.back();
    }
    float Rate(const QString& code, int year, int month, int day)
    {
        // The code must be one of the settings' currencies, because the result of Known() is used
        // without a null test.
        return doc.m_rateManager.GetRate(year, month, day, Known(code)->code);
    }
    // The service at "ServiceUrl"; answer(code) for each rate request.
    void UseService(CFakeService& service, std::function<CFakeAnswer(const QString& code)> answer)
    {
        // Requests name a currency by the MD5 of its code in hex, so a table from hash to code is
        // built once for the handler.
        QMap<QByteArray, QString> codes;
        for (const CCurrencyItem& item : env.settings.currencyItems)
            codes.insert(QCryptographicHash::hash(item.codeStr.toUtf8(), QCryptographicHash::Md5).toHex(),
                         item.codeStr);
        // Both captures are copies, since the handler runs after this method has returned.
        service.SetHandler([codes, answer](const CCapturedRequest& request) {
            const QByteArray target = request.Target();
            // Skips the 4 characters of "&p3=" and takes the 32 hex digits of the hash; an unknown
            // hash gives an empty code.
            const qsizetype at = target.indexOf("&p3=");
            return answer(codes.value(target.mid(at + 4, 32)));
        });
        // A failing QVERIFY leaves only this method, and the calling test goes on.
        QVERIFY(CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("ServiceUrl"),
                                               service.BaseUrl()));
    }
    static QString CodeOf(const CCapturedRequest& request, CRatesFixture& fixture)
    {
        const QByteArray hash = request.Target().mid(request.Target().indexOf("&p3=") + 4, 32);
        for (const CCurrencyItem& item : fixture.env.settings.currencyItems)
            if (QCryptographicHash::hash(item.codeStr.toUtf8(), QCryptographicHash::Md5).toHex() == hash)
                return item.codeStr;
        return QString();
    }

    // Must stay before doc, which is constructed from env.settings and destroyed first.
    CEnvironment env;
    CTestDoc doc;
};

} // namespace RatesTest
