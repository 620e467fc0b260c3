#pragma once

#include "exchange/CExportSelection.h"

#include <QByteArray>
#include <QHash>

// The CSV export: the sections "Categories", "Accounts" and the
// transactions, comma-separated, every line ending in a line feed, in UTF-8.
// A field is put in double quotes where the layout says so and wherever it
// holds a comma, a double quote or a line break (a double quote inside is
// doubled), so every row reads back field by field.
class CCsvWriter : private CExportRecordWriter
{
public:
    explicit CCsvWriter(const CExportOptions& options);

    QByteArray Write();

    static QString Quoted(const QString& field);
    // Quoted only when it must be.
    static QString Plain(const QString& field);

private:
    QString BlockHead(const CAccount& account) override;
    QString OwnRecord(const CAccount& account, const CTransaction& transaction, const CDay& day) override;
    QString OutgoingTransfer(const CAccount& account, const CTransaction& transaction, const CDay& day) override;
    QString IncomingTransfer(const CAccount& account, const CTransaction& transaction, const CDay& day,
                             const QString& amountText) override;

    QString Categories() const;
    QString Accounts() const;
    QString BudgetColumns(const CCategory& category) const;
    // The twelve fields of a row; the columns that differ between the
    // kinds of record are given.
    QString Row(const CTransaction& transaction, const CDay& day, const QString& typeWord, const QString& accountName,
                const QString& targetField, const QString& amountText, const QString& currency) const;
    static QString NotesText(QString text);
    QString Text(int number) const;

    const CExportOptions& m_options;
    CExportSelection m_selection;
    // The quoted time text of each minute of the day, made once.
    mutable QHash<int, QString> m_timeTexts;
};
