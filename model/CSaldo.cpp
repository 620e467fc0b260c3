/*
 * Gives access to an account id, an amount and a kind flag, storing values as given, without
 * checks or rounding.
 */
#include "model/CSaldo.h"

CSaldo::CSaldo(bool kind, int accountId, double amount) : m_bKind(kind), m_nAccountId(accountId), m_dAmount(amount) {}

int CSaldo::GetAccountId() const
{
    return m_nAccountId;
}
double CSaldo::GetAmount() const
{
    return m_dAmount;
}
bool CSaldo::GetKind() const
{
    return m_bKind;
}
bool CSaldo::IsKindZero() const
{
    return !m_bKind;
}
void CSaldo::SetAmount(double amount)
{
    m_dAmount = amount;
}
// Account and kind play no part; without a tolerance, 0.1 + 0.2 does not match 0.3.
bool CSaldo::EqualsAmount(const CSaldo& other) const
{
    return other.m_dAmount == m_dAmount;
}
