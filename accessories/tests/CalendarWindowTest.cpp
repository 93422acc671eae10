// The calendar window: what it shows at opening, its move buttons and the
// choice of the first weekday, driven through its controls.

#include "accessories/Calendar.h"
#include "accessories/CalendarDates.h"
#include "testing/FailingHandlers.h"
#include "testing/TestSupport.h"

#include <algorithm>

#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// Whether a cell of the grid's picture is one colour inside its grid lines:
// an empty cell is, a cell with a number or a name is not.
bool uniform(const QImage& picture, const QRect& cell)
{
    const QRect inside = cell.adjusted(2, 2, -2, -2);
    const QRgb first = picture.pixel(inside.topLeft());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (picture.pixel(x, y) != first)
                return false;
    return true;
}

void clickCell(MonthGrid* grid, int row, int column, bool twice = false)
{
    const QPoint centre = grid->cellRect(row, column).center();
    if (twice)
        QTest::mouseDClick(grid, Qt::LeftButton, {}, centre);
    else
        QTest::mouseClick(grid, Qt::LeftButton, {}, centre);
}

}  // namespace

class CalendarWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnTodayWithWeeksFromMonday();
    void buttons_data();
    void buttons();
    void clickingADayShowsItsWeek();
    void buttonsFitTheirCaptions();
    void neighbouringMonthsCellsAreEmptyAndInert();
    void monthGridPlacesTheFirstInTheFirstRow_data();
    void monthGridPlacesTheFirstInTheFirstRow();
    void arrowKeysMoveWithinTheMonth();
    void pageKeysMoveAMonth();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void startDayCyclesWithoutTouchingTheDate();
    void runCalendarOpensModallyAndFrees();
    void aFailingHandlerIsReportedAndTheWindowGoesOn();
};

void CalendarWindowTest::opensOnTodayWithWeeksFromMonday()
{
    TForm8 form(nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("Tessaly Calendar"));
    QCOMPARE(form.Calendar1->selectedDate(), QDate::currentDate());
    QCOMPARE(form.Calendar1->firstDayOfWeek(), Qt::Monday);
    // The header names the weekdays shortly, from Monday on.
    for (int column = 0; column < 7; ++column)
        QCOMPARE(form.Calendar1->headerText(column),
                 form.Calendar1->locale().dayName(column + 1, QLocale::ShortFormat));
    QCOMPARE(form.Calendar1->objectName(), QStringLiteral("Calendar1"));
    // The design width is the least: the window widens with its buttons.
    QCOMPARE(form.Calendar1->pos(), QPoint(8, 8));
    QCOMPARE(form.Calendar1->height(), 129);
    QCOMPARE(form.Calendar1->width(), std::max(393, form.width() - 16));
    QCOMPARE(form.Calendar1->font().pixelSize(), 11);
    QCOMPARE(form.ThisDay->text(), QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
    QCOMPARE(form.Week->text(), QString::number(QDate::currentDate().weekNumber()));
}

void CalendarWindowTest::buttons_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("week");
    // clang-format off
    QTest::newRow("Next Month from 31 Jan 2001") << QDate(2001, 1, 31) << "Next Month >" << QDate(2001, 2, 28) << "9";
    QTest::newRow("Next Month from 31 Jan 2000") << QDate(2000, 1, 31) << "Next Month >" << QDate(2000, 2, 29) << "9";
    QTest::newRow("Next Month from December") << QDate(2004, 12, 31) << "Next Month >" << QDate(2005, 1, 31) << "5";
    QTest::newRow("Last Month from 31 Mar 2001") << QDate(2001, 3, 31) << "< Last Month" << QDate(2001, 2, 28) << "9";
    QTest::newRow("Last Month from January") << QDate(2005, 1, 3) << "< Last Month" << QDate(2004, 12, 3) << "49";
    QTest::newRow("Next Year from 29 Feb 2000") << QDate(2000, 2, 29) << "Next Year >" << QDate(2001, 2, 28) << "9";
    QTest::newRow("Last Year from 29 Feb 2000") << QDate(2000, 2, 29) << "< Last Year" << QDate(1999, 2, 28) << "8";
    QTest::newRow("Next Year into week 53") << QDate(2003, 12, 31) << "Next Year >" << QDate(2004, 12, 31) << "53";
    QTest::newRow("Now") << QDate(1999, 1, 1) << "Now" << QDate::currentDate() << QString::number(QDate::currentDate().weekNumber());
    // clang-format on
}

