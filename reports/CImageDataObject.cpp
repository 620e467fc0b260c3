/*
 * Hands pictures on to the viewer's own insertion.
 */
#include "reports/CImageDataObject.h"

#include "controls/CCvRichEditCtrl.h"

#include <QImage>

bool CImageDataObject::InsertBitmap(CCvRichEditCtrl* pRichEdit, const QImage& bitmap)
{
    // A null viewer gives false, without a call.
    return pRichEdit && pRichEdit->InsertPicture(bitmap);
}
