#include "exchange/CTransferMatcher.h"

#include "core/Bounds.h"
#include "exchange/CImportReport.h"
#include "exchange/CImportTarget.h"
#include "model/CDay.h"
#include "model/CManager.h"
#include "model/CProject.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace {

qint64 JulianDay(const CDay* pDay)
{
    const CSimpleDate& d = pDay->GetDate();
    return QDate(d.GetYear(), d.GetMonth(), d.GetDay()).toJulianDay();
}

qint64 Cents(double amount)
{
    return std::llround(std::fabs(amount) * 100.0);
}

// What a set of pairs of one stretch is worth: the most pairs, then the
// fewest of unequal amounts (accounts the import made without knowing
// their currency are most likely of one), then the least total distance in
// days, then the fewest pairs an earlier import did not make (an import of
// nothing new changes nothing), then the amounts nearest each other
// between currencies.
struct CScore
{
    int nPairs = 0;
    int nUnequal = 0;
    int nDistance = 0;
    int nChanges = 0;
    double dGap = 0.0;

    bool BetterThan(const CScore& other) const
    {
        if (nPairs != other.nPairs)
            return nPairs > other.nPairs;
        if (nUnequal != other.nUnequal)
            return nUnequal < other.nUnequal;
        if (nDistance != other.nDistance)
            return nDistance < other.nDistance;
        if (nChanges != other.nChanges)
            return nChanges < other.nChanges;
        return dGap < other.dGap - 1e-9;
    }
};

// The legs one stretch may hold: a pairing of two accounts' records walks
// every record of one against every record of the other. A longer run of
// transfers a few days apart each is cut where its day changes; a pair
// across the cut is then not looked for.
constexpr size_t kMostLegsInAStretch = 2400;
// The cells of the table of one stretch's pairs, one byte each.
constexpr size_t kMostCells = size_t(1) << 22;

} // namespace

// A transfer of the project that an import brought in, with its side.
struct CTransferMatcher::CKnown
{
    int nId = 0;
    CTransaction* pTransaction = nullptr;
    CDay* pDay = nullptr;
    CManager::CTransferSide side;
    // Claimed by a group as the transfer that stays for it.
    bool bCarrier = false;
    // One of its legs is in a stretch this import matched.
    bool bInvolved = false;
};

struct CTransferMatcher::CLeg
{
    CTransferLeg record;
    // The project's transfer it is a side of (index into m_known), or -1
    // for a record of the file.
    int nKnown = -1;
    int nOrder = 0;
    qint64 nDay = 0;
    bool IsFile() const { return nKnown < 0; }
};

struct CTransferMatcher::CGroup
{
    CLeg* pSource = nullptr;
    CLeg* pTarget = nullptr;
};

CTransferMatcher::CTransferMatcher(CImportTarget& target, CImportReport& report) : m_target(target), m_report(report)
{
}

CTransferMatcher::~CTransferMatcher() = default;

void CTransferMatcher::Add(CTransferLeg leg)
{
    CLeg added;
    added.record = std::move(leg);
    added.nOrder = int(m_file.size() + m_repeated.size());
    added.nDay = JulianDay(added.record.pDay);
    m_file.push_back(std::move(added));
}

void CTransferMatcher::NoteStatement(const CAccount* pAccount)
{
    if (pAccount)
        m_statements.insert(pAccount);
}

void CTransferMatcher::NoteUnsure(const CAccount* pAccount)
{
    m_unsure.insert(pAccount);
}

bool CTransferMatcher::IsUnsure(const CAccount* pAccount) const
{
    return m_unsure.contains(pAccount);
}

// Between accounts of one currency a transfer's two records give the same
// amount; between two, or for an account whose currency the file does not
// say, they need not.
bool CTransferMatcher::OneCurrency(const CLeg& leg) const
{
    return leg.record.pSource->GetCurrencyCode() == leg.record.pTarget->GetCurrencyCode() &&
           !IsUnsure(leg.record.pSource) && !IsUnsure(leg.record.pTarget);
}

