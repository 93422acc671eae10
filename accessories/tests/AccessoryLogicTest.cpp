// The arithmetic behind the accessory windows: week numbers and date moves of
// the calendar, the converter's bitmap names, the about box's memory texts.

#include "accessories/BitmapName.h"
#include "accessories/CalendarDates.h"
#include "accessories/MemoryFigures.h"
#include "platform/system/MemoryStatus.h"

#include <QTest>

class AccessoryLogicTest : public QObject {
    Q_OBJECT

private slots:
    void weekNumber_data();
    void weekNumber();
    void weekNumberAgreesWithQtAllYear();
    void moves_data();
    void moves();
    void sevenStartDaysComeBackToMonday();
    void bitmapName_data();
    void bitmapName();
    void memoryTexts_data();
    void memoryTexts();
    void memoryLoadText();
    void meminfo();
};

void AccessoryLogicTest::weekNumber_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("week");
    // clang-format off
    QTest::newRow("Thursday 1 Jan 2004") << QDate(2004, 1, 1) << 1;
    QTest::newRow("Monday 5 Jan 2004") << QDate(2004, 1, 5) << 2;
    QTest::newRow("Friday 1 Jan 1999, last week of 1998") << QDate(1999, 1, 1) << 53;
    QTest::newRow("Monday 4 Jan 1999") << QDate(1999, 1, 4) << 1;
    QTest::newRow("Monday 31 Dec 2001, first week of 2002") << QDate(2001, 12, 31) << 1;
    QTest::newRow("Friday 31 Dec 2004") << QDate(2004, 12, 31) << 53;
    QTest::newRow("Sunday 1 Jan 2006, last week of 2005") << QDate(2006, 1, 1) << 52;
    QTest::newRow("Sunday 3 Jan 2010, week 53 of 2009") << QDate(2010, 1, 3) << 53;
    QTest::newRow("Sunday 4 Jan 2004 ends week 1") << QDate(2004, 1, 4) << 1;
    QTest::newRow("Wednesday 29 Feb 2012") << QDate(2012, 2, 29) << 9;
    // clang-format on
}

void AccessoryLogicTest::weekNumber()
{
    QFETCH(QDate, date);
    QFETCH(int, week);
    QCOMPARE(CalendarDates::weekNumber(date), week);
}

// Every day of twelve years against an independent count.
void AccessoryLogicTest::weekNumberAgreesWithQtAllYear()
{
    for (QDate d(1998, 1, 1); d < QDate(2010, 1, 1); d = d.addDays(1))
        QCOMPARE(CalendarDates::weekNumber(d), d.weekNumber());
}

void AccessoryLogicTest::moves_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("to");
    // clang-format off
    QTest::newRow("next month from 31 Jan 2001") << QDate(2001, 1, 31) << 0 << 1 << QDate(2001, 2, 28);
    QTest::newRow("next month from 31 Jan 2000") << QDate(2000, 1, 31) << 0 << 1 << QDate(2000, 2, 29);
    QTest::newRow("next month from 31 Mar") << QDate(2001, 3, 31) << 0 << 1 << QDate(2001, 4, 30);
    QTest::newRow("next month across the year") << QDate(2001, 12, 31) << 0 << 1 << QDate(2002, 1, 31);
    QTest::newRow("last month across the year") << QDate(2001, 1, 15) << 0 << -1 << QDate(2000, 12, 15);
    QTest::newRow("last month from 31 Mar 2000") << QDate(2000, 3, 31) << 0 << -1 << QDate(2000, 2, 29);
    QTest::newRow("last month from 30 May") << QDate(2001, 5, 30) << 0 << -1 << QDate(2001, 4, 30);
    QTest::newRow("next year from 29 Feb 2000") << QDate(2000, 2, 29) << 1 << 0 << QDate(2001, 2, 28);
    QTest::newRow("last year from 29 Feb 2000") << QDate(2000, 2, 29) << -1 << 0 << QDate(1999, 2, 28);
    QTest::newRow("four years on from 29 Feb 2000") << QDate(2000, 2, 29) << 4 << 0 << QDate(2004, 2, 28);
    QTest::newRow("next year from 28 Feb 2003") << QDate(2003, 2, 28) << 1 << 0 << QDate(2004, 2, 28);
    QTest::newRow("next year keeps 31 Dec") << QDate(2003, 12, 31) << 1 << 0 << QDate(2004, 12, 31);
    // clang-format on
}

void AccessoryLogicTest::moves()
{
    QFETCH(QDate, from);
    QFETCH(int, years);
    QFETCH(int, months);
    QFETCH(QDate, to);
    const QDate moved = years ? CalendarDates::movedByYears(from, years) : CalendarDates::movedByMonths(from, months);
    QCOMPARE(moved, to);
}

