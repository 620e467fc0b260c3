#pragma once

#include "exchange/CExportSelection.h"

#include <QByteArray>

// The QIF export: the categories, the account list and each account's
// transactions, every line ending in a line feed, in UTF-8.
class CQifWriter : private CExportRecordWriter
{
public:
    explicit CQifWriter(const CExportOptions& options);

    QByteArray Write();

    // The account type as QIF names it: "Bank" (bank, checking and
    // savings), "Cash", "CCard" or "Oth A" (any other); and back, -1 for a
    // name that is no account type here.
    static QString QifTypeName(int type);
    static int TypeFromQifName(const QString& name);

private:
    QString BlockHead(const CAccount& account) override;
    QString OwnRecord(const CAccount& account, const CTransaction& transaction, const CDay& day) override;
    QString OutgoingTransfer(const CAccount& account, const CTransaction& transaction, const CDay& day) override;
    QString IncomingTransfer(const CAccount& account, const CTransaction& transaction, const CDay& day,
                             const QString& amountText) override;

    QString Categories() const;
    QString AccountList() const;
    // The lines every transaction record starts with.
    QString RecordStart(const CTransaction& transaction, const CDay& day, const QString& amountText) const;
    static QString PayeeLine(const CTransaction& transaction);
    static QString MemoLine(const CTransaction& transaction);
    static QString Field(QString text);
    static QString CategoryPath(const CCategory* pCategory);

    const CExportOptions& m_options;
    CExportSelection m_selection;
};