void CalendarWindowTest::buttons()
{
    QFETCH(QDate, from);
    QFETCH(QString, button);
    QFETCH(QDate, to);
    QFETCH(QString, week);
    TForm8 form(nullptr);
    form.show();
    form.Calendar1->setSelectedDate(from);
    QToolButton* target = nullptr;
    for (QToolButton* b : form.findChildren<QToolButton*>())
        if (b->text() == button)
            target = b;
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(form.Calendar1->selectedDate(), to);
    QCOMPARE(form.Calendar1->yearShown(), to.year());
    QCOMPARE(form.Calendar1->monthShown(), to.month());
    QCOMPARE(form.Week->text(), week);
    QCOMPARE(form.ThisDay->text(), QLocale().toString(to, QLocale::LongFormat));
}

void CalendarWindowTest::clickingADayShowsItsWeek()
{
    TForm8 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Calendar1->setSelectedDate(QDate(1999, 1, 4));
    // Weeks from Monday: 1 January 1999, a Friday, sits in the first week row,
    // fifth column.
    QCOMPARE(form.Calendar1->dateAt(0, 4), QDate(1999, 1, 1));
    clickCell(form.Calendar1, 0, 4);
    QCOMPARE(form.Calendar1->selectedDate(), QDate(1999, 1, 1));
    QCOMPARE(form.Week->text(), QStringLiteral("53"));
}

void CalendarWindowTest::buttonsFitTheirCaptions()
{
    TForm8 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    struct Design {
        QToolButton* button;
        int left;
        int width;
    };
    const Design designs[] = {{form.SpeedButton1, 8, 73},   {form.SpeedButton4, 88, 73},
                              {form.SpeedButton2, 168, 73}, {form.SpeedButton5, 248, 73},
                              {form.SpeedButton3, 328, 73}, {form.SpeedButton6, 128, 153}};
    for (const Design& design : designs) {
        QToolButton* b = design.button;
        // The caption in the font actually used fits, and the design size is the least.
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) < b->width(), qPrintable(b->text()));
        QVERIFY(b->width() >= design.width);
        QCOMPARE(b->height(), 25);
        QVERIFY(b->x() >= design.left);
        QVERIFY2(form.rect().contains(b->geometry()), qPrintable(b->text()));
    }
    // The move row keeps its order without overlaps.
    for (int i = 1; i < 5; ++i)
        QVERIFY(designs[i].button->x() > designs[i - 1].button->geometry().right());
    QVERIFY(form.Calendar1->geometry().right() < form.width());
}

void CalendarWindowTest::neighbouringMonthsCellsAreEmptyAndInert()
{
    TForm8 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // April 2004 begins on a Thursday and ends on a Friday: the first week row
    // has three empty cells before the 1st, the fifth two after the 30th.
    form.Calendar1->setSelectedDate(QDate(2004, 4, 10));
    MonthGrid* grid = form.Calendar1;
    struct Cell {
        int row;
        int column;
    };
    const Cell empties[] = {{0, 0}, {0, 2}, {4, 5}, {4, 6}, {5, 0}};
    const Cell first{0, 3};
    const Cell last{4, 4};
    QCOMPARE(grid->dateAt(first.row, first.column), QDate(2004, 4, 1));
    QCOMPARE(grid->dateAt(last.row, last.column), QDate(2004, 4, 30));
    const QImage picture = grid->grab().toImage();
    for (const Cell& empty : empties) {
        QVERIFY(!grid->dateAt(empty.row, empty.column).isValid());
        QVERIFY(uniform(picture, grid->cellRect(empty.row, empty.column)));
    }
    QVERIFY(!uniform(picture, grid->cellRect(first.row, first.column)));  // a day shows its number
    QVERIFY(!uniform(picture, grid->cellRect(last.row, last.column)));
    for (const Cell& empty : empties) {
        clickCell(grid, empty.row, empty.column);
        clickCell(grid, empty.row, empty.column, true);
        QCOMPARE(grid->selectedDate(), QDate(2004, 4, 10));
        QCOMPARE(grid->monthShown(), 4);
    }
    clickCell(grid, first.row, first.column);
    QCOMPARE(grid->selectedDate(), QDate(2004, 4, 1));
}

