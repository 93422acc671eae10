/*
 * Checks the text that formatResult makes from a double and a decimal separator, at up to 15
 * significant digits. One static table holds value, separator and expected text. The data slot
 * turns its entries into rows, and the test slot of the same name runs once per row and compares
 * the strings byte for byte.
 */
#include "calc/DisplayFormat.h"

#include <QTest>

#include <cmath>

namespace {

// Entries close to a limit show which side they fall on once rounded: nextafter(0.0001, 0.0)
// becomes 0.0001 at 15 digits and stays plain, while 0.000099999 is still below the limit and
// takes an exponent.
const struct {
    double value;
    char separator;
    const char* shown;
} Cases[] = {
    {0.0, '.', "0"},
    {-0.0, '.', "0"},
    {7.0, '.', "7"},
    {-2.5, '.', "-2.5"},
    {100.0, '.', "100"},
    {12345.678, '.', "12345.678"},
    {1.0 / 3.0, '.', "0.333333333333333"},
    {-2.0 / 3.0, '.', "-0.666666666666667"},
    {123456789012345.6, '.', "123456789012346"},
    {1e14, '.', "100000000000000"},
    {999999999999999.0, '.', "999999999999999"},
    // Plain notation runs from 0.0001 to below 10^15, judged after rounding.
    {0.0001, '.', "0.0001"},
    {-0.0001, '.', "-0.0001"},
    {0.00012345, '.', "0.00012345"},
    {std::nextafter(0.0001, 0.0), '.', "0.0001"},
    {0.000099999, '.', "9.9999E-5"},
    {1e-5, '.', "1E-5"},
    {-1e-5, '.', "-1E-5"},
    {1.5e-7, '.', "1.5E-7"},
    {1e15, '.', "1E15"},
    {std::nextafter(1e15, 0.0), '.', "1E15"},
    {1e20, '.', "1E20"},
    {-1e20, '.', "-1E20"},
    {1.23456789012345678e-38, '.', "1.23456789012346E-38"},
    {1.7e38, '.', "1.7E38"},
    // A carry through all fifteen digits.
    {std::nextafter(10.0, 0.0), '.', "10"},
    // An exact halfway case at the 16th digit rounds away from zero.
    {10000000000.03125, '.', "10000000000.0313"},
    {-10000000000.03125, '.', "-10000000000.0313"},
    {2.5, ',', "2,5"},
    {-0.0001, ',', "-0,0001"},
    {1.5e20, ',', "1,5E20"},
    {1.5e-7, ',', "1,5E-7"},
    {1e20, ',', "1E20"},
};

}  // namespace

class DisplayFormatTest : public QObject {
    Q_OBJECT
private slots:
    void generalFormatWith15SignificantDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QByteArray>("shown");
        // The running number keeps row names distinct where two entries show the same text, as 0.0
        // and -0.0 do.
        int row = 0;
        for (const auto& c : Cases)
            QTest::addRow("%d: %s", row++, c.shown) << c.value << c.separator << QByteArray(c.shown);
    }

    void generalFormatWith15SignificantDigits()
    {
        QFETCH(double, value);
        QFETCH(char, separator);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(formatResult(value, separator)), shown);
    }
};

QTEST_APPLESS_MAIN(DisplayFormatTest)
#include "DisplayFormatTest.moc"
