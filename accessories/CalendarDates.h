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

// The month grid: six week rows of seven columns, the first row holding the
// 1st of the month in its weekday's column, the cells around the month empty.
constexpr int GridColumns = 7;
constexpr int GridWeeks = 6;

// The column of a weekday when the grid's weeks begin on firstWeekday.
int columnOf(Qt::DayOfWeek day, Qt::DayOfWeek firstWeekday);

// The date in a cell (week row 0 to 5, column 0 to 6) of the grid of a month;
// invalid for a cell outside the month.
QDate dateInCell(int year, int month, Qt::DayOfWeek firstWeekday, int row, int column);

}  // namespace CalendarDates
