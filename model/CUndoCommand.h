#pragma once

#include <QString>
#include <QStringList>

// One parsed undo/redo command: a two-letter code with a blank, fields joined
// by "::" and a closing ";". Fields never hold a bare ":" or ";", which is why
// texts are escaped before they go into a command.
class CUndoCommand
{
public:
    enum Kind {
        None = -1,
        CreateTransaction = 1000,
        DeleteTransaction = 1001,
        EditTransaction = 1002,
        SetChecked = 1101,
        SetName = 1102,
        SetTime = 1103,
        SetAccount = 1104,
        SetTargetAccount = 1105,
        SetCategory = 1106,
        SetUnused = 1107,
        SetAmount = 1108,
        SetType = 1109,
        SetDescription = 1110,
        SetTransferSide = 1120,
        SetPeriod = 1200,
        CreateAccount = 1300,
        DeleteAccount = 1301,
        EditAccount = 1302,
        SetAccountCurrency = 1303,
        CreateCategory = 1400,
        DeleteCategory = 1401,
        AddCurrency = 1500,
        RemoveCurrency = 1501,
        SetCurrencySymbol = 1502,
        SetBaseCurrency = 1503,
        CreateReport = 1600,
        DeleteReport = 1601,
        RenameCategory = 1700,
        SetCategoryParent = 1701,
        MoveCategory = 1702,
        SetCategoryBudgets = 1703,
        SetBudgetError = 1800,
        SetDayNote = 1900,
        CreateShopingItem = 2000,
        DeleteShopingItem = 2001,
        EditShopingItem = 2002,
        SetShopingItemChecked = 2003,
    };

    CUndoCommand() = default;

    // Parses one command cut out of an undo or redo string. A text too short
    // to hold a code, or a code nobody writes, leaves "no command" (kind -1)
    // so that a replay never runs the previous command a second time; the
    // fields of an unknown code are still read.
    void Parse(const QString& command);
    // The kind Parse gives the command, read from its code alone.
    static int KindOf(QStringView command);

    int GetKind() const { return m_nKind; }
    const QString& GetText() const { return m_strText; }
    const QStringList& GetFields() const { return m_fields; }
    // A field by index; an empty text when the command has fewer fields.
    QString Field(int index) const { return index >= 0 && index < m_fields.size() ? m_fields.at(index) : QString(); }
    int FieldCount() const { return int(m_fields.size()); }

    // The escaping every record and short command applies to its text fields.
    static QString EscapeField(QString text);
    static QString UnescapeField(QString field);
    // The escaped field appended to a text.
    static void AppendEscapedField(QString& text, QStringView field);
    // A text field of a short command: "__empty__" when empty, else escaped.
    static QString TextField(const QString& text);
    // Marks every empty field between two separators of a record text.
    static QString MarkEmptyFields(QString recordText);

    // Cuts an undo or redo string at every run of ";" into its commands.
    static QStringList SplitCommands(const QString& commands);

    int m_nKind = None;
    QString m_strText;
    QStringList m_fields;
};
