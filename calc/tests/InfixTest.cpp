#include "calc/DisplayFormat.h"
#include "calc/Infix.h"

#include <QTest>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

struct Case {
    std::string input;
    const char* display;  // the value as the calculator shows it
    int position;
    const char* message;  // nullptr: no error
};

std::string repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string errorText(std::string_view message)
{
    return "Error:  " + std::string(message) + ".";
}

const char* const SimpleExpected = "end of expression encountered where simple expression expected";
const char* const TermExpected = "end of expression encountered where term was expected";
const char* const FactorExpected = "end of expression encountered where factor expected";
const char* const FactorMissing = "function, unsigned number, or \"(\" expected";
const char* const TooBig = "constant is too big";
const char* const ExponentTooLarge = "magnitude of exponent is too large";
const char* const ArgumentsUnterminated = "\")\" to terminate function arguments is missing";

const Case Cases[] = {
    // Grammar and binding.
    {"2+3*4", "14", 0, nullptr},
    {"(2+3)*4", "20", 0, nullptr},
    {"-2*3+1", "-5", 0, nullptr},
    {"8/2/2", "2", 0, nullptr},
    {"3-1-1", "1", 0, nullptr},
    {" 2 + 3 ", "5", 0, nullptr},
    {"ABS(2-5)*2", "6", 0, nullptr},
    {"SQRT(16)", "4", 0, nullptr},
    {"sqrt (16)", "4", 0, nullptr},
    {"Sqrt(sqrt(16))", "2", 0, nullptr},
    {"sqrt(0)", "0", 0, nullptr},
    {"PI", "3.1415926535883", 0, nullptr},
    {"arctan(1)*4", "3.1415926535883", 0, nullptr},

    // Constants, and the 40-bit rounding at every store.
    {"0.5", "0.5", 0, nullptr},
    {"12.5", "12.5", 0, nullptr},
    {"1.5E+2", "150", 0, nullptr},
    {"3.25e1", "32.5", 0, nullptr},
    {"007", "7", 0, nullptr},
    {"0.1", "0.100000000000023", 0, nullptr},
    {"1/3", "0.333333333333485", 0, nullptr},
    {"1.1", "1.10000000000036", 0, nullptr},
    {"100*1.1", "110", 0, nullptr},
    {"1e-3", "0.000999999999999446", 0, nullptr},
    {"2.5e-3", "0.00249999999999773", 0, nullptr},
    {"1e36", "1.00000000000118E36", 0, nullptr},
    {"1e37", "1.00000000000166E37", 0, nullptr},
    {"1e20*1e17", "1.00000000000069E37", 0, nullptr},
    {"exp(85)", "8.22301271462156E36", 0, nullptr},
    {"5e36+4e36", "9.00000000001783E36", 0, nullptr},
    {"-5e36-4e36", "-9.00000000001783E36", 0, nullptr},
    {"1" + repeated("0", 36), "1.00000000000118E36", 0, nullptr},

    // The calculator's own examples.
    {"1+2", "3", 0, nullptr},
    {"7/2", "3.5", 0, nullptr},
    {"-7/2", "-3.5", 0, nullptr},
    {"10/3", "3.33333333333212", 0, nullptr},
    {"1/8", "0.125", 0, nullptr},
    {"123456789012", "123456789012", 0, nullptr},
    {"1234567890123", "1234567890124", 0, nullptr},
    {"999999999999999", "1E15", 0, nullptr},
    {"1" + repeated("0", 20), "1.00000000000083E20", 0, nullptr},
    {"0.001", "0.00100000000000122", 0, nullptr},
    {"0.00001", "1.000000000001E-5", 0, nullptr},

    // Results too small to hold quietly become 0; so do huge trigonometric arguments.
    {"1e-37*1e-37", "0", 0, nullptr},
    {"1e-20/1e20", "0", 0, nullptr},
    {"exp(-86)", "0", 0, nullptr},
    {"sqr(1e-19)", "0", 0, nullptr},
    {"0.0e5", "0", 0, nullptr},
    {"cos(1e20)", "0", 0, nullptr},
    {"sin(1e20)", "0", 0, nullptr},

    // Text after a complete expression: reported by position, not as an error.
    {"2 3", "2", 3, nullptr},
    {"2^3", "2", 2, nullptr},
    {"2+3)", "5", 4, nullptr},
    {"2\t+3", "2", 2, nullptr},
    {"1e2e3", "100", 4, nullptr},
    {"PI 2", "3.1415926535883", 4, nullptr},

    // Errors: the value is what was computed up to them.
    {"", "0", 1, SimpleExpected},
    {"   ", "0", 4, SimpleExpected},
    {"(", "0", 2, SimpleExpected},
    {"2*(", "2", 4, SimpleExpected},
    {"2+", "2", 3, TermExpected},
    {"+", "0", 2, TermExpected},
    {"-", "0", 2, TermExpected},
    {"2*", "2", 3, FactorExpected},
    {"1/0", "0", 4, "division by zero attempted"},
    {"5/0+2", "0", 4, "division by zero attempted"},
    {"2*-3", "2", 3, FactorMissing},
    {"--2", "0", 2, FactorMissing},
    {".5", "0", 1, FactorMissing},
    {"pi()", "0", 4, FactorMissing},
    {"(2", "2", 3, "end of expression encountered where \")\" was expected"},
    {"(2 3", "2", 4, "expression not followed by \")\""},
    {"2.", "2", 3, "end of expression encountered where decimal part expected"},
    {"2.x", "2", 3, "decimal part of real number is missing"},
    {"2e", "2", 3, "end of expression encountered where exponent expected"},
    {"2e+", "2", 4, "end of expression encountered where exponent magnitude expected"},
    {"2ex", "2", 3, "nonnumeric exponent encountered"},
    {"1e38", "1", 5, ExponentTooLarge},
    {"0e99", "0", 5, ExponentTooLarge},
    {"1e-40", "1", 6, ExponentTooLarge},
    {"9e37", "9", 5, TooBig},
    {"1" + repeated("0", 37), "1.00000000000118E36", 38, TooBig},
    {repeated("9", 37), "1.00000000000118E36", 37, TooBig},
    {"1e20*1e18", "0", 10, "overflow detected during multiplication"},
    {"1e20/1e-18", "0", 11, "overflow detected during division"},
    {"exp(86)", "0", 8, "overflow detected while calculating \"EXP\""},
    {"sqr(1e19)", "0", 10, "overflow detected during calculation of \"SQR\""},
    // The stored 5E36 lies above 5 x 10^36, so twice it passes 10^37.
    {"5e36+5e36", "0", 10, "overflow detected during addition"},
    {"1e37+1", "0", 7, "overflow detected during addition"},
    {"-6e36-5e36", "0", 11, "overflow detected during subtraction"},
    {"sqrt(-4)", "0", 9, "argument to \"SQRT\" is negative"},
    {"ln(0)", "0", 6, "argument to \"LN\" is other than positive"},
    {"ln(-1)", "0", 7, "argument to \"LN\" is other than positive"},
    {"sqrt", "0", 5, "argument to \"SQRT\" is missing"},
    {"sqrt 16", "0", 6, "argument to \"SQRT\" is missing"},
    {"sqrt(4,9)", "0", 10, "extraneous argument supplied to function \"SQRT\""},
    {"pi(1)", "0", 6, "extraneous argument supplied to function \"PI\""},
    {"foo(1)", "0", 7, "the function \"FOO\" is unrecognized"},
    {"log10(2)", "0", 4, "the function \"LOG\" is unrecognized"},
    {"sqrt(4", "0", 7, ArgumentsUnterminated},
    {"sqrt(", "0", 6, ArgumentsUnterminated},
    {"sqrt(4;", "0", 7, "comma missing from function arguments"},
};

}  // namespace

