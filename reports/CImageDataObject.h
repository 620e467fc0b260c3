#pragma once

class CCvRichEditCtrl;
class QImage;

// Places pictures in the report viewer. The viewer takes a copy of the
// picture, so the caller keeps its image and may place it again elsewhere:
// each placing gives an independent picture.
class CImageDataObject
{
public:
    // Puts the picture in place of the viewer's current selection; false
    // when the viewer refuses it (a null picture).
    static bool InsertBitmap(CCvRichEditCtrl* pRichEdit, const QImage& bitmap);
};
