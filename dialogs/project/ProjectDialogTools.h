#pragma once

#include "core/GdiTypes.h"
#include "dialogs/DialogParts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CCvListCtrl;
class CCvStatic;
class CManager;
class QPushButton;
class QWidget;

// What the accounts, categories and shopping-list dialogs share: their
// labels from the language files, the red mark of required input, refusals
// in a message box, the guard of every action that writes to the database
// and the in-place filling of their lists.
namespace ProjectDialogTools {

constexpr int kProductNameText = 177;
constexpr int kUndoCommand = 32976;
constexpr int kRedoCommand = 32977;
// A static text that names a control has the id of the control plus this:
// the label "Account Name:" of edit 1056 is 11056 in the language files.
constexpr int kLabelOffset = 10000;

// The label of a dialog's control from the language file in use.
QString Label(int dialogId, int controlId);
// The widget with the control id as its object name.
using ::Named;
QPushButton* MakeButton(QWidget* pParent, int dialogId, int id);
// The red bold "*" (220, 0, 0, 11 points) shown beside input that is still
// missing or not valid.
CCvStatic* MakeRequiredMark(QWidget* pParent, int id);

// A refusal: the text with the exclamation icon under the product's name.
void ShowRefusal(const QString& text);
// Runs one action of a dialog. A database failure rolls back what the
// action began and is shown; the dialog stays open and false comes back.
bool RunAction(CManager* pManager, const std::function<void()>& action);

// One cell of a list row: text and colour (0 the list's own).
struct CCell
{
    QString strText;
    COLORREF crText = 0;
};
// Writes the row: its cells are updated when it exists, else it is added
// at the end. Rows are never removed and added again, so the list does not
// flicker and keeps its selection.
void SetListRow(CCvListCtrl* pList, int nRow, const std::vector<CCell>& cells);
// Removes the rows from the count on.
void TrimList(CCvListCtrl* pList, int nCount);
// Selects the row, makes it the current one and scrolls it into view; -1
// clears the selection.
void SelectListRow(CCvListCtrl* pList, int nRow);
// Widens each shown column that is narrower than its heading or its
// widest cell, so that no heading or value is cut in a longer language.
void WidenColumns(CCvListCtrl* pList);
// The id kept in the row's hidden column, -1 for none.
int RowId(const CCvListCtrl* pList, int nRow, int nIdColumn);

} // namespace ProjectDialogTools