// Only transfers an import brought in from one side, or from both with
// both records' days kept, are legs, on the days of their records
// (wherever the transfer itself lies): a transfer made by hand or imported
// by a version that kept no sides is nobody's leg, and the next statement
// would else lose a transfer. A pair between currencies stays as it was
// made: its difference record belongs to it.
void CTransferMatcher::LoadKnown()
{
    if (m_bKnownLoaded)
        return;
    m_bKnownLoaded = true;
    if (!m_target.bTransactions)
        return;
    m_sides = m_target.pManager->LoadTransferSides();
    if (m_sides.isEmpty())
        return;
    for (CMonth& month : *m_target.pMonths)
        for (CDay& day : month.m_days)
            for (CTransaction& t : day.m_transactions) {
                if (!t.IsTransfer() || !t.m_pAccount || !t.m_pTargetAccount || t.m_pAccount == t.m_pTargetAccount)
                    continue;
                const auto found = m_sides.constFind(t.m_nId);
                if (found == m_sides.cend())
                    continue;
                CKnown known;
                known.nId = t.m_nId;
                known.pTransaction = &t;
                known.pDay = &day;
                known.side = *found;
                m_known.push_back(known);
            }
}

int CTransferMatcher::SetAsideRepeated()
{
    LoadKnown();
    // The legs the project holds, by pair, side, day and amount: a record
    // of the file that equals one is the same record again. Each known leg
    // stands for one record, so two equal transfers of a day in the file
    // and one in the project leave one of them new.
    QHash<QString, int> held;
    const auto key = [](const CAccount* pSource, const CAccount* pTarget, int side, qint64 day, qint64 cents) {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(quintptr(pSource))
            .arg(quintptr(pTarget))
            .arg(side)
            .arg(day)
            .arg(cents);
    };
    for (const CKnown& known : m_known) {
        const CTransaction& t = *known.pTransaction;
        const bool oneCurrency = t.m_pAccount->GetCurrencyCode() == t.m_pTargetAccount->GetCurrencyCode();
        const auto dayOf = [&](int packed) { return JulianDay(DayOf(packed, known.pDay)); };
        const int side = known.side.nSide;
        if (side == CManager::SourceSide || side == CManager::BothSides)
            ++held[key(t.m_pAccount, t.m_pTargetAccount, CManager::SourceSide, dayOf(known.side.nSourceDay),
                       Cents(t.GetAmount()))];
        // A record of the receiving side gave the amount in its currency;
        // only one of the same currency is compared by its cents.
        if ((side == CManager::TargetSide || side == CManager::BothSides) && oneCurrency)
            ++held[key(t.m_pAccount, t.m_pTargetAccount, CManager::TargetSide,
                       dayOf(known.side.nTargetDay),
                       Cents(t.GetAmount()))];
    }
    if (held.isEmpty())
        return 0;
    CLegs kept;
    for (CLeg& leg : m_file) {
        const CTransferLeg& r = leg.record;
        const auto found = held.find(key(r.pSource, r.pTarget, r.nSide, leg.nDay, Cents(r.dAmount)));
        if (found != held.end() && found.value() > 0) {
            --found.value();
            m_repeated.push_back(std::move(leg));
        } else {
            kept.push_back(std::move(leg));
        }
    }
    m_file = std::move(kept);
    return int(m_repeated.size());
}

CDay* CTransferMatcher::DayOf(int packed, CDay* pFallback) const
{
    if (packed <= 0)
        return pFallback;
    CSimpleDate date(0, 0, 0);
    date.SetPacked(packed);
    CDay* pDay = m_target.pManager->FindDay(date, *m_target.pMonths);
    return pDay ? pDay : pFallback;
}

void CTransferMatcher::TakeBackRepeated()
{
    for (CLeg& leg : m_repeated)
        m_file.push_back(std::move(leg));
    m_repeated.clear();
    std::sort(m_file.begin(), m_file.end(), [](const CLeg& a, const CLeg& b) { return a.nOrder < b.nOrder; });
}

// By their ratio, so that a leg of a currency worth a hundredth is as
// near; the source's amount is converted at the project's rate of its day.
double CTransferMatcher::AmountGap(const CLeg& a, const CLeg& b) const
{
    const CSimpleDate& day = a.record.pDay->GetDate();
    const double given =
        m_target.pProject->Convert(a.record.dAmount, a.record.pSource->GetCurrencyCode(),
                                   a.record.pTarget->GetCurrencyCode(), day.GetYear(), day.GetMonth(), day.GetDay());
    constexpr double kCent = 0.005;
    return std::fabs(std::log(std::max(std::fabs(given), kCent) / std::max(std::fabs(b.record.dAmount), kCent)));
}