class InfixTest : public QObject {
    Q_OBJECT
private slots:
    void everyCaseGivesItsValuePositionAndError_data();
    void everyCaseGivesItsValuePositionAndError();
    void errorTextOutlivesLaterEvaluationsUntilTheNextError();
    void readsOnlyTheFirst255Characters_data();
    void readsOnlyTheFirst255Characters();
    void positionKeepsOnlyItsLow8Bits();
    void longFunctionNamesCutTheMessageAt255Characters_data();
    void longFunctionNamesCutTheMessageAt255Characters();
    void real6StoreRoundsTo40BitsWithTiesAwayFromZero_data();
    void real6StoreRoundsTo40BitsWithTiesAwayFromZero();
    void real6StoreRefusesWhatIsTooBig();
};

void InfixTest::everyCaseGivesItsValuePositionAndError_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("message");  // empty: no error
    for (const Case& c : Cases) {
        const QByteArray name = "\"" + QByteArray::fromStdString(c.input).left(40) + "\"";
        QTest::newRow(name.constData()) << QByteArray::fromStdString(c.input) << QByteArray(c.display) << c.position
                                        << QByteArray(c.message ? c.message : "");
    }
}

void InfixTest::everyCaseGivesItsValuePositionAndError()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, display);
    QFETCH(int, position);
    QFETCH(QByteArray, message);
    const Infix::Evaluation result = Infix::Evaluate(input.toStdString());
    QCOMPARE(QByteArray::fromStdString(formatResult(result.value, '.')), display);
    QCOMPARE(result.position, position);
    QCOMPARE(result.error, !message.isEmpty());
    const std::string expectedText = message.isEmpty() ? std::string() : errorText(message.toStdString());
    QCOMPARE(QByteArray::fromStdString(result.message), QByteArray::fromStdString(expectedText));
    // The module's own record says the same.
    QCOMPARE(Infix::ErrorFlag, result.error);
    if (result.error)
        QCOMPARE(Infix::ErrorText, result.message);
}

