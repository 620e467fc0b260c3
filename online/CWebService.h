#pragma once

#include <QString>

#include <optional>

class CTime;
class CUtilFuncs;

// Everything that goes over the wire to the maker's web service: the agents
// that tell the service the kind of request, the addresses, the form bodies
// and the reading of the answers. Bodies and queries go out exactly as built
// here: "q" first, then the positional keys, with no further escaping.
//
// The service's base address is the remembered value "ServiceUrl" (for
// example "https://service.example.com"); the script is base +
// "/service.php" and the update archives lie under base + "/updates/".
// Without a usable value no request is made at all.
class CWebService
{
public:
    static constexpr const char* kAgentPing = "tovrin-ping-2.0";
    static constexpr const char* kAgentUpdate = "tovrin-update-2.0";
    static constexpr const char* kAgentCurrency = "tovrin-currency-2.0";
    static constexpr const char* kAgentConnection = "tovrin-connection-2.0";
    static constexpr const char* kAgentSupport = "tovrin-support-2.0";
    static constexpr const char* kAgentInstaller = "Corvane Software Updates";
    // The remembered value that holds the base address.
    static constexpr const char* kServiceUrlValue = "ServiceUrl";
    // The fixed product name of the support request's "p2".
    static constexpr const char* kProductName = "Corvane Tovrin";

    // The base address from the remembered value, without a trailing "/";
    // empty when the value is empty or no allowed address (https, or http on
    // this machine) without query, fragment or user name.
    static QString BaseUrl(CUtilFuncs& toolbox);
    static QString NormalizeBaseUrl(const QString& text);
    static QString ServiceUrl(const QString& base);

    // Start-up request (POST): "q=0&p2=" + version + "&p3=" + Base64 of the
    // processor name without the blanks around it.
    static QString StartupForm(CUtilFuncs& toolbox, const QString& version);
    // The update archive that the start-up answer names.
    static QString ArchiveUrl(const QString& base, const QString& version);
    // Update check and connection test (GET): the service URL + "?q=0".
    static QString UpdateCheckUrl(const QString& base);
    static QString ConnectionTestUrl(const QString& base);
    // Exchange rate (GET): "?q=0&p2=&p3=" + MD5 hex of the code + "&p4=" +
    // the day as yyyymmdd.
    static QString RateUrl(CUtilFuncs& toolbox, const QString& base, const QString& code, const CTime& day);

    // A version text as the service may name one: four numbers joined by
    // points. Anything else is never used: it would reach addresses and file
    // names.
    static bool IsVersionText(const QString& text);
    // The version a start-up answer names for the update archive: a version
    // text other than ownVersion; nothing for any other answer.
    static std::optional<QString> StartupUpdateVersion(const QString& answer, const QString& ownVersion);
    // The rate of a rate answer ("0.9123|..."): the leading number, as a
    // 32-bit float; nothing without "|" or when the number is not a finite
    // value above 0 (a zero rate would divide by zero in every conversion).
    static std::optional<float> ParseRate(const QString& answer);
    // Exactly "Ok".
    static bool IsConnected(const QString& answer);

    // The update check's answer "vers:V size:S link:L", with or without ";"
    // between the fields.
    struct CUpdateOffer
    {
        QString version;
        QString size;
        QString link;
    };
    static CUpdateOffer ParseUpdateCheck(const QString& answer);
    // True when the offer names another version than ownVersion; a version
    // of five characters or fewer, or one that is no version text, offers
    // nothing.
    static bool OffersUpdate(const CUpdateOffer& offer, const QString& ownVersion);

    // Support request (POST): each value is E(text), the escaped UTF-8 of the
    // Base64 of the escaped UTF-8 of the text.
    struct CSupportFields
    {
        QString subject;
        QString email;
        QString systemInformation;
        // Text 177 of the language in use, " - " and the version.
        QString productAndVersion;
        QString name;
        QString message;
        QString categoryReport;
    };
    static QString SupportValue(CUtilFuncs& toolbox, const QString& text);
    static QString SupportForm(CUtilFuncs& toolbox, const CSupportFields& fields);
};
