// The calendar window: what it shows at opening, its move buttons and the
// choice of the first weekday, driven through its controls.

#include "accessories/Calendar.h"
#include "testing/TestSupport.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

class CalendarWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnTodayWithWeeksFromMonday();
    void buttons_data();
    void buttons();
    void clickingADayShowsItsWeek();
    void buttonsFitTheirCaptions();
    void neighbouringMonthsCellsAreEmptyAndInert();
    void startDayCyclesWithoutTouchingTheDate();
    void runCalendarOpensModallyAndFrees();
};

void CalendarWindowTest::opensOnTodayWithWeeksFromMonday()
{
    TForm8 form(nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("Tessaly Calendar"));
    QCOMPARE(form.Calendar1->selectedDate(), QDate::currentDate());
    QCOMPARE(form.Calendar1->firstDayOfWeek(), Qt::Monday);
    QCOMPARE(form.Calendar1->horizontalHeaderFormat(), QCalendarWidget::ShortDayNames);
    QCOMPARE(form.ThisDay->text(), QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
    QCOMPARE(form.Week->text(), QString::number(QDate::currentDate().weekNumber()));
}

void CalendarWindowTest::buttons_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("week");
    QTest::newRow("Next Month from 31 Jan 2001") << QDate(2001, 1, 31) << "Next Month >" << QDate(2001, 2, 28) << "9";
    QTest::newRow("Next Month from 31 Jan 2000") << QDate(2000, 1, 31) << "Next Month >" << QDate(2000, 2, 29) << "9";
    QTest::newRow("Next Month from December") << QDate(2004, 12, 31) << "Next Month >" << QDate(2005, 1, 31) << "5";
    QTest::newRow("Last Month from 31 Mar 2001") << QDate(2001, 3, 31) << "< Last Month" << QDate(2001, 2, 28) << "9";
    QTest::newRow("Last Month from January") << QDate(2005, 1, 3) << "< Last Month" << QDate(2004, 12, 3) << "49";
    QTest::newRow("Next Year from 29 Feb 2000") << QDate(2000, 2, 29) << "Next Year >" << QDate(2001, 2, 28) << "9";
    QTest::newRow("Last Year from 29 Feb 2000") << QDate(2000, 2, 29) << "< Last Year" << QDate(1999, 2, 28) << "8";
    QTest::newRow("Next Year into week 53") << QDate(2003, 12, 31) << "Next Year >" << QDate(2004, 12, 31) << "53";
    QTest::newRow("Now") << QDate(1999, 1, 1) << "Now" << QDate::currentDate()
                         << QString::number(QDate::currentDate().weekNumber());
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
    auto* grid = form.Calendar1->findChild<QTableView*>();
    QVERIFY(grid);
    // Weeks from Monday: 1 January 1999, a Friday, sits in the first week row,
    // fifth column (the header is row 0).
    const QModelIndex friday = grid->model()->index(1, 4);
    QCOMPARE(grid->model()->data(friday).toInt(), 1);
    const QRect cell = grid->visualRect(friday);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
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
    // March 2004 begins on a Monday: Qt's grid shows the last week of February
    // above it, and April's first days below.
    form.Calendar1->setSelectedDate(QDate(2004, 3, 10));
    auto* grid = form.Calendar1->findChild<QTableView*>();
    QVERIFY(grid);
    QAbstractItemModel* model = grid->model();
    const QModelIndex february = model->index(1, 0);  // 23 February
    const QModelIndex april = model->index(6, 6);     // 4 April
    const QModelIndex march = model->index(2, 0);     // 1 March
    QCOMPARE(model->data(february).toInt(), 23);
    QCOMPARE(model->data(april).toInt(), 4);
    QCOMPARE(model->data(march).toInt(), 1);
    const QImage picture = grid->viewport()->grab().toImage();
    const auto uniform = [&](const QModelIndex& index) {
        const QRect cell = grid->visualRect(index).adjusted(2, 2, -2, -2);
        const QRgb first = picture.pixel(cell.topLeft());
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (picture.pixel(x, y) != first)
                    return false;
        return true;
    };
    QVERIFY(uniform(february));
    QVERIFY(uniform(april));
    QVERIFY(!uniform(march));  // a day of the month shows its number
    for (const QModelIndex& empty : {february, april}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(empty).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(empty).center());
        QCOMPARE(form.Calendar1->selectedDate(), QDate(2004, 3, 10));
        QCOMPARE(form.Calendar1->monthShown(), 3);
    }
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(march).center());
    QCOMPARE(form.Calendar1->selectedDate(), QDate(2004, 3, 1));
}

void CalendarWindowTest::startDayCyclesWithoutTouchingTheDate()
{
    TForm8 form(nullptr);
    form.show();
    form.Calendar1->setSelectedDate(QDate(2004, 12, 31));
    const QString dateText = form.ThisDay->text();
    QCOMPARE(form.Week->text(), QStringLiteral("53"));
    auto* grid = form.Calendar1->findChild<QTableView*>();
    QVERIFY(grid);
    const Qt::DayOfWeek order[] = {Qt::Tuesday,  Qt::Wednesday, Qt::Thursday, Qt::Friday,
                                   Qt::Saturday, Qt::Sunday,    Qt::Monday};
    for (Qt::DayOfWeek expected : order) {
        QTest::mouseClick(form.SpeedButton6, Qt::LeftButton);
        QCOMPARE(form.Calendar1->firstDayOfWeek(), expected);
        // The header's first column names the new first weekday.
        QCOMPARE(grid->model()->data(grid->model()->index(0, 0)).toString(),
                 form.Calendar1->locale().dayName(expected, QLocale::ShortFormat));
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
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    guard.start(10000);
    runCalendar(&owner);
    QVERIFY(weeksFromMonday);
    QVERIFY(seen.isNull());  // destroyed after use
    QVERIFY(owner.findChildren<TForm8*>().isEmpty());
}

TESSALY_WIDGET_TEST_MAIN(CalendarWindowTest, QApplication)
#include "CalendarWindowTest.moc"
