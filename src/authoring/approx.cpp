/*
 * Matches a value against an approximate target and prints the target, plus a helper pair for the
 * absolute-tolerance comparison. Approx::matches accepts exact equality, else allows the larger of
 * the absolute margin and a relative margin scaled by the bigger magnitude.
 */
#include "quarv/approx.hpp"

#include <algorithm>
#include <cmath>

namespace quarv {

namespace {
// The value as the type it was given in, so it prints in that type's shortest form.
std::string print_in(long double value, Approx::Precision precision) {
    switch (precision) {
        case Approx::Precision::Float: return detail::print_float(static_cast<float>(value));
        case Approx::Precision::Double: return detail::print_float(static_cast<double>(value));
        case Approx::Precision::LongDouble: break;
    }
    return detail::print_float(value);
}
}  // namespace

bool Approx::matches(long double other) const {
    // Equality first so equal infinities match, since their difference would be NaN and fail the
    // comparison below.
    if (other == m_value) return true;
    // Scaling by the larger magnitude makes the test symmetric: value 100, relative 0.01, absolute
    // 0 gives margin 1, so 100.5 matches and 101.5 does not.
    long double margin = std::max(m_absolute, m_relative * std::max(std::fabs(other), std::fabs(m_value)));
    return std::fabs(other - m_value) <= margin;
}

std::string quarv_show(const Approx& approx) {
    return "approx(" + print_in(approx.value(), approx.precision()) + ", relative " +
           detail::print_float(static_cast<double>(approx.relative_tolerance())) + ", absolute " +
           detail::print_float(static_cast<double>(approx.absolute_tolerance())) + ")";
}

namespace detail {

bool near_enough(long double left, long double right, long double tolerance) {
    // As in matches, equality first so equal infinities pass.
    return left == right || std::fabs(left - right) <= tolerance;
}

std::string near_message(Mode mode, const std::string& left, const std::string& right, long double difference,
                         const std::string& tolerance) {
    return std::string(mode == Mode::Assert ? "assertion" : "check") +
           " `|left - right| <= tolerance` failed\n  left: " + left + "\n right: " + right +
           "\n  diff: " + print_float(static_cast<double>(difference)) + " (tolerance " + tolerance + ")";
}

}  // namespace detail
}  // namespace quarv
