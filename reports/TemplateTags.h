#pragma once

#include <QString>

// The tags of the category and transaction lines that several report
// templates share; the generator puts the values in their place.
const QString kCategoryName = QStringLiteral("<CategoryName>");
const QString kCategoryAmount = QStringLiteral("<CategoryAmount>");
const QString kCategoryColor = QStringLiteral("<CategoryColor>");
const QString kCategoryNumber = QStringLiteral("<CategoryNumber>");
const QString kTransactionDate = QStringLiteral("<TransactionDate>");
const QString kTransactionName = QStringLiteral("<TransactionName>");
const QString kTransactionAmount = QStringLiteral("<TransactionAmount>");
