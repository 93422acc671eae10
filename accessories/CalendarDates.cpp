/*
 * Pure functions on dates and grid positions that keep no state; the grid's cells come from the
 * weekday of the 1st and the chosen first column.
 */
#include "accessories/CalendarDates.h"

#include <algorithm>

namespace CalendarDates {

int weekNumber(QDate date)
{
    // Thursday of the date's week decides the year the week belongs to.
    const QDate thursday = date.addDays(Qt::Thursday - date.dayOfWeek());
    // Friday 1 January 2021 has its Thursday on 31 December 2020, day 366, so the result is 365 /
    // 7 + 1 = 53.
    return (thursday.dayOfYear() - 1) / 7 + 1;
}

QDate movedByYears(QDate date, int years)
{
    if (date.month() == 2 && date.day() == 29)
        date = QDate(date.year(), 2, 28);
    return QDate(date.year() + years, date.month(), date.day());
}

QDate movedByMonths(QDate date, int months)
{
    // Counts months from year 0, so year ends need no special case: December 2023 plus one is
    // 24288, which gives 2024 and month 1.
    const int index = date.year() * 12 + (date.month() - 1) + months;
    const int year = index / 12;
    const int month = index % 12 + 1;
    const int lastDay = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, std::min(date.day(), lastDay));
}

Qt::DayOfWeek nextFirstWeekday(Qt::DayOfWeek day)
{
    return day == Qt::Sunday ? Qt::Monday : static_cast<Qt::DayOfWeek>(day + 1);
}

int columnOf(Qt::DayOfWeek day, Qt::DayOfWeek firstWeekday)
{
    // Adding seven keeps the remainder from going negative: Monday in a Sunday-first grid gives (1
    // - 7 + 7) % 7 = 1.
    return (day - firstWeekday + GridColumns) % GridColumns;
}

QDate dateInCell(int year, int month, Qt::DayOfWeek firstWeekday, int row, int column)
{
    const QDate first(year, month, 1);
    if (!first.isValid() || row < 0 || row >= GridWeeks || column < 0 || column >= GridColumns)
        return {};
    // If the 1st falls in column 3, row 0 and column 3 give day 1, and the cells before it give 0
    // or less.
    const int day = row * GridColumns + column - columnOf(Qt::DayOfWeek(first.dayOfWeek()), firstWeekday) + 1;
    if (day < 1 || day > first.daysInMonth())
        return {};
    return QDate(year, month, day);
}

}  // namespace CalendarDates
