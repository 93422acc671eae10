#pragma once
// The evaluator's number: 40 significant bits, an exponent range of about
// 10^-38 to 10^38. Held in a double, which represents every such value exactly;
// what makes it a Real6 is that every value enters through store().

#include <cmath>

class Real6 {
public:
    // Smallest and largest magnitudes the six-byte form can hold.
    static constexpr double Smallest = 0x1p-128;
    static constexpr double Overflow = 0x1p127;

    constexpr Real6() = default;

    // Rounds an extended-precision result to 40 significant bits, to nearest with
    // ties away from zero: one unit goes into the 40th bit when the 41st is set,
    // whatever follows it. Magnitudes rounding below 2^-128 become 0. 2^127 or
    // more throws std::overflow_error; the evaluator's guards keep its results
    // far below that.
    static Real6 store(long double x);

    // Exact widenings.
    constexpr long double extended() const { return m_value; }
    constexpr double toDouble() const { return m_value; }
    constexpr operator double() const { return m_value; }

    // Negation is exact, so it needs no store.
    friend constexpr Real6 operator-(Real6 r) { return Real6(-r.m_value); }

    // Arithmetic on Real6 values must be written in extended precision and stored;
    // these keep double arithmetic from slipping in through the conversion above.
    friend Real6 operator+(Real6, Real6) = delete;
    friend Real6 operator-(Real6, Real6) = delete;
    friend Real6 operator*(Real6, Real6) = delete;
    friend Real6 operator/(Real6, Real6) = delete;

private:
    explicit constexpr Real6(double value) : m_value(value) {}

    double m_value = 0.0;
};
