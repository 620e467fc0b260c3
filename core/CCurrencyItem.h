#pragma once

#include <QString>

// One currency: the sign shown with amounts, the three-letter code by which
// currencies are found, the display name, whether the project uses it and
// whether it is the project's base, and the numeric code that keys the rate
// store and account currencies. Held by value in lists; copying copies all.
class CCurrencyItem
{
public:
    QString symbol;
    QString codeStr;
    QString name;
    bool inProject = false;
    bool isBase = false;
    qint32 code = -1;
};
