#pragma once

#include "core/CSimpleTime.h"
#include "model/CManager.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

class CAccount;
class CCategory;
class CDay;
struct CImportReport;
struct CImportTarget;

// One record of a transfer, of a statement of its sending account (the
// source side) or of its receiving one (the target side).
struct CTransferLeg
{
    CAccount* pSource = nullptr;
    CAccount* pTarget = nullptr;
    CDay* pDay = nullptr;
    // In the currency of the record's own account: the source's for the
    // source side, the target's for the target side.
    double dAmount = 0.0;
    int nSide = CManager::SourceSide;
    CSimpleTime time{12, 0, 0};
    QString strTitle;
    QString strDescription;
    bool bApproved = false;
    // A transfer with a category keeps it.
    CCategory* pCategory = nullptr;
    // The record as the file wrote it, for the closing message.
    QString strQuote;
};

// Pairs the transfer records of an import, of any reader, with each other
// and with the transfers earlier imports brought in from one side, and
// makes the project's transfers what the pairs say.
//
// A bank books a transfer a few days after the other bank, and a standing
// order gives the same amount every week: a record on its own cannot tell
// which of the other account's records is its other leg. So the records of
// one account pair with the other account's as a whole, for each pair of
// accounts and direction, within the window of days: the most pairs, then
// the least total distance in days, each account's records in their order
// (the first of one account's pairs with the first of the other's). A pair
// an earlier import made is taken apart again when this import's records
// give more pairs or closer ones: the transfers the project holds for them
// are then changed, deleted or added, every change recorded for Undo.
class CTransferMatcher
{
public:
    // Two banks book one transfer at most this many days apart.
    static constexpr int kWindowDays = 4;

    CTransferMatcher(CImportTarget& target, CImportReport& report);
    ~CTransferMatcher();

    // A record of the file.
    void Add(CTransferLeg leg);
    // The file holds the account's records (a block or a statement of it).
    void NoteStatement(const CAccount* pAccount);
    // The import made the account without knowing its currency: its
    // amounts may be in another one, and a transfer's legs need not agree.
    void NoteUnsure(const CAccount* pAccount);
    // Takes out of the file's records those that equal a leg the project
    // already holds on the same side (a statement overlapping the last);
    // how many.
    int SetAsideRepeated();
    // Gives the records set aside back to the matching.
    void TakeBackRepeated();
    // Pairs and writes; at the end of the file.
    void Finish();

private:
    struct CLeg;
    struct CKnown;
    struct CGroup;
    using CLegs = std::vector<CLeg>;

    bool IsUnsure(const CAccount* pAccount) const;
    bool OneCurrency(const CLeg& leg) const;
    void LoadKnown();
    // The day of a packed date (a side's record), else the fallback.
    CDay* DayOf(int packed, CDay* pFallback) const;
    // Whether the two may be one transfer, and what pairing them costs.
    bool Compatible(const CLeg& a, const CLeg& b) const;
    double AmountGap(const CLeg& a, const CLeg& b) const;
    // The pairs of one stretch of legs of one direction.
    void MatchStretch(std::vector<CLeg*>& legs, std::vector<CGroup>& groups) const;
    void Realise(std::vector<CGroup>& groups);
    void CountUnpaired(const std::vector<CGroup>& groups);
    // The difference a pair between currencies leaves: one more record of
    // the account whose record came second.
    void KeepFileAmount(CAccount* pSource, CAccount* pTarget, const CDay* pTransferDay,
                        double transferAmount, bool sourceSide, const CLeg& record);

    CImportTarget& m_target;
    CImportReport& m_report;
    CLegs m_file;
    CLegs m_repeated;
    QSet<const CAccount*> m_statements;
    QSet<const CAccount*> m_unsure;
    QHash<int, CManager::CTransferSide> m_sides;
    bool m_bKnownLoaded = false;
    std::vector<CKnown> m_known;
};
