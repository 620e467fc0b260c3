#pragma once

#include <list>

// One account's balance in a month's balance list: kind true holds the
// balance at the start of the month, kind false at its end.
class CSaldo
{
public:
    CSaldo() = default;
    CSaldo(bool kind, int accountId, double amount);
    virtual ~CSaldo() = default;
    CSaldo(const CSaldo&) = default;
    CSaldo& operator=(const CSaldo&) = default;

    virtual int GetAccountId() const;
    virtual double GetAmount() const;
    virtual bool GetKind() const;
    virtual bool IsKindZero() const;
    virtual void SetAmount(double amount);
    // Exact comparison of the two doubles.
    virtual bool EqualsAmount(const CSaldo& other) const;

    bool m_bKind = true;
    int m_nAccountId = -1;
    double m_dAmount = 0.0;
};

using CSaldoList = std::list<CSaldo>;
