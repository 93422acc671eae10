#include "calc/Infix.h"

#include "platform/document/text/Text.h"

#include <cmath>
#include <vector>

// Every formula is computed in 80-bit long double from operands widened exactly,
// and rounded to 40 bits once, where the result is stored: each Real6::store call
// below is such a store and nothing else rounds. Comparisons against formulas
// (a > 10^37 - b) compare the unrounded long double values.

namespace Infix {
namespace {

// The nearest extended values; 1, 10, 37 and -37 are exact as written.
constexpr long double Tenth = 0.1L;
constexpr long double TenTo36 = 1e36L;
constexpr long double TenTo37 = 1e37L;
// Beyond this the x87 sine and cosine give up; the evaluator answers 0 there.
constexpr long double TrigonometricLimit = 0x1p63L;

struct Published {
    bool ErrorFlag = false;
    std::string ErrorText;
};
Published published;

std::string ScanText;  // indexed from 1 through current()
std::int32_t ScanLength = 0;
std::int32_t ScanPos = 0;
std::int32_t ErrorPosition = 0;
Real6 ResultValue;

// Last in, first out; one per function reference, released when it is handled.
using ArgumentList = std::vector<Real6>;

long double ln(long double x)
{
    return std::log(x);
}
long double ln10()
{
    return std::log(10.0L);
}
long double magnitude(Real6 x)
{
    return std::fabs(x.extended());
}

// Messages and the error text are texts of at most 255 characters, and each
// concatenation that builds them is cut there: a long function name can push
// the end of its message, and the final point, out of the error text.
std::string joined(std::string_view head, std::string_view tail)
{
    std::string text(head);
    text += tail;
    if (text.size() > MaxScanLength)
        text.resize(MaxScanLength);
    return text;
}

std::string quoted(std::string_view before, std::string_view name, std::string_view after)
{
    return joined(joined(before, name), after);
}

void SetError(std::string_view message)
{
    published.ErrorFlag = true;
    published.ErrorText = joined(joined("Error:  ", message), ".");
}

bool exhausted()
{
    return ScanPos > ScanLength;
}
char current()
{
    return ScanText[static_cast<std::size_t>(ScanPos - 1)];
}
void advance()
{
    ++ScanPos;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char upCase(char c)
{
    return Text::upperAscii(c);
}
long double digitValue(char c)
{
    return static_cast<long double>(c - '0');
}

Real6 SimpleExpression();

void SkipBlanks()
{
    // The space alone: a tab is no blank.
    while (!exhausted() && current() == ' ')
        advance();
}

Real6 DigitRun()
{
    Real6 acc;
    while (isDigit(current())) {
        // The stored value of the digits so far decides, so 36 nines (stored above
        // 10^36) refuse a 37th digit while 1 and 36 zeros take one.
        if (acc.extended() > TenTo36) {
            SetError("constant is too big");
            break;
        }
        acc = Real6::store(acc.extended() * 10.0L + digitValue(current()));
        advance();
        if (exhausted())
            break;
    }
    return acc;
}

Real6 UnsignedNumber()
{
    Real6 value = DigitRun();
    if (ErrorFlag || exhausted())
        return value;

    char ch = current();
    if (ch == '.') {
        advance();
        if (exhausted()) {
            SetError("end of expression encountered where decimal part expected");
        } else if (!isDigit(current())) {
            SetError("decimal part of real number is missing");
        } else {
            Real6 work = value;
            Real6 scale = Real6::store(1.0L);
            do {
                // The scale is stored too, so 0.1 itself carries its 40-bit error
                // into every fraction digit.
                scale = Real6::store(scale.extended() * Tenth);
                work = Real6::store(work.extended() + digitValue(current()) * scale.extended());
                advance();
            } while (!exhausted() && isDigit(current()));
            value = work;
            ch = exhausted() ? '\0' : current();
        }
    }
    if (ErrorFlag || exhausted())
        return value;

    if (ch == 'e' || ch == 'E') {
        advance();
        if (exhausted()) {
            SetError("end of expression encountered where exponent expected");
            return value;
        }
        bool negative = false;
        if (current() == '+' || current() == '-') {
            negative = current() == '-';
            advance();
        }
        if (exhausted()) {
            SetError("end of expression encountered where exponent magnitude expected");
            return value;
        }
        if (!isDigit(current())) {
            SetError("nonnumeric exponent encountered");
            return value;
        }
        Real6 n = DigitRun();
        if (ErrorFlag)
            return value;
        if (n > 37) {
            SetError("magnitude of exponent is too large");
            return value;
        }
        // Each power is stored, so those above 10^17 carry rounding.
        Real6 f = Real6::store(1.0L);
        while (n > 0) {
            n = Real6::store(n.extended() - 1.0L);
            f = Real6::store(f.extended() * 10.0L);
        }
        if (negative)
            f = Real6::store(1.0L / f.extended());
        if (value == 0)
            return Real6();
        const Real6 lg = Real6::store((ln(magnitude(value)) + ln(f.extended())) / ln10());
        if (lg < -37)
            value = Real6();
        else if (lg > 37)
            SetError("constant is too big");  // value keeps what came before the exponent
        else
            value = Real6::store(value.extended() * f.extended());
    }
    return value;
}

// The function routines: each starts from 0 and returns 0 on its errors.

bool popSingleArgument(ArgumentList& arguments, const std::string& name, Real6& v)
{
    if (arguments.empty()) {
        SetError(quoted("argument to \"", name, "\" is missing"));
        return false;
    }
    v = arguments.back();
    arguments.pop_back();
    if (!arguments.empty()) {
        SetError(quoted("extraneous argument supplied to function \"", name, "\""));
        return false;
    }
    return true;
}

Real6 absFunction(ArgumentList& arguments, const std::string& name)
{
    Real6 v;
    if (!popSingleArgument(arguments, name, v))
        return Real6();
    return v < 0 ? -v : v;
}

Real6 arctanFunction(ArgumentList& arguments, const std::string& name)
{
    Real6 v;
    if (!popSingleArgument(arguments, name, v))
        return Real6();
    return Real6::store(std::atan(v.extended()));
}

Real6 cosFunction(ArgumentList& arguments, const std::string& name)
{
    Real6 v;
    if (!popSingleArgument(arguments, name, v))
        return Real6();
    if (magnitude(v) >= TrigonometricLimit)
        return Real6();
    return Real6::store(std::cos(v.extended()));
}

Real6 expFunction(ArgumentList& arguments, const std::string& name)
{
    Real6 v;
    if (!popSingleArgument(arguments, name, v))
        return Real6();
    const Real6 t = Real6::store(v.extended() / ln10());
    if (t < -37)
        return Real6();
    if (t > 37) {
        SetError("overflow detected while calculating \"EXP\"");
        return Real6();
    }
    return Real6::store(std::exp(v.extended()));
}

Real6 lnFunction(ArgumentList& arguments, const std::string& name)
{
    Real6 v;
    if (!popSingleArgument(arguments, name, v))
        return Real6();
    if (v <= 0) {
        SetError("argument to \"LN\" is other than positive");
        return Real6();
    }
    return Real6::store(ln(v.extended()));
}

Real6 piFunction(ArgumentList& arguments, const std::string& name)
{
    if (!arguments.empty()) {
        SetError(quoted("extraneous argument supplied to function \"", name, "\""));
        return Real6();
    }
    return Real6::store(4.0L * std::atan(1.0L));
}

Real6 sinFunction(ArgumentList& arguments, const std::string& name)
{
    Real6 v;
    if (!popSingleArgument(arguments, name, v))
        return Real6();
    if (magnitude(v) >= TrigonometricLimit)
        return Real6();
    return Real6::store(std::sin(v.extended()));
}

Real6 sqrFunction(ArgumentList& arguments, const std::string& name)
{
    Real6 v;
    if (!popSingleArgument(arguments, name, v))
        return Real6();
    if (v == 0)
        return Real6();
    const Real6 t = Real6::store(2.0L * ln(magnitude(v)) / ln10());
    if (t < -37)
        return Real6();
    if (t > 37) {
        SetError("overflow detected during calculation of \"SQR\"");
        return Real6();
    }
    return Real6::store(v.extended() * v.extended());
}

Real6 sqrtFunction(ArgumentList& arguments, const std::string& name)
{
    Real6 v;
    if (!popSingleArgument(arguments, name, v))
        return Real6();
    if (v < 0) {
        SetError("argument to \"SQRT\" is negative");
        return Real6();
    }
    return Real6::store(std::sqrt(v.extended()));
}

struct FunctionEntry {
    std::string_view name;
    Real6 (*routine)(ArgumentList&, const std::string&);
};

// Searched in this order.
constexpr FunctionEntry FunctionTable[] = {
    {"ABS", absFunction}, {"ARCTAN", arctanFunction}, {"COS", cosFunction}, {"EXP", expFunction},   {"LN", lnFunction},
    {"PI", piFunction},   {"SIN", sinFunction},       {"SQR", sqrFunction}, {"SQRT", sqrtFunction},
};

Real6 FunctionReference()
{
    // A digit ends a name: LOG10(2) reads LOG.
    std::string name;
    while (!exhausted() && upCase(current()) >= 'A' && upCase(current()) <= 'Z') {
        name += upCase(current());
        advance();
    }

    ArgumentList arguments;
    bool ok = true;
    SkipBlanks();
    // Without a parenthesis the list stays empty: PI alone is pi, SQRT 4 lacks its argument.
    if (!exhausted() && current() == '(') {
        advance();
        bool closed = false;
        while (!closed && ok && !exhausted()) {
            const Real6 v = SimpleExpression();
            if (ErrorFlag) {
                ok = false;
                break;
            }
            arguments.push_back(v);
            SkipBlanks();
            if (exhausted())
                break;
            if (current() == ')') {
                advance();
                closed = true;
            } else if (current() == ',') {
                advance();
            } else {
                ok = false;
                SetError("comma missing from function arguments");
            }
        }
        if (ok && !closed) {
            ok = false;
            SetError("\")\" to terminate function arguments is missing");
        }
    }

    Real6 value;
    if (ok) {
        bool found = false;
        for (const FunctionEntry& entry : FunctionTable) {
            if (entry.name == name) {
                value = entry.routine(arguments, name);
                found = true;
                break;
            }
        }
        if (!found)
            SetError(quoted("the function \"", name, "\" is unrecognized"));
    }
    return value;
}

Real6 Factor()
{
    SkipBlanks();
    if (exhausted()) {
        SetError("end of expression encountered where factor expected");
        return Real6();
    }
    if (current() == '(') {
        advance();
        const Real6 result = SimpleExpression();
        if (ErrorFlag)
            return result;
        SkipBlanks();
        if (exhausted())
            SetError("end of expression encountered where \")\" was expected");
        else if (current() == ')')
            advance();
        else
            SetError("expression not followed by \")\"");
        return result;
    }
    if (isDigit(current()))
        return UnsignedNumber();
    if (isLetter(current()))
        return FunctionReference();
    // A sign, a point or a closing parenthesis cannot begin a factor.
    SetError("function, unsigned number, or \"(\" expected");
    return Real6();
}

// The operator character, consumed only when it is one of this level's; '\0' at the end.
char MulOperator()
{
    SkipBlanks();
    if (exhausted())
        return '\0';
    const char op = current();
    if (op == '*' || op == '/')
        advance();
    return op;
}

char AddOperator()
{
    SkipBlanks();
    if (exhausted())
        return '\0';
    const char op = current();
    if (op == '+' || op == '-')
        advance();
    return op;
}

// Overflow is judged before the operation from the decimal magnitude the
// logarithms predict; a result predicted below 10^-37 quietly becomes 0.
Real6 GuardedMultiply(Real6 a, Real6 b)
{
    if (a == 0 || b == 0)
        return Real6();
    const Real6 t = Real6::store((ln(magnitude(a)) + ln(magnitude(b))) / ln10());
    if (t < -37)
        return Real6();
    if (t > 37) {
        SetError("overflow detected during multiplication");
        return Real6();
    }
    return Real6::store(a.extended() * b.extended());
}

Real6 GuardedDivide(Real6 a, Real6 b)
{
    if (b == 0) {
        SetError("division by zero attempted");
        return Real6();
    }
    if (a == 0)
        return Real6();
    const Real6 t = Real6::store((ln(magnitude(a)) - ln(magnitude(b))) / ln10());
    if (t < -37)
        return Real6();
    if (t > 37) {
        SetError("overflow detected during division");
        return Real6();
    }
    return Real6::store(a.extended() / b.extended());
}

// A sum of exactly 10^37 (the extended value) passes; anything beyond fails.
Real6 GuardedAdd(Real6 a, Real6 b)
{
    const long double x = a.extended();
    const long double y = b.extended();
    if ((x > 0 && y > 0 && x > TenTo37 - y) || (x < 0 && y < 0 && x < -TenTo37 - y)) {
        SetError("overflow detected during addition");
        return Real6();
    }
    return Real6::store(x + y);
}

Real6 GuardedSubtract(Real6 a, Real6 b)
{
    const long double x = a.extended();
    const long double y = b.extended();
    if ((x < 0 && y > 0 && x < y - TenTo37) || (x > 0 && y < 0 && x > y + TenTo37)) {
        SetError("overflow detected during subtraction");
        return Real6();
    }
    return Real6::store(x - y);
}

Real6 Term()
{
    SkipBlanks();
    if (exhausted()) {
        SetError("end of expression encountered where term was expected");
        return Real6();
    }
    Real6 acc = Factor();
    while (!ErrorFlag) {
        const char op = MulOperator();
        if (op != '*' && op != '/')
            break;
        const Real6 f = Factor();
        if (ErrorFlag)
            break;
        acc = op == '*' ? GuardedMultiply(acc, f) : GuardedDivide(acc, f);
    }
    return acc;
}

Real6 SimpleExpression()
{
    SkipBlanks();
    if (exhausted()) {
        SetError("end of expression encountered where simple expression expected");
        return Real6();
    }
    // The sign applies to the first term once it is complete: -2*3+1 is -5.
    char sign = '\0';
    if (current() == '+' || current() == '-') {
        sign = current();
        advance();
    }
    Real6 acc = Term();
    if (ErrorFlag)
        return acc;
    if (sign == '-')
        acc = -acc;
    while (!ErrorFlag) {
        const char op = AddOperator();
        if (op != '+' && op != '-')
            break;
        const Real6 t = Term();
        if (ErrorFlag)
            break;
        acc = op == '+' ? GuardedAdd(acc, t) : GuardedSubtract(acc, t);
    }
    return acc;
}

}  // namespace

const bool& ErrorFlag = published.ErrorFlag;
const std::string& ErrorText = published.ErrorText;

Evaluation Evaluate(std::string_view expression)
{
    ScanText.assign(expression.substr(0, MaxScanLength));
    ScanLength = static_cast<std::int32_t>(ScanText.size());
    ErrorPosition = 0;
    published.ErrorFlag = false;  // the text of an earlier error stays
    ScanPos = 1;

    ResultValue = SimpleExpression();
    if (ErrorFlag) {
        ErrorPosition = ScanPos;
    } else {
        // Trailing text is reported by its position only, not as an error.
        SkipBlanks();
        if (!exhausted())
            ErrorPosition = ScanPos;
    }
    return {ResultValue, static_cast<std::uint8_t>(ErrorPosition & 0xFF), ErrorFlag,
            ErrorFlag ? ErrorText : std::string()};
}

}  // namespace Infix
