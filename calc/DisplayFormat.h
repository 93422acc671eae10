#pragma once
// How the calculator shows a number: general format with 15 significant digits.

#include <string>

// Plain notation for rounded magnitudes from 0.0001 to below 10^15, otherwise
// "E" notation with no "+" and no leading zeros in the exponent (1E20, 1E-5).
// Halfway cases round away from zero.
std::string formatResult(double value, char decimalSeparator);
