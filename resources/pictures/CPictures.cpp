/*
 * Loads pictures by number from the embedded resources, registering those once, before the first
 * read.
 */
#include "CPictures.h"

static void InitResource()
{
    Q_INIT_RESOURCE(ct_pictures);
}

void CtInitPictures()
{
    static const bool done = (InitResource(), true);
    (void)done;
}

QString PicturePath(int nId)
{
    return QStringLiteral(":/pictures/%1.png").arg(nId);
}

QImage LoadPicture(int nId)
{
    CtInitPictures();
    return QImage(PicturePath(nId));
}
