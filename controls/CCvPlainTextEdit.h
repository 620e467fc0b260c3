#pragma once

#include <QPlainTextEdit>

// A plain text box whose paste and drop ignore data that offers no format.
// An empty X11 clipboard still hands out a data object, one without any
// format, and the text control of Qt 6.4 reads the first format of what it
// pastes without looking: Ctrl+V into an empty clipboard would crash.
class CCvPlainTextEdit : public QPlainTextEdit
{
public:
    explicit CCvPlainTextEdit(QWidget* pParent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* pSource) const override;
    void insertFromMimeData(const QMimeData* pSource) override;
};