bool CTransferMatcher::Compatible(const CLeg& a, const CLeg& b) const
{
    if (std::llabs(a.nDay - b.nDay) > kWindowDays)
        return false;
    if (!a.IsFile() && !b.IsFile()) {
        if (a.nKnown == b.nKnown)
            return true;
        // Two transfers of the project become one only where their amounts
        // say they are one; between currencies each keeps its difference.
        if (!OneCurrency(a))
            return false;
    }
    if (OneCurrency(a))
        return Cents(a.record.dAmount) == Cents(b.record.dAmount);
    return true;
}

void CTransferMatcher::MatchStretch(std::vector<CLeg*>& legs, std::vector<CGroup>& groups) const
{
    std::vector<CLeg*> sources;
    std::vector<CLeg*> targets;
    for (CLeg* pLeg : legs)
        (pLeg->record.nSide == CManager::SourceSide ? sources : targets).push_back(pLeg);
    const size_t n = sources.size();
    const size_t m = targets.size();
    // A stretch is cut only where its day changes: thousands of legs of one
    // day (a file made to be large) would ask for a table of every leg of
    // one side against every leg of the other. Such legs are paired in
    // their order, each with the first the other side has that it may pair
    // with, which is what the table gives legs of one day and amount.
    if ((n + 1) * (m + 1) > kMostCells) {
        size_t i = 0;
        size_t j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && Compatible(*sources[i], *targets[j]))
                groups.push_back({sources[i++], targets[j++]});
            else if (j == m || (i < n && sources[i]->nDay <= targets[j]->nDay))
                groups.push_back({sources[i++], nullptr});
            else
                groups.push_back({nullptr, targets[j++]});
        }
        return;
    }
    // Each account's records in their order: a pairing never crosses.
    // choice: 0 the source record stays alone, 1 the target record, 2 a pair.
    std::vector<std::uint8_t> choice((n + 1) * (m + 1), 0);
    std::vector<CScore> previous(m + 1);
    std::vector<CScore> current(m + 1);
    for (size_t j = 1; j <= m; ++j)
        choice[j] = 1;
    for (size_t i = 1; i <= n; ++i) {
        current[0] = previous[0];
        choice[i * (m + 1)] = 0;
        for (size_t j = 1; j <= m; ++j) {
            CScore best = previous[j];
            std::uint8_t how = 0;
            if (current[j - 1].BetterThan(best)) {
                best = current[j - 1];
                how = 1;
            }
            const CLeg& a = *sources[i - 1];
            const CLeg& b = *targets[j - 1];
            if (Compatible(a, b)) {
                CScore paired = previous[j - 1];
                ++paired.nPairs;
                paired.nDistance += int(std::llabs(a.nDay - b.nDay));
                paired.nChanges += (!a.IsFile() && a.nKnown == b.nKnown) ? 0 : 1;
                if (!OneCurrency(a)) {
                    paired.dGap += AmountGap(a, b);
                    paired.nUnequal += Cents(a.record.dAmount) == Cents(b.record.dAmount) ? 0 : 1;
                }
                if (!best.BetterThan(paired)) {
                    best = paired;
                    how = 2;
                }
            }
            current[j] = best;
            choice[i * (m + 1) + j] = how;
        }
        std::swap(previous, current);
    }
    size_t i = n;
    size_t j = m;
    std::vector<CGroup> found;
    while (i > 0 || j > 0) {
        const std::uint8_t how = i == 0 ? 1 : (j == 0 ? 0 : choice[i * (m + 1) + j]);
        if (how == 2) {
            found.push_back({sources[i - 1], targets[j - 1]});
            --i;
            --j;
        } else if (how == 1) {
            found.push_back({nullptr, targets[j - 1]});
            --j;
        } else {
            found.push_back({sources[i - 1], nullptr});
            --i;
        }
    }
    groups.insert(groups.end(), found.rbegin(), found.rend());
}

