#pragma once

#include <QImage>
#include <QString>

#include <functional>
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
    // The table rows of the whole content, about, when its source knows
    // them before it has made them (0: not known). A beginning handed on
    // for the first page, and an end made alone, tell those of the whole
    // they are part of: the viewer's scroll bar stands for the whole while
    // only they are shown.
    size_t rows = 0;
};

// What a source hands on while it makes a content: its beginning (some rows
// of its tables and the pictures to place in them) for a first page, and
// its text a piece at a time, in order, each piece ending after a whole row
// (the content it returns then holds only the rest of its text). Either may
// be empty: the source then hands nothing on that way.
struct CRichStream
{
    std::function<void(const CRichContent& head)> head;
    std::function<void(QString&& piece)> piece;
};
