#include "calc/Real6.h"

#include <cstdint>
#include <stdexcept>

static_assert(sizeof(long double) > sizeof(double) && __LDBL_MANT_DIG__ == 64,
              "the evaluator computes in the 80-bit extended format");

Real6 Real6::store(long double x)
{
    if (std::isnan(x))
        throw std::overflow_error("Real6: not a number");
    if (x == 0.0L)
        return Real6();

    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(x), &exponent);  // in [0.5, 1)
    // All 64 bits of the extended significand, as an integer in [2^63, 2^64).
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    // Keep 40 bits; the 41st decides, the bits below it do not.
    const std::uint64_t kept = (significand >> 24) + ((significand >> 23) & 1U);
    const double magnitude = std::ldexp(static_cast<double>(kept), exponent - 40);

    if (magnitude < Smallest)
        return Real6();
    if (magnitude >= Overflow)
        throw std::overflow_error("Real6: overflow");
    return Real6(x < 0.0L ? -magnitude : magnitude);
}
