#pragma once

#include <QString>

// What the data manager has to tell the user in the middle of an edit: a
// refusal that the user can only acknowledge. The program shows it in a
// message box with the exclamation icon; a manager without a notifier tells
// nobody and goes on exactly as after the acknowledgement.
class CManagerNotifier
{
public:
    virtual ~CManagerNotifier() = default;
    virtual void ShowExclamation(const QString& caption, const QString& text) = 0;
};