void CalendarWindowTest::monthGridPlacesTheFirstInTheFirstRow_data()
{
    QTest::addColumn<int>("firstWeekday");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("firstColumn");  // of the 1st, in the first week row
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("lastColumn");
    // clang-format off
    QTest::newRow("March 2004 from Monday, 1st on the first weekday") << 1 << 2004 << 3 << 0 << 4 << 2;
    QTest::newRow("February 2004 from Monday, 1st on the last weekday") << 1 << 2004 << 2 << 6 << 4 << 6;
    QTest::newRow("February 2010 from Monday, four full rows") << 1 << 2010 << 2 << 0 << 3 << 6;
    QTest::newRow("August 2004 from Monday, all six rows") << 1 << 2004 << 8 << 6 << 5 << 1;
    QTest::newRow("March 2004 from Sunday") << 7 << 2004 << 3 << 1 << 4 << 3;
    QTest::newRow("February 2015 from Sunday, 1st on the first weekday") << 7 << 2015 << 2 << 0 << 3 << 6;
    QTest::newRow("September 2004 from Wednesday, 1st on the first weekday") << 3 << 2004 << 9 << 0 << 4 << 1;
    QTest::newRow("September 2004 from Saturday") << 6 << 2004 << 9 << 4 << 4 << 5;
    // clang-format on
}

void CalendarWindowTest::monthGridPlacesTheFirstInTheFirstRow()
{
    QFETCH(int, firstWeekday);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, firstColumn);
    QFETCH(int, lastRow);
    QFETCH(int, lastColumn);
    const int days = QDate(year, month, 1).daysInMonth();
    QCOMPARE(lastRow * 7 + lastColumn - firstColumn + 1, days);  // the row of the table is sound

    TForm8 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    MonthGrid* grid = form.Calendar1;
    for (int presses = 0; presses < 7 && grid->firstDayOfWeek() != firstWeekday; ++presses)
        QTest::mouseClick(form.SpeedButton6, Qt::LeftButton);
    QCOMPARE(int(grid->firstDayOfWeek()), firstWeekday);
    for (int column = 0; column < 7; ++column)
        QCOMPARE(grid->headerText(column),
                 grid->locale().dayName((firstWeekday - 1 + column) % 7 + 1, QLocale::ShortFormat));

    grid->setSelectedDate(QDate(year, month, 15));
    const QImage picture = grid->grab().toImage();
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            const int day = row * 7 + column - firstColumn + 1;
            const bool inMonth = day >= 1 && day <= days;
            const QString where = QStringLiteral("row %1, column %2").arg(row).arg(column);
            QVERIFY2(uniform(picture, grid->cellRect(row, column)) == !inMonth, qPrintable(where));
            QCOMPARE(grid->dateAt(row, column), inMonth ? QDate(year, month, day) : QDate());
            // A click on a day selects it and shows it; one on an empty cell
            // changes nothing, not even the labels.
            const QDate before(year, month, day == 15 ? 16 : 15);
            grid->setSelectedDate(before);
            form.ThisDay->setText(QStringLiteral("-"));
            form.Week->setText(QStringLiteral("-"));
            clickCell(grid, row, column);
            const QDate after = inMonth ? QDate(year, month, day) : before;
            QVERIFY2(grid->selectedDate() == after, qPrintable(where));
            QCOMPARE(grid->monthShown(), month);
            QCOMPARE(form.ThisDay->text(), inMonth ? QLocale().toString(after, QLocale::LongFormat) : "-");
            QCOMPARE(form.Week->text(), inMonth ? QString::number(after.weekNumber()) : "-");
        }
    }
}

