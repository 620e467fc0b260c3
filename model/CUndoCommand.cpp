#include "model/CUndoCommand.h"

#include <algorithm>
#include <utility>

namespace {

const std::pair<QLatin1String, QLatin1String> s_fieldTokens[] = {
    {QLatin1String(":"), QLatin1String("__colon__")},
    {QLatin1String("\r"), QLatin1String("__end_line__")},
    {QLatin1String("\n"), QLatin1String("__new_line__")},
    {QLatin1String(";"), QLatin1String("__semi_colon__")},
    {QLatin1String("\""), QLatin1String("__quotex2__")},
    {QLatin1String("'"), QLatin1String("__quotex1__")},
};

struct Code
{
    const char* code;
    int kind;
};

const Code s_codes[] = {
    {"ct", CUndoCommand::CreateTransaction}, {"dt", CUndoCommand::DeleteTransaction},
    {"et", CUndoCommand::EditTransaction},   {"ss", CUndoCommand::SetChecked},
    {"sn", CUndoCommand::SetName},           {"si", CUndoCommand::SetTime},
    {"sa", CUndoCommand::SetAccount},        {"st", CUndoCommand::SetTargetAccount},
    {"sc", CUndoCommand::SetCategory},       {"su", CUndoCommand::SetUnused},
    {"sv", CUndoCommand::SetAmount},         {"sy", CUndoCommand::SetType},
    {"so", CUndoCommand::SetDescription},    {"sp", CUndoCommand::SetPeriod},
    {"ca", CUndoCommand::CreateAccount},     {"da", CUndoCommand::DeleteAccount},
    {"ea", CUndoCommand::EditAccount},       {"cc", CUndoCommand::CreateCategory},
    {"dc", CUndoCommand::DeleteCategory},    {"sr", CUndoCommand::SetAccountCurrency},
    {"ac", CUndoCommand::AddCurrency},       {"du", CUndoCommand::RemoveCurrency},
    {"ec", CUndoCommand::SetCurrencySymbol}, {"bc", CUndoCommand::SetBaseCurrency},
    {"cr", CUndoCommand::CreateReport},      {"dr", CUndoCommand::DeleteReport},
    {"sm", CUndoCommand::RenameCategory},    {"se", CUndoCommand::SetCategoryParent},
    {"sd", CUndoCommand::MoveCategory},      {"sl", CUndoCommand::SetCategoryBudgets},
    {"sg", CUndoCommand::SetBudgetError},    {"cn", CUndoCommand::SetDayNote},
    {"ch", CUndoCommand::CreateShopingItem}, {"dh", CUndoCommand::DeleteShopingItem},
    {"eh", CUndoCommand::EditShopingItem},   {"sh", CUndoCommand::SetShopingItemChecked},
    {"sx", CUndoCommand::SetTransferSide},
};

QStringList SplitOn(const QString& text, QChar separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

} // namespace

QString CUndoCommand::EscapeField(QString text)
{
    // A field without any of the characters is its own escape.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar ch) {
        for (const auto& token : s_fieldTokens)
            if (ch == token.first.front())
                return true;
        return false;
    });
    if (plain)
        return text;
    for (const auto& [character, token] : s_fieldTokens)
        text.replace(character, token);
    return text;
}

void CUndoCommand::AppendEscapedField(QString& text, QStringView field)
{
    // Each token stands for one character, so the characters can be turned
    // one at a time.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar ch = field[i];
        for (const auto& [character, token] : s_fieldTokens) {
            if (ch != character.front())
                continue;
            text += field.sliced(plainFrom, i - plainFrom);
            text += token;
            plainFrom = i + 1;
            break;
        }
    }
    text += field.sliced(plainFrom);
}

QString CUndoCommand::UnescapeField(QString field)
{
    // Every token begins with "__": a field without it has none to turn back.
    if (!field.contains(QLatin1String("__")))
        return field == QLatin1String(" ") ? QString() : field;
    field.replace(QLatin1String("__colon__"), QLatin1String(":"));
    field.replace(QLatin1String("__end_line__"), QLatin1String("\r"));
    field.replace(QLatin1String("__new_line__"), QLatin1String("\n"));
    field.replace(QLatin1String("__semi_colon__"), QLatin1String(";"));
    field.replace(QLatin1String("__empty__"), QString());
    field.replace(QLatin1String("__quotex2__"), QLatin1String("\""));
    field.replace(QLatin1String("__quotex1__"), QLatin1String("'"));
    // The single blank written for a missing parent name reads back as empty.
    if (field == QLatin1String(" "))
        field.clear();
    return field;
}

QString CUndoCommand::TextField(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("__empty__") : EscapeField(text);
}

QString CUndoCommand::MarkEmptyFields(QString recordText)
{
    // Each pass turns every other field of a run of empty fields; the text
    // goes through four passes, more than any run needs.
    for (int pass = 0; pass < 4 && recordText.contains(QLatin1String("::::")); ++pass)
        recordText.replace(QLatin1String("::::"), QLatin1String("::__empty__::"));
    return recordText;
}

QStringList CUndoCommand::SplitCommands(const QString& commands)
{
    return SplitOn(commands, QLatin1Char(';'));
}

int CUndoCommand::KindOf(QStringView command)
{
    if (command.size() <= 3)
        return None;
    // A group edit's record holds a command per line: the two letters are
    // compared as they are, not as texts whose length is counted first.
    const QChar first = command[0];
    const QChar second = command[1];
    for (const Code& c : s_codes)
        if (first == QLatin1Char(c.code[0]) && second == QLatin1Char(c.code[1]))
            return c.kind;
    return None;
}

void CUndoCommand::Parse(const QString& command)
{
    m_nKind = None;
    m_strText.clear();
    m_fields.clear();
    if (command.size() <= 3)
        return;
    m_nKind = KindOf(command);
    m_strText = command.mid(3);
    if (m_strText.endsWith(QLatin1Char(';')))
        m_strText.chop(1);
    // Token by token, without a list of copies first: an undo replays a
    // command per line of a group edit.
    for (const QStringView token : QStringView(m_strText).tokenize(u':', Qt::SkipEmptyParts))
        m_fields.append(UnescapeField(token.toString()));
}