void AccessoryLogicTest::sevenStartDaysComeBackToMonday()
{
    const Qt::DayOfWeek expected[] = {Qt::Tuesday,  Qt::Wednesday, Qt::Thursday, Qt::Friday,
                                      Qt::Saturday, Qt::Sunday,    Qt::Monday};
    Qt::DayOfWeek day = Qt::Monday;
    for (Qt::DayOfWeek next : expected) {
        day = CalendarDates::nextFirstWeekday(day);
        QCOMPARE(day, next);
    }
}

void AccessoryLogicTest::bitmapName_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("bitmap");
    // clang-format off
    QTest::newRow("lower case") << "/home/u/icons/app.ico" << "/home/u/icons/app.bmp";
    QTest::newRow("upper case") << "/home/u/ICONS/APP.ICO" << "/home/u/ICONS/APP.BMP";
    QTest::newRow("mixed case letter by letter") << "/x/Game.Ico" << "/x/Game.Bmp";
    QTest::newRow("folder keeps its case") << "/Users/Me/Pics/app.ico" << "/Users/Me/Pics/app.bmp";
    QTest::newRow(".ico in a folder name") << "/my.icons/app.ico" << "/my.icons/app.bmp";
    QTest::newRow(".ICO in a folder, none on the name") << "/MY.ICO/app" << "/MY.ICO/app.bmp";
    QTest::newRow("only the last .ico goes") << "/x/a.ico.ico" << "/x/a.ico.bmp";
    QTest::newRow(".ico inside the name") << "/x/a.icon" << "/x/a.icon.bmp";
    QTest::newRow("other extension") << "/x/picture.png" << "/x/picture.png.bmp";
    QTest::newRow("no extension") << "/x/icon" << "/x/icon.bmp";
    QTest::newRow("a name that is only .ico") << "/x/.ico" << "/x/.ico.bmp";
    // clang-format on
}

void AccessoryLogicTest::bitmapName()
{
    QFETCH(QString, icon);
    QFETCH(QString, bitmap);
    QCOMPARE(bitmapFileName(icon), bitmap);
}

void AccessoryLogicTest::memoryTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<QString>("kilobytes");
    QTest::addColumn<QString>("megabytes");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // clang-format off
    QTest::newRow("128 MB") << english << 134217728ULL << "131,072 KB" << "128 MB";
    QTest::newRow("C locale still groups") << QLocale::c() << 134217728ULL << "131,072 KB" << "128 MB";
    QTest::newRow("German separators") << german << 134217728ULL << "131.072 KB" << "128 MB";
    QTest::newRow("4 GB, beyond 32 bits") << english << 4294967296ULL << "4,194,304 KB" << "4,096 MB";
    QTest::newRow("64 GB") << english << 68719476736ULL << "67,108,864 KB" << "65,536 MB";
    QTest::newRow("rounds half up") << english << (1536ULL * 1024 * 1024 + 512) << "1,572,865 KB" << "1,536 MB";
    QTest::newRow("rounds down below half") << english << (1024ULL * 1024 * 3 / 2 - 1) << "1,536 KB" << "1 MB";
    QTest::newRow("megabytes round up at half") << english << (1024ULL * 1024 * 3 / 2) << "1,536 KB" << "2 MB";
    // clang-format on
}

void AccessoryLogicTest::memoryTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(qulonglong, bytes);
    QFETCH(QString, kilobytes);
    QFETCH(QString, megabytes);
    QCOMPARE(kilobytesText(bytes, locale), kilobytes);
    QCOMPARE(megabytesText(bytes, locale), megabytes);
}

void AccessoryLogicTest::memoryLoadText()
{
    QCOMPARE(::memoryLoadText(7), QStringLiteral("7 %"));
    QCOMPARE(::memoryLoadText(100), QStringLiteral("100 %"));
    QCOMPARE(::memoryLoadText(0), QStringLiteral("0 %"));
}

void AccessoryLogicTest::meminfo()
{
    MemoryStatus status;
    QVERIFY(
        parseMeminfo("MemTotal:       16777216 kB\nMemFree:         1000000 kB\n"
                     "MemAvailable:    4194304 kB\nBuffers: 1 kB\n",
                     status));
    QCOMPARE(status.totalPhysicalBytes, 16777216ULL * 1024);  // 16 GB: more than 32 bits hold
    QCOMPARE(status.loadPercent, 75);

    QVERIFY(parseMeminfo("MemTotal: 1000 kB\nMemFree: 930 kB\n", status));  // an old kernel
    QCOMPARE(status.totalPhysicalBytes, 1024000ULL);
    QCOMPARE(status.loadPercent, 7);

    QVERIFY(!parseMeminfo("MemFree: 930 kB\n", status));

    const MemoryStatus real = readMemoryStatus();
    QVERIFY(real.totalPhysicalBytes > 0);
    QVERIFY(real.loadPercent >= 0 && real.loadPercent <= 100);
}

QTEST_GUILESS_MAIN(AccessoryLogicTest)
#include "AccessoryLogicTest.moc"
