#pragma once

#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CTransaction.h"

#include <QString>

#include <json/value.h>

class CDay;

// The clipboard text of copied transactions: a styled JSON document
// {"count": n, "transactions": [...]} with every string in its escaped UTF-8
// form (so the document is plain ASCII), scrambled with the clipboard key.
//
// Any program can put text on the clipboard, so a pasted text is outside
// input: it is read only up to a size limit, never beyond its array whatever
// its count says, and every element whose fields have the wrong type, an
// amount or rate that is not a finite number, a type, time or account this
// project cannot hold is left out.
class CClipboardText
{
public:
    // Longer pasted texts are not read at all; a copied day of several
    // thousand transactions stays well below it.
    static constexpr qsizetype kMaxTextLength = 4 * 1024 * 1024;

    // The lower-case hexadecimal MD5 digest of the built-in clipboard key
    // text.
    static QString MakeKey();

    // A JSON string holding the text's escaped UTF-8 form.
    static Json::Value ToJsonString(const QString& text);
    // accountId, amount, categoryId, checked, description, id, name,
    // parentId, rate, targetAccountId, timeH, timeM, timeS and type.
    static Json::Value ToJson(const CTransaction& transaction);
    // The styled JSON document of the transactions, in list order.
    static QString BuildClipboardJson(const CTransactionList& transactions);
    static QString BuildClipboardJson(const CDay& day);
    // The document scrambled with the clipboard key: the text to copy.
    static QString WriteClipboardJson(const CTransactionList& transactions);
    static QString WriteClipboardJson(const CDay& day);

    // Reads a pasted text into new transactions with their account, target
    // account and category resolved in the given lists; ids are left for the
    // insert to give. False, with nothing read, for a text that is empty,
    // too long, scrambled with another key or not such a document.
    static bool Read(const QString& text, CAccountList& accounts, CCategoryList& categories, CTransactionList& out);
};
