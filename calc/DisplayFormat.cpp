#include "calc/DisplayFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int SignificantDigits = 15;

}  // namespace

std::string formatResult(double value, char decimalSeparator)
{
    if (value == 0.0)
        return "0";
    // Never from the evaluator, whose numbers are all finite.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";

    // Every double has a finite decimal expansion of at most 767 significant
    // digits, so this many is exact: the digits after the 15th decide the
    // rounding without any rounding of their own.
    char buffer[1100];
    std::snprintf(buffer, sizeof buffer, "%.*e", 800, std::fabs(value));
    // buffer: d.ddd...e[+-]x
    std::string digits;
    digits += buffer[0];
    const char* p = buffer + 2;
    while (*p != 'e')
        digits += *p++;
    int exponent = std::atoi(p + 1);  // of the first digit

    const bool roundUp = digits[SignificantDigits] >= '5';
    digits.resize(SignificantDigits);
    if (roundUp) {
        int i = SignificantDigits - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // The value is 0.d1d2... x 10^d.
    const int d = exponent + 1;
    const int count = static_cast<int>(digits.size());
    std::string text = value < 0 ? "-" : "";
    if (d >= -3 && d <= 15) {
        if (d <= 0) {
            text += '0';
            text += decimalSeparator;
            text.append(static_cast<std::size_t>(-d), '0');
            text += digits;
        } else {
            text += digits.substr(0, static_cast<std::size_t>(std::min(d, count)));
            if (count < d)
                text.append(static_cast<std::size_t>(d - count), '0');
            if (count > d) {
                text += decimalSeparator;
                text += digits.substr(static_cast<std::size_t>(d));
            }
        }
    } else {
        text += digits[0];
        if (count > 1) {
            text += decimalSeparator;
            text += digits.substr(1);
        }
        text += 'E';
        text += std::to_string(d - 1);  // carries its own "-", never a "+"
    }
    return text;
}
