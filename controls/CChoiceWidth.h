#pragma once

#include <QList>
#include <QObject>

class QComboBox;
class QWidget;

// Drop-down boxes as wide as their widest entry, as far as the screen allows.
// A dialog made wider than its screen by one long entry would put its own
// buttons out of reach; so a box gives up width until its dialog fits, and
// an entry wider than its box then shows whole in the box's drop-down list
// and, while it is the chosen one, in the box's tooltip.
class CChoiceWidth : public QObject
{
public:
    // Lets the box's drop-down list and tooltip show its entries whole.
    // Safe to call again; the box owns what it installs.
    static void ShowCutEntries(QComboBox* pBox);

    // Gives each box the width of its widest entry (and never less than the
    // widest it had before, so that a box does not jump as its list is
    // refilled), at least its own least number of characters, then narrows
    // the boxes that are widest beyond a few characters until the dialog
    // with its frame is no wider than its screen's available area. Installs
    // ShowCutEntries on every box.
    static void FitToScreen(QWidget* pDialog, const QList<QComboBox*>& boxes);

    // Narrows the dialog's boxes that FitToScreen sized, those widest
    // beyond their least width first, until the dialog's content with its
    // frame is no wider than its screen's available area, or the boxes are
    // at their least.
    static void GiveWay(QWidget* pDialog);

    // The width the box needs to show its widest entry whole.
    static int WidestEntryWidth(const QComboBox& box);
    // True when the box's field is too narrow for the text.
    static bool Cuts(const QComboBox& box, const QString& text);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    explicit CChoiceWidth(QComboBox* pBox);
    void Update();

    QComboBox* m_pBox;
};
