/*
 * Copied transactions become a scrambled JSON text here, and a pasted text becomes transactions
 * again. On the way out ToJson makes one object per transaction, BuildClipboardJson gathers them
 * with their count, and WriteClipboardJson scrambles the document. Read takes the opposite path
 * and hands each array element to ReadTransaction, which accepts or refuses it as a whole. Both
 * directions rest on the same key and member names, so ToJson and ReadTransaction have to change
 * together. Nothing is kept between calls; accounts and categories come from the caller's lists.
 */
#include "model/CClipboardText.h"

#include "core/Bounds.h"
#include "core/BuiltInKeys.h"
#include "core/CCvMd5.h"
#include "core/CTextScrambler.h"
#include "core/CUtilFuncs.h"
#include "core/StoredText.h"
#include "model/CDay.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cfloat>
#include <cmath>
#include <exception>
#include <optional>

namespace {

// A missing member reads as JSON's null value: 0, 0.0, false or "". A member
// of another type makes the element unusable.
std::optional<int> ReadInt(const Json::Value& object, const char* key)
{
    // The lookup on a const value gives null for a missing key and adds nothing, but it needs an
    // object: the callers test isObject first.
    const Json::Value& value = object[key];
    if (value.isNull())
        return 0;
    // A number outside the range of int fails here too, so asInt below has no overflow to report.
    if (!value.isInt())
        return std::nullopt;
    return value.asInt();
}

std::optional<double> ReadFinite(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    if (value.isNull())
        return 0.0;
    if (!value.isNumeric())
        return std::nullopt;
    const double number = value.asDouble();
    // NaN has to stop here, because the later rate test with > would be false for it and let it
    // through.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<bool> ReadBool(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    if (value.isNull())
        return false;
    if (!value.isBool())
        return std::nullopt;
    return value.asBool();
}

std::optional<QString> ReadText(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    if (value.isNull())
        return QString();
    if (!value.isString())
        return std::nullopt;
    // The length is passed along so that a zero character inside the string does not cut the text
    // short.
    const std::string bytes = value.asString();
    return CUtilFuncs::DecodeEscapedUtf8(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
}

// An empty optional counts as out of range, so a field of the wrong type and a value such as hour
// 24 fail alike.
bool InRange(const std::optional<int>& value, int low, int high)
{
    return value && *value >= low && *value <= high;
}

// The pointer leads to the caller's own element, not a copy, so a transaction that keeps it
// depends on that element staying in place.
CAccount* FindAccount(CAccountList& accounts, int id)
{
    for (CAccount& account : accounts)
        if (account.m_nId == id)
            return &account;
    return nullptr;
}

CCategory* FindCategory(CCategoryList& categories, int id)
{
    for (CCategory& category : categories) {
        if (category.m_nId == id)
            return &category;
        if (CCategory* pSub = category.FindSubcategory(id))
            return pSub;
    }
    return nullptr;
}

// One element of the array as a new transaction, or nothing when it cannot
// be one of this project.
std::optional<CTransaction> ReadTransaction(const Json::Value& element, CAccountList& accounts,
                                            CCategoryList& categories)
{
    if (!element.isObject())
        return std::nullopt;
    const std::optional<QString> name = ReadText(element, "name");
    const std::optional<QString> description = ReadText(element, "description");
    const std::optional<double> amount = ReadFinite(element, "amount");
    const std::optional<double> rate = ReadFinite(element, "rate");
    const std::optional<int> type = ReadInt(element, "type");
    const std::optional<int> parentId = ReadInt(element, "parentId");
    const std::optional<int> accountId = ReadInt(element, "accountId");
    const std::optional<int> targetAccountId = ReadInt(element, "targetAccountId");
    const std::optional<bool> checked = ReadBool(element, "checked");
    const std::optional<int> categoryId = ReadInt(element, "categoryId");
    const std::optional<int> hour = ReadInt(element, "timeH");
    const std::optional<int> minute = ReadInt(element, "timeM");
    const std::optional<int> second = ReadInt(element, "timeS");
    if (!name || !description || !amount || !rate || !parentId || !accountId || !targetAccountId || !checked ||
        !categoryId)
        return std::nullopt;
    // A pasted amount is bounded like a typed one: a huge one would turn
    // every later balance into infinity. A text longer than any the program
    // writes is no transaction of it.
    if (!Bounds::IsAmountInBounds(*amount) || name->size() > Bounds::kMaxTextLength ||
        description->size() > Bounds::kMaxTextLength)
        return std::nullopt;
    // The rate is kept as a 32-bit float.
    if (std::fabs(*rate) > double(FLT_MAX))
        return std::nullopt;
    // The type and the three time fields are missing from the empty test further up because
    // InRange covers them; the dereferences below rely on it.
    if (!InRange(type, CTransaction::Income, CTransaction::Transfer) || !InRange(hour, 0, 23) ||
        !InRange(minute, 0, 59) || !InRange(second, 0, 59))
        return std::nullopt;

    CAccount* pAccount = FindAccount(accounts, *accountId);
    CAccount* pTarget = FindAccount(accounts, *targetAccountId);
    // An unknown target account refuses only a transfer. For other types it stays null, and an
    // unknown category is no reason to refuse either.
    if (!pAccount || (*type == CTransaction::Transfer && !pTarget))
        return std::nullopt;
    CCategory* pCategory = FindCategory(categories, *categoryId);

    CTransaction t;
    // A name over the name limit is shortened, whereas one over the much broader text limit has
    // already refused the element.
    t.m_strName = StoredText::Cleaned(name->left(Bounds::kMaxNameLength));
    t.m_strDescription = StoredText::Cleaned(*description);
    t.SetAmount(*amount);
    t.m_nType = *type;
    t.m_nParentId = *parentId;
    t.m_bChecked = *checked;
    // Narrowing a double beyond the float range is undefined behaviour, so this line needs the
    // FLT_MAX test above.
    t.m_fRate = float(*rate);
    t.SetTime(*hour, *minute, *second);
    t.m_pCategory = pCategory;
    // The id follows the category found in this project, so an id from the pasted text that
    // matches nothing becomes -1.
    t.m_nCategoryId = pCategory ? pCategory->m_nId : -1;
    t.SetAccount(pAccount);
    t.SetTargetAccount(pTarget);
    return t;
}

} // namespace

QString CClipboardText::MakeKey()
{
    CCvMd5 md5;
    return md5.GetHash(QString::fromLatin1(BuiltInKeys::kClipboardKeyText));
}

Json::Value CClipboardText::ToJsonString(const QString& text)
{
    // The escaped form is ASCII, so Latin-1 keeps it byte for byte; characters outside Latin-1
    // would be lost here.
    const QByteArray escaped = CUtilFuncs::EncodeEscapedUtf8(text).toLatin1();
    return Json::Value(std::string(escaped.constData(), size_t(escaped.size())));
}

Json::Value CClipboardText::ToJson(const CTransaction& t)
{
    Json::Value object(Json::objectValue);
    // ReadTransaction does not read this member back.
    object["id"] = t.m_nId;
    object["name"] = ToJsonString(t.m_strName);
    object["amount"] = t.m_dAmount;
    object["description"] = ToJsonString(t.m_strDescription);
    object["type"] = t.m_nType;
    object["parentId"] = t.m_nParentId;
    object["accountId"] = t.m_nAccountId;
    object["targetAccountId"] = t.m_nTargetAccountId;
    object["checked"] = t.m_bChecked;
    object["categoryId"] = t.GetCategoryId();
    object["timeH"] = t.m_time.GetHour();
    object["timeM"] = t.m_time.GetMinute();
    object["timeS"] = t.m_time.GetSecond();
    // Widening a float to double is exact, so the rate gains no rounding error here.
    object["rate"] = double(t.m_fRate);
    return object;
}

QString CClipboardText::BuildClipboardJson(const CTransactionList& transactions)
{
    Json::Value root(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (const CTransaction& t : transactions)
        list.append(ToJson(t));
    root["transactions"] = list;
    root["count"] = Json::Value::ArrayIndex(list.size());
    Json::StyledWriter writer;
    const std::string json = writer.write(root);
    return QString::fromUtf8(json.data(), qsizetype(json.size()));
}

QString CClipboardText::BuildClipboardJson(const CDay& day)
{
    return BuildClipboardJson(day.m_transactions);
}

QString CClipboardText::WriteClipboardJson(const CTransactionList& transactions)
{
    return CTextScrambler().Scramble(BuildClipboardJson(transactions), MakeKey());
}

QString CClipboardText::WriteClipboardJson(const CDay& day)
{
    return WriteClipboardJson(day.m_transactions);
}

// The output list is emptied before any test, so its former content is gone even when the result
// is false.
bool CClipboardText::Read(const QString& text, CAccountList& accounts, CCategoryList& categories, CTransactionList& out)
{
    out.clear();
    // The size is tested before unscrambling, so an oversized text costs no work; exactly
    // kMaxTextLength characters are still read.
    if (text.isEmpty() || text.size() > kMaxTextLength)
        return false;
    const QString json = CTextScrambler().Unscramble(text, MakeKey());
    // Every document the writer makes is ASCII; anything else was scrambled
    // with another key or not by us.
    for (const QChar c : json)
        if (c.unicode() == 0 || c.unicode() > 0x7F)
            return false;
    const QByteArray bytes = json.toLatin1();

    Json::Value root;
    try {
        Json::Reader reader;
        // The last argument tells the reader not to collect comments from the document.
        if (!reader.parse(bytes.constData(), bytes.constData() + bytes.size(), root, false))
            return false;
    } catch (const std::exception&) {
        // The reader gives up on nesting deeper than its stack limit.
        return false;
    }
    // An array or a plain value can be valid JSON too, but the lookups by name below need an
    // object.
    if (!root.isObject())
        return false;
    const Json::Value& document = root;
    const std::optional<int> count = ReadInt(document, "count");
    const Json::Value& list = document["transactions"];
    // A missing list passes as an empty one, and a missing count reads as 0, which takes no
    // element even from a filled array.
    if (!count || !(list.isArray() || list.isNull()))
        return false;

    // The count never reads beyond the array.
    const Json::ArrayIndex n =
        std::min(Json::ArrayIndex(std::max(*count, 0)), list.isArray() ? list.size() : Json::ArrayIndex(0));
    // With three elements a count of 5 gives 3 rounds and a count of 1 only the first. A count of
    // -2 is raised to 0 before the cast to unsigned, which would otherwise make it huge.
    for (Json::ArrayIndex i = 0; i < n; ++i) {
        // An unusable element is skipped without ending the loop, and the others keep their order.
        if (std::optional<CTransaction> t = ReadTransaction(list[i], accounts, categories))
            out.push_back(std::move(*t));
    }
    // True means the document was readable; the output may still be empty if no element was
    // usable.
    return true;
}
