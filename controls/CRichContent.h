#pragma once

#include <QImage>
#include <QString>

#include <vector>

// A picture to put in place of a text of a content: of its first
// occurrence, or of every one.
struct CRichPlacing
{
    QString text;
    QImage image;
    bool every = false;
};

// What a viewer shows: RTF text and the pictures to place in it. A plain
// value, so it can be made off the window's thread and handed over.
struct CRichContent
{
    QString text;
    std::vector<CRichPlacing> placings;
};
