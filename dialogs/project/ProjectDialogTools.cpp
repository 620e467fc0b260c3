#include "dialogs/project/ProjectDialogTools.h"

#include "controls/CCvListCtrl.h"
#include "controls/CCvStatic.h"
#include "controls/CRequiredMark.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/EngineTexts.h"
#include "model/CManager.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace ProjectDialogTools {

namespace {
// A list never asks for more width than a small screen has.
constexpr int kMaxListWidth = 760;
} // namespace

QString Label(int dialogId, int controlId)
{
    return g_resources.GetDialogText(dialogId, controlId);
}

QPushButton* MakeButton(QWidget* pParent, int dialogId, int id)
{
    auto* pButton = Named(new QPushButton(Label(dialogId, id), pParent), id);
    // Enter belongs to the dialog's own handler, never to a focused button.
    pButton->setAutoDefault(false);
    return pButton;
}

CCvStatic* MakeRequiredMark(QWidget* pParent, int id)
{
    return new CRequiredMark(id, pParent);
}

void ShowRefusal(const QString& text)
{
    CMessageBox::Message(text, g_language.GetText(kProductNameText), CMessageBox::IconExclamation);
}

bool RunAction(CManager* pManager, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const SQLite3Exception& error) {
        // The data manager changes memory only after its statements
        // succeeded. A transaction the failure left open is rolled back
        // here; an edit of the open batch that memory already holds then
        // has no row, which the data manager notes, so that nothing later
        // takes the lines for the file's rows.
        if (pManager) {
            try {
                pManager->RollbackOpenTransaction();
            } catch (const SQLite3Exception&) {
                // The database may have ended the transaction itself.
            }
        }
        CMessageBox::Message(EngineTexts::Get(EngineTexts::DatabaseFailure) + QStringLiteral("\n\n") +
                                 QString::fromUtf8(error.errorMessage()),
                             g_language.GetText(kProductNameText), CMessageBox::IconExclamation);
        return false;
    }
}

void SetListRow(CCvListCtrl* pList, int nRow, const std::vector<CCell>& cells)
{
    if (cells.empty())
        return;
    if (nRow < pList->GetItemCount()) {
        for (int col = 0; col < int(cells.size()); ++col)
            pList->UpdateItemText(nRow, col, cells[size_t(col)].strText, cells[size_t(col)].crText);
        return;
    }
    nRow = pList->InsertItemEx(nRow, cells.front().strText, -1, cells.front().crText);
    for (int col = 1; col < int(cells.size()); ++col)
        pList->AddSubItemText(nRow, col, cells[size_t(col)].strText, cells[size_t(col)].crText);
}

void TrimList(CCvListCtrl* pList, int nCount)
{
    while (pList->GetItemCount() > nCount)
        pList->RemoveItem(pList->GetItemCount() - 1);
}

void SelectListRow(CCvListCtrl* pList, int nRow)
{
    QTreeWidgetItem* pItem = nRow >= 0 ? pList->topLevelItem(nRow) : nullptr;
    if (!pItem) {
        pList->clearSelection();
        pList->setCurrentItem(nullptr);
        return;
    }
    pList->setCurrentItem(pItem);
    pItem->setSelected(true);
    pList->scrollToItem(pItem);
}

void WidenColumns(CCvListCtrl* pList)
{
    int total = 0;
    for (int col = 0; col < pList->columnCount(); ++col) {
        if (pList->isColumnHidden(col))
            continue;
        // The fit to the contents counts the heading too; a column never
        // gets narrower than it was given.
        const int given = pList->columnWidth(col);
        pList->resizeColumnToContents(col);
        if (pList->columnWidth(col) < given)
            pList->setColumnWidth(col, given);
        total += pList->columnWidth(col);
    }
    // The list grows with its columns, up to the room of a dialog.
    const int frame = 2 * pList->frameWidth() + pList->verticalScrollBar()->sizeHint().width();
    pList->setMinimumWidth(std::min(std::max(pList->minimumWidth(), total + frame), kMaxListWidth));
}

int RowId(const CCvListCtrl* pList, int nRow, int nIdColumn)
{
    if (nRow < 0 || nRow >= pList->GetItemCount())
        return -1;
    bool ok = false;
    const int id = pList->GetItemText(nRow, nIdColumn).toInt(&ok);
    return ok ? id : -1;
}

} // namespace ProjectDialogTools