void CalendarWindowTest::arrowKeysMoveWithinTheMonth()
{
    TForm8 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    MonthGrid* grid = form.Calendar1;
    grid->setSelectedDate(QDate(2004, 3, 31));
    struct Step {
        Qt::Key key;
        QDate to;
    };
    // March 2004 from Monday: the 31st is a Wednesday in the fifth week row,
    // the 1st a Monday in the first.
    const Step steps[] = {
        {Qt::Key_Right, QDate(2004, 3, 31)}, {Qt::Key_Down, QDate(2004, 3, 31)}, {Qt::Key_Left, QDate(2004, 3, 30)},
        {Qt::Key_Up, QDate(2004, 3, 23)},    {Qt::Key_Home, QDate(2004, 3, 1)},  {Qt::Key_Left, QDate(2004, 3, 1)},
        {Qt::Key_Up, QDate(2004, 3, 1)},     {Qt::Key_Down, QDate(2004, 3, 8)},  {Qt::Key_Right, QDate(2004, 3, 9)},
        {Qt::Key_End, QDate(2004, 3, 31)},
    };
    for (const Step& step : steps) {
        QTest::keyClick(grid, step.key);
        QCOMPARE(grid->selectedDate(), step.to);
        QCOMPARE(grid->monthShown(), 3);
        QCOMPARE(form.ThisDay->text(), QLocale().toString(step.to, QLocale::LongFormat));
        // The selected day's cell, and only it, is filled with the highlight.
        const QImage picture = grid->grab().toImage();
        const QRgb highlight = grid->palette().color(QPalette::Highlight).rgb();
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 7; ++column) {
                const QPoint corner = grid->cellRect(row, column).topLeft() + QPoint(1, 1);
                QCOMPARE(picture.pixel(corner) == highlight, grid->dateAt(row, column) == step.to);
            }
    }
}

void CalendarWindowTest::pageKeysMoveAMonth()
{
    TForm8 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    MonthGrid* grid = form.Calendar1;
    grid->setFocus();
    grid->setSelectedDate(QDate(2004, 3, 31));
    // The day stays, or becomes the last of a shorter month; across the year's end too.
    const std::pair<Qt::Key, QDate> steps[] = {
        {Qt::Key_PageUp, QDate(2004, 2, 29)},   {Qt::Key_PageUp, QDate(2004, 1, 29)},
        {Qt::Key_PageUp, QDate(2003, 12, 29)},  {Qt::Key_PageDown, QDate(2004, 1, 29)},
        {Qt::Key_PageDown, QDate(2004, 2, 29)}, {Qt::Key_PageDown, QDate(2004, 3, 29)},
    };
    for (const auto& [key, to] : steps) {
        QTest::keyClick(grid, key);
        QCOMPARE(grid->selectedDate(), to);
        QCOMPARE(grid->yearShown(), to.year());
        QCOMPARE(grid->monthShown(), to.month());
        QCOMPARE(form.ThisDay->text(), QLocale().toString(to, QLocale::LongFormat));
        QCOMPARE(form.Week->text(), QString::number(CalendarDates::weekNumber(to)));
    }
}

void CalendarWindowTest::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QDate>("to");  // from 31 January 2001
    // clang-format off
    QTest::newRow("Next Month > by Return") << "SpeedButton5" << int(Qt::Key_Return) << QDate(2001, 2, 28);
    QTest::newRow("< Last Month by Enter") << "SpeedButton4" << int(Qt::Key_Enter) << QDate(2000, 12, 31);
    QTest::newRow("Next Year >") << "SpeedButton3" << int(Qt::Key_Return) << QDate(2002, 1, 31);
    QTest::newRow("< Last Year") << "SpeedButton1" << int(Qt::Key_Return) << QDate(2000, 1, 31);
    QTest::newRow("Now") << "SpeedButton2" << int(Qt::Key_Return) << QDate::currentDate();
    // clang-format on
}