void CTransferMatcher::Finish()
{
    LoadKnown();
    if (m_file.empty())
        return;
    // The file's legs by their pair of accounts, in each direction, and
    // between accounts of one currency by their amount, the only legs they
    // may pair with: the order kept is that of the legs of one amount (a
    // standing order's), while transfers of other amounts cross freely.
    using CKey = std::tuple<quintptr, quintptr, qint64>;
    const auto keyOf = [this](const CLeg& leg) {
        return CKey{quintptr(leg.record.pSource), quintptr(leg.record.pTarget),
                    OneCurrency(leg) ? Cents(leg.record.dAmount) : -1};
    };
    std::map<CKey, std::vector<CLeg*>> byPair;
    QSet<QPair<quintptr, quintptr>> pairs;
    for (CLeg& leg : m_file) {
        byPair[keyOf(leg)].push_back(&leg);
        pairs.insert({quintptr(leg.record.pSource), quintptr(leg.record.pTarget)});
    }
    // The legs of the project's transfers of those pairs.
    CLegs knownLegs;
    knownLegs.reserve(m_known.size() * 2);
    for (size_t k = 0; k < m_known.size(); ++k) {
        const CKnown& known = m_known[k];
        const CTransaction& t = *known.pTransaction;
        if (!pairs.contains({quintptr(t.m_pAccount), quintptr(t.m_pTargetAccount)}))
            continue;
        const auto add = [&](int side, CDay* pDay) {
            CLeg leg;
            leg.nKnown = int(k);
            leg.record.pSource = t.m_pAccount;
            leg.record.pTarget = t.m_pTargetAccount;
            leg.record.pDay = pDay;
            leg.record.nSide = side;
            leg.record.dAmount = t.GetAmount();
            leg.record.strTitle = t.m_strName;
            leg.record.strDescription = t.m_strDescription;
            leg.record.bApproved = t.m_bChecked;
            leg.record.time = t.m_time;
            leg.nDay = JulianDay(pDay);
            if (side == CManager::TargetSide) {
                const CSimpleDate& d = pDay->GetDate();
                leg.record.dAmount =
                    m_target.pProject->Convert(t.GetAmount(), t.m_pAccount->GetCurrencyCode(),
                                               t.m_pTargetAccount->GetCurrencyCode(), d.GetYear(), d.GetMonth(),
                                               d.GetDay());
            }
            knownLegs.push_back(std::move(leg));
        };
        const CManager::CTransferSide& side = known.side;
        if (side.nSide == CManager::SourceSide) {
            add(CManager::SourceSide, DayOf(side.nSourceDay, known.pDay));
        } else if (side.nSide == CManager::TargetSide) {
            add(CManager::TargetSide, DayOf(side.nTargetDay, known.pDay));
        } else if (side.nSourceDay > 0 && side.nTargetDay > 0 &&
                   t.m_pAccount->GetCurrencyCode() == t.m_pTargetAccount->GetCurrencyCode()) {
            CDay* pSourceDay = DayOf(side.nSourceDay, nullptr);
            CDay* pTargetDay = DayOf(side.nTargetDay, nullptr);
            if (pSourceDay && pTargetDay) {
                add(CManager::SourceSide, pSourceDay);
                add(CManager::TargetSide, pTargetDay);
            }
        }
    }
    for (CLeg& leg : knownLegs)
        byPair[keyOf(leg)].push_back(&leg);

    std::vector<CGroup> groups;
    for (auto& [key, legs] : byPair) {
        // By day; on one day by amount (between currencies), then the
        // project's legs first, then the file's in its order.
        std::stable_sort(legs.begin(), legs.end(), [](const CLeg* a, const CLeg* b) {
            if (a->nDay != b->nDay)
                return a->nDay < b->nDay;
            if (Cents(a->record.dAmount) != Cents(b->record.dAmount))
                return Cents(a->record.dAmount) < Cents(b->record.dAmount);
            if (a->IsFile() != b->IsFile())
                return !a->IsFile();
            return a->IsFile() ? a->nOrder < b->nOrder : a->nKnown < b->nKnown;
        });
        // Stretches no pair can cross: more than the window between them.
        size_t start = 0;
        for (size_t i = 1; i <= legs.size(); ++i) {
            const bool end = i == legs.size() || legs[i]->nDay - legs[i - 1]->nDay > kWindowDays ||
                             (i - start >= kMostLegsInAStretch && legs[i]->nDay != legs[i - 1]->nDay);
            if (!end)
                continue;
            std::vector<CLeg*> stretch(legs.begin() + qsizetype(start), legs.begin() + qsizetype(i));
            start = i;
            if (std::none_of(stretch.begin(), stretch.end(), [](const CLeg* p) { return p->IsFile(); }))
                continue;
            for (CLeg* pLeg : stretch)
                if (!pLeg->IsFile())
                    m_known[size_t(pLeg->nKnown)].bInvolved = true;
            MatchStretch(stretch, groups);
        }
    }
    Realise(groups);
    CountUnpaired(groups);
    m_file.clear();
}

