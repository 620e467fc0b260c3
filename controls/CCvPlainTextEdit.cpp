/*
 * Both mime-data overrides run one shared check first, so the base class is reached neither when
 * asking nor when inserting without a format.
 */
#include "controls/CCvPlainTextEdit.h"

#include <QMimeData>

namespace {

bool OffersAFormat(const QMimeData* pSource)
{
    // Null counts as offering nothing; testing it first keeps formats() from being called on it.
    return pSource && !pSource->formats().isEmpty();
}

} // namespace

CCvPlainTextEdit::CCvPlainTextEdit(QWidget* pParent) : QPlainTextEdit(pParent) {}

bool CCvPlainTextEdit::canInsertFromMimeData(const QMimeData* pSource) const
{
    return OffersAFormat(pSource) && QPlainTextEdit::canInsertFromMimeData(pSource);
}

void CCvPlainTextEdit::insertFromMimeData(const QMimeData* pSource)
{
    if (OffersAFormat(pSource))
        QPlainTextEdit::insertFromMimeData(pSource);
}