void CalendarWindowTest::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QDate, to);
    TForm8 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Calendar1->setSelectedDate(QDate(2001, 1, 31));
    auto* focused = form.findChild<QToolButton*>(button);
    QVERIFY(focused);
    focused->setFocus(Qt::TabFocusReason);
    QCOMPARE(form.focusWidget(), focused);
    QTest::keyClick(&form, Qt::Key(key));
    QCOMPARE(form.Calendar1->selectedDate(), to);
    QCOMPARE(form.ThisDay->text(), QLocale().toString(to, QLocale::LongFormat));
    QVERIFY(form.isVisible());  // Enter does not close the window

    // The first weekday button, by Enter too; Enter on the grid presses nothing.
    form.SpeedButton6->setFocus(Qt::TabFocusReason);
    QTest::keyClick(&form, Qt::Key_Return);
    QCOMPARE(form.Calendar1->firstDayOfWeek(), Qt::Tuesday);
    form.Calendar1->setFocus();
    QTest::keyClick(form.Calendar1, Qt::Key_Return);
    QCOMPARE(form.Calendar1->selectedDate(), to);
    QCOMPARE(form.Calendar1->firstDayOfWeek(), Qt::Tuesday);
}

void CalendarWindowTest::startDayCyclesWithoutTouchingTheDate()
{
    TForm8 form(nullptr);
    form.show();
    form.Calendar1->setSelectedDate(QDate(2004, 12, 31));
    const QString dateText = form.ThisDay->text();
    QCOMPARE(form.Week->text(), QStringLiteral("53"));
    const Qt::DayOfWeek order[] = {Qt::Tuesday,  Qt::Wednesday, Qt::Thursday, Qt::Friday,
                                   Qt::Saturday, Qt::Sunday,    Qt::Monday};
    for (Qt::DayOfWeek expected : order) {
        QTest::mouseClick(form.SpeedButton6, Qt::LeftButton);
        QCOMPARE(form.Calendar1->firstDayOfWeek(), expected);
        // The header's first column names the new first weekday.
        QCOMPARE(form.Calendar1->headerText(0), form.Calendar1->locale().dayName(expected, QLocale::ShortFormat));
        QCOMPARE(form.Calendar1->selectedDate(), QDate(2004, 12, 31));
        QCOMPARE(form.ThisDay->text(), dateText);
        QCOMPARE(form.Week->text(), QStringLiteral("53"));
    }
}

void CalendarWindowTest::runCalendarOpensModallyAndFrees()
{
    QWidget owner;
    QPointer<TForm8> seen;
    bool weeksFromMonday = false;
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<TForm8*>(QApplication::activeModalWidget());
        if (seen) {
            weeksFromMonday = seen->Calendar1->firstDayOfWeek() == Qt::Monday;
            seen->close();
        }
    });
    const TestSupport::ModalGuard guard(10000);
    runCalendar(&owner);
    QVERIFY(weeksFromMonday);
    QVERIFY(seen.isNull());  // destroyed after use
    QVERIFY(owner.findChildren<TForm8*>().isEmpty());
}

void CalendarWindowTest::aFailingHandlerIsReportedAndTheWindowGoesOn()
{
    TForm8 form(nullptr);
    form.show();
    form.Calendar1->setSelectedDate(QDate(2004, 12, 31));
    {
        const TestSupport::FailingHandlers failing(&form, QStringLiteral("Out of paper"));
        QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
        QCOMPARE(failing.boxes().size(), 1);
        QCOMPARE(failing.boxes()[0].kind, Dialogs::Kind::ApplicationError);
        QCOMPARE(failing.boxes()[0].text, QStringLiteral("Out of paper."));
    }
    QVERIFY(form.isVisible());
    QCOMPARE(form.Calendar1->selectedDate(), QDate(2004, 12, 31));
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    QCOMPARE(form.Calendar1->selectedDate(), QDate(2005, 12, 31));
}

TESSALY_WIDGET_TEST_MAIN(CalendarWindowTest, QApplication)
#include "CalendarWindowTest.moc"