void CTransferMatcher::Realise(std::vector<CGroup>& groups)
{
    CManager& manager = *m_target.pManager;
    const auto packed = [](const CLeg* pLeg) { return pLeg ? int(pLeg->record.pDay->GetDate().GetPacked()) : 0; };
    // The transfer that stays for each group: the one of its sending
    // side's leg, else the one of its receiving side's when no other group
    // keeps that one.
    std::vector<int> carrier(groups.size(), -1);
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].pSource && !groups[g].pSource->IsFile()) {
            carrier[g] = groups[g].pSource->nKnown;
            m_known[size_t(carrier[g])].bCarrier = true;
        }
    for (size_t g = 0; g < groups.size(); ++g)
        if (carrier[g] < 0 && groups[g].pTarget && !groups[g].pTarget->IsFile() &&
            !m_known[size_t(groups[g].pTarget->nKnown)].bCarrier) {
            carrier[g] = groups[g].pTarget->nKnown;
            m_known[size_t(carrier[g])].bCarrier = true;
        }
    // The project's transfers whose legs went to other groups go first.
    for (CKnown& known : m_known)
        if (known.bInvolved && !known.bCarrier) {
            QString undo;
            QString redo;
            manager.SetTransferSide(known.nId, known.side, CManager::CTransferSide(), undo, redo);
            manager.DeleteTransactionById(*m_target.pMonths, known.nId, undo, redo);
            m_target.Keep(undo, redo);
            known.pTransaction = nullptr;
        }
    for (size_t g = 0; g < groups.size(); ++g) {
        const CGroup& group = groups[g];
        CManager::CTransferSide side;
        side.nSide = group.pSource && group.pTarget ? CManager::BothSides
                     : group.pSource                ? CManager::SourceSide
                                                    : CManager::TargetSide;
        side.nSourceDay = packed(group.pSource);
        side.nTargetDay = packed(group.pTarget);
        const bool fileSource = group.pSource && group.pSource->IsFile();
        const bool fileTarget = group.pTarget && group.pTarget->IsFile();
        if (carrier[g] >= 0) {
            CKnown& known = m_known[size_t(carrier[g])];
            if (!(known.side == side)) {
                QString undo;
                QString redo;
                manager.SetTransferSide(known.nId, known.side, side, undo, redo);
                m_target.Keep(undo, redo);
                known.side = side;
            }
            // A record of the file that found its transfer in the project.
            if (fileSource || fileTarget) {
                ++m_report.nKnownTransfers;
                const CLeg& record = fileSource ? *group.pSource : *group.pTarget;
                const CTransaction& t = *known.pTransaction;
                if (group.pSource && group.pTarget && !OneCurrency(record))
                    KeepFileAmount(t.m_pAccount, t.m_pTargetAccount, known.pDay, t.GetAmount(), fileSource,
                                   record);
            }
            continue;
        }
        // A transfer of its own: the sending record's, on its day; the
        // receiving record's converted into the sending account's currency
        // when there is none.
        const CLeg& first = group.pSource ? *group.pSource : *group.pTarget;
        const CTransferLeg& r = first.record;
        double amount = r.dAmount;
        bool unrated = false;
        if (!group.pSource) {
            const CSimpleDate& d = r.pDay->GetDate();
            const int from = r.pTarget->GetCurrencyCode();
            const int to = r.pSource->GetCurrencyCode();
            amount = m_target.pProject->Convert(r.dAmount, from, to, d.GetYear(), d.GetMonth(), d.GetDay());
            unrated = from != to && !m_target.IsRated(from, to, d);
        }
        if (!Bounds::IsAmountInBounds(amount)) {
            m_report.Skip(CImportReport::AmountOutOfBounds, r.strQuote);
            continue;
        }
        const int id = m_target.InsertTransaction(r.pDay, r.time, r.strTitle, CTransaction::Transfer, r.pSource,
                                                  r.pCategory, r.pTarget, amount, r.bApproved, r.strDescription,
                                                  false);
        ++m_report.nTransactions;
        if (id <= 0)
            continue;
        QString undo;
        QString redo;
        manager.SetTransferSide(id, CManager::CTransferSide(), side, undo, redo);
        m_target.Keep(undo, redo);
        // The sending account's amount was taken one to one from the
        // receiving one's: a rate entered afterwards would not mend it,
        // only an import made once the rate is there.
        if (unrated) {
            --m_target.nUnratedConversions;
            ++m_report.nUnratedFromTarget;
        }
        if (group.pSource && group.pTarget && fileTarget && !OneCurrency(first))
            KeepFileAmount(r.pSource, r.pTarget, r.pDay, amount, false, *group.pTarget);
        else if (group.pSource && group.pTarget && !fileTarget)
            ++m_report.nKnownTransfers;
    }
}

