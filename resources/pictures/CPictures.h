#pragma once
// The pictures drawn at build time, embedded as Qt resources ":/pictures/<id>.png".

#include <QImage>
#include <QString>

// Makes the embedded pictures reachable; safe to call more than once.
void CtInitPictures();

// ":/pictures/<id>.png"
QString PicturePath(int nId);

// The picture of that number, or a null image when the program has none.
QImage LoadPicture(int nId);