// The module keeps the text of its last error; an evaluation hands back only its own.
void InfixTest::errorTextOutlivesLaterEvaluationsUntilTheNextError()
{
    Infix::Evaluate("1/0");
    const std::string division = errorText("division by zero attempted");
    QCOMPARE(Infix::ErrorText, division);

    for (const char* later : {"2+3", "2 3"}) {
        const Infix::Evaluation result = Infix::Evaluate(later);
        QVERIFY2(!result.error && result.message.empty(), later);
        QVERIFY2(!Infix::ErrorFlag, later);
        QVERIFY2(Infix::ErrorText == division, later);
    }
    QCOMPARE(Infix::Evaluate("2+").message, errorText(TermExpected));
    QCOMPARE(Infix::ErrorText, errorText(TermExpected));
}

void InfixTest::readsOnlyTheFirst255Characters_data()
{
    // 128 ones added up fill 255 characters exactly; what follows would change the value.
    const std::string sum = "1" + repeated("+1", 127);
    QCOMPARE(sum.size(), size_t(255));
    const std::string longer = sum + "*0" + repeated("+9", 21) + "+";
    QCOMPARE(longer.size(), size_t(300));
    QTest::addColumn<QByteArray>("text");
    // clang-format off
    QTest::newRow("255 characters") << QByteArray::fromStdString(sum);
    QTest::newRow("300 characters") << QByteArray::fromStdString(longer);
    // clang-format on
}

void InfixTest::readsOnlyTheFirst255Characters()
{
    QFETCH(QByteArray, text);
    const Infix::Evaluation result = Infix::Evaluate(text.toStdString());
    QVERIFY(!result.error);
    QCOMPARE(result.position, 0);
    QCOMPARE(result.value, 128.0);
}

void InfixTest::positionKeepsOnlyItsLow8Bits()
{
    // The error is found at index 256, just past the 255 characters kept.
    const std::string text = repeated("1+", 127) + "(";
    QCOMPARE(text.size(), size_t(255));
    const Infix::Evaluation result = Infix::Evaluate(text);
    QVERIFY(result.error);
    QCOMPARE(result.message, errorText(SimpleExpected));
    QCOMPARE(result.position, 0);
    QCOMPARE(result.value, 127.0);
}

void InfixTest::longFunctionNamesCutTheMessageAt255Characters_data()
{
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<QByteArray>("expectedText");
    // clang-format off
    // The longest name whose message still ends with its point.
    QTest::newRow("215") << 215 << QByteArray::fromStdString(errorText("the function \"" + std::string(215, 'Q') + "\" is unrecognized"));
    QTest::newRow("216") << 216 << QByteArray::fromStdString("Error:  the function \"" + std::string(216, 'Q') + "\" is unrecognized");
    // The name itself reaches past 255: neither the closing quote nor the point remains.
    QTest::newRow("250") << 250 << QByteArray::fromStdString("Error:  the function \"" + std::string(233, 'Q'));
    // clang-format on
}

void InfixTest::longFunctionNamesCutTheMessageAt255Characters()
{
    QFETCH(int, nameLength);
    QFETCH(QByteArray, expectedText);
    const Infix::Evaluation result = Infix::Evaluate(std::string(nameLength, 'q') + "(1)");
    QVERIFY(result.error);
    QCOMPARE(QByteArray::fromStdString(result.message), expectedText);
    QVERIFY(result.message.size() <= 255U);
    QCOMPARE(result.position, nameLength + 4);
    QCOMPARE(result.value, 0.0);
}

namespace {

const struct {
    const char* what;
    long double input;
    double stored;
} StoreCases[] = {
    {"0.1", 0.1L, 879609302221.0 * 0x1p-43},
    {"41st bit alone rounds up", 1.0L + 0x1p-40L, 1.0 + 0x1p-39},
    {"negative tie rounds away from zero", -(1.0L + 0x1p-40L), -(1.0 + 0x1p-39)},
    {"below the 41st bit is ignored", 1.0L + 0x1p-40L - 0x1p-63L, 1.0},
    {"carry into the exponent", 2.0L - 0x1p-40L, 2.0},
    {"smallest magnitude", 0x1p-128L, 0x1p-128},
    {"rounding up to the smallest magnitude", 0x1p-128L - 0x1p-169L, 0x1p-128},
    {"below the smallest magnitude", 0x1p-129L, 0.0},
    {"negative below the smallest magnitude", -0x1p-129L, 0.0},
};

}  // namespace

void InfixTest::real6StoreRoundsTo40BitsWithTiesAwayFromZero_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(StoreCases)); ++i)
        QTest::newRow(StoreCases[i].what) << i;
}

void InfixTest::real6StoreRoundsTo40BitsWithTiesAwayFromZero()
{
    QFETCH(int, index);
    QCOMPARE(Real6::store(StoreCases[index].input).toDouble(), StoreCases[index].stored);
}

void InfixTest::real6StoreRefusesWhatIsTooBig()
{
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Real6::store(0x1p127L));
    Real6::store(0x1p127L - 0x1p87L);  // the largest that fits: must not throw
}

QTEST_APPLESS_MAIN(InfixTest)
#include "InfixTest.moc"