// Between currencies, with a rate or without one (the project then
// converts one to one), and between accounts whose currency the file does
// not say: the transfer gives the record's account what the project makes
// of the other leg, and the rest of what the file says comes in as one
// more record of that account, so each balance is its file's.
void CTransferMatcher::KeepFileAmount(CAccount* pSource, CAccount* pTarget, const CDay* pTransferDay,
                                      double transferAmount, bool sourceSide, const CLeg& record)
{
    const int from = pSource->GetCurrencyCode();
    const int to = pTarget->GetCurrencyCode();
    const CSimpleDate& day = pTransferDay->GetDate();
    const double given =
        sourceSide ? -transferAmount
                   : m_target.pProject->Convert(transferAmount, from, to, day.GetYear(), day.GetMonth(), day.GetDay());
    const double file = sourceSide ? -std::fabs(record.record.dAmount) : std::fabs(record.record.dAmount);
    const double difference = std::round((file - given) * 100.0) / 100.0;
    if (difference == 0.0 || !Bounds::IsAmountInBounds(difference))
        return;
    CAccount* pAccount = sourceSide ? pSource : pTarget;
    const CTransferLeg& r = record.record;
    const int type = difference > 0 ? CTransaction::Income : CTransaction::Expense;
    m_target.InsertTransaction(r.pDay, r.time, r.strTitle, type, pAccount, m_target.RateDifferenceCategory(type),
                               nullptr, std::fabs(difference), r.bApproved, QString(), false);
    ++m_report.nTransactions;
    ++m_report.nRateDifferences;
    // Both files' amounts are kept: a rate entered afterwards would move the
    // receiving balance away from its file's, so the message does not ask
    // for one.
    if (from != to && !m_target.IsRated(from, to, day) && !sourceSide)
        --m_target.nUnratedConversions;
}

// Transfers between two of the file's accounts whose other leg the file
// lacks: either that leg is further away than a bank books the two apart
// (the transfer came in twice), or it is not there at all (one side only).
void CTransferMatcher::CountUnpaired(const std::vector<CGroup>& groups)
{
    const auto quote = [this](const QString& record) {
        if (m_report.unpairedQuoted.size() < CImportReport::kQuotedLines)
            m_report.unpairedQuoted << CImportReport::QuoteLine(record);
    };
    // The file's lone sending records, by pair.
    std::map<std::pair<quintptr, quintptr>, std::vector<const CLeg*>> lone;
    for (const CGroup& group : groups)
        if (group.pSource && !group.pTarget && group.pSource->IsFile())
            lone[{quintptr(group.pSource->record.pSource), quintptr(group.pSource->record.pTarget)}].push_back(
                group.pSource);
    QSet<const CLeg*> far;
    for (const CGroup& group : groups) {
        const CLeg* pLeg = group.pTarget;
        if (group.pSource || !pLeg || !pLeg->IsFile() || !m_statements.contains(pLeg->record.pSource))
            continue;
        const CLeg* pFar = nullptr;
        for (const CLeg* pOther : lone[{quintptr(pLeg->record.pSource), quintptr(pLeg->record.pTarget)}])
            if (!far.contains(pOther) &&
                (!OneCurrency(*pOther) || Cents(pOther->record.dAmount) == Cents(pLeg->record.dAmount))) {
                pFar = pOther;
                break;
            }
        if (pFar) {
            far.insert(pFar);
            ++m_report.nFarLegs;
        } else {
            ++m_report.nUnpairedLegs;
            quote(pLeg->record.strQuote);
        }
    }
    for (const auto& [pair, legs] : lone)
        for (const CLeg* pLeg : legs)
            if (!far.contains(pLeg) && m_statements.contains(pLeg->record.pTarget)) {
                ++m_report.nUnpairedLegs;
                quote(pLeg->record.strQuote);
            }
}
