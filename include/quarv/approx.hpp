// Comparing floating-point values with a tolerance.
//
//   quarv::assert_near(area(circle), 3.14159, 1e-5);            // |left - right| <= 1e-5
//   QUARV_ASSERT(mean(xs) == quarv::approx(2.5).relative(1e-6));
//
// approx(x) equals a value v when v == x or |v - x| <= max(absolute, relative * max(|v|, |x|)).
// The default relative tolerance is 100 times the epsilon of x's type (about 2.2e-14 for
// a double, 1.2e-5 for a float); the default absolute tolerance is 0, so approx(0.0)
// matches only zero until .absolute(...) is set. NaN is never near anything.
// Printed values are the shortest text that reads back to the same value, so two
// different values never print the same.
#pragma once

#include "quarv/language_check.hpp"

#include <limits>
#include <string>
#include <type_traits>

#include "quarv/checks.hpp"
#include "quarv/print.hpp"
#include "quarv/source_location.hpp"

namespace quarv {

class Approx {
public:
    enum class Precision { Float, Double, LongDouble };

    Approx(long double value, Precision precision, long double relative)
        : m_value(value), m_precision(precision), m_relative(relative) {}

    // Sets the relative tolerance (a fraction of the larger magnitude).
    Approx& relative(long double tolerance) {
        m_relative = tolerance;
        return *this;
    }
    // Sets the absolute tolerance.
    Approx& absolute(long double tolerance) {
        m_absolute = tolerance;
        return *this;
    }

    bool matches(long double other) const;
    long double value() const { return m_value; }
    Precision precision() const { return m_precision; }
    long double relative_tolerance() const { return m_relative; }
    long double absolute_tolerance() const { return m_absolute; }

    friend bool operator==(long double left, const Approx& right) { return right.matches(left); }
    friend bool operator==(const Approx& left, long double right) { return left.matches(right); }
    friend bool operator!=(long double left, const Approx& right) { return !right.matches(left); }
    friend bool operator!=(const Approx& left, long double right) { return !left.matches(right); }

private:
    long double m_value;
    Precision m_precision;
    long double m_relative;
    long double m_absolute = 0;
};

// "approx(3.14, relative 2.220446049250313e-14, absolute 0)"
std::string quarv_show(const Approx& approx);

template <class T>
Approx approx(T value) {
    static_assert(std::is_arithmetic_v<T>, "quarv::approx takes a number");
    using F = std::conditional_t<std::is_floating_point_v<T>, T, double>;
    Approx::Precision precision = std::is_same_v<F, float>    ? Approx::Precision::Float
                                  : std::is_same_v<F, double> ? Approx::Precision::Double
                                                              : Approx::Precision::LongDouble;
    return Approx(static_cast<long double>(value), precision,
                  100 * static_cast<long double>(std::numeric_limits<F>::epsilon()));
}

namespace detail {

// |left - right| <= tolerance, or left == right (so equal infinities are near); NaN never.
bool near_enough(long double left, long double right, long double tolerance);
// The message of a failed assert_near, from the printed values.
std::string near_message(Mode mode, const std::string& left, const std::string& right, long double difference,
                         const std::string& tolerance);

template <class A, class B, class T>
void check_near(Mode mode, const A& actual, const B& expected, const T& tolerance, SourceLocation where) {
    static_assert(std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && std::is_arithmetic_v<T>,
                  "assert_near compares numbers");
    auto left = static_cast<long double>(actual);
    auto right = static_cast<long double>(expected);
    if (near_enough(left, right, static_cast<long double>(tolerance))) return;
    report_failure(mode,
                   near_message(mode, print_value(actual), print_value(expected), left - right, print_value(tolerance)),
                   where);
}

}  // namespace detail

// Fails unless |actual - expected| <= tolerance.
template <class A, class B, class T>
void assert_near(const A& actual, const B& expected, const T& tolerance, SourceLocation where = SourceLocation::current()) {
    detail::check_near(detail::Mode::Assert, actual, expected, tolerance, where);
}
// Records a failure unless |actual - expected| <= tolerance.
template <class A, class B, class T>
void check_near(const A& actual, const B& expected, const T& tolerance, SourceLocation where = SourceLocation::current()) {
    detail::check_near(detail::Mode::Check, actual, expected, tolerance, where);
}

}  // namespace quarv
