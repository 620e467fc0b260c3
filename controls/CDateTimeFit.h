#pragma once

class QDateTimeEdit;

// A date or time box is as wide as its widest text: the box measures only
// the first and last date of its range, whose month and weekday names need
// not be the longest ("Wednesday, 26 December" outgrows "Monday, 1 May").
// Called again after the format or the range changed.
void FitToLongestText(QDateTimeEdit* pEdit);
// The widest text the box can show in its format over its range's years, in
// its font.
int LongestTextWidth(const QDateTimeEdit* pEdit);
