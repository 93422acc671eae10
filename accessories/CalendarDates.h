#pragma once
// Date arithmetic of the calendar window, apart from any widget.

#include <QDate>

namespace CalendarDates {

// The ISO 8601 week of the date: weeks begin on Monday and week 1 holds the
// year's first Thursday, so early January may lie in week 52 or 53 of the year
// before and late December in week 1 of the next.
int weekNumber(QDate date);

// The date a number of years away; 29 February becomes 28 February first.
QDate movedByYears(QDate date, int years);

// The date a number of months away (across year ends); a day that the new
// month does not have becomes its last day.
QDate movedByMonths(QDate date, int months);

// The weekday that follows as the grid's first column: Monday, ..., Sunday, Monday.
Qt::DayOfWeek nextFirstWeekday(Qt::DayOfWeek day);

}  // namespace CalendarDates
