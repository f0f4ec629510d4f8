// Non-fatal checks: a failed check is recorded in the running test and the body goes on.
//
//   quarv::check_eq(parse("1,2").size(), 2u);   // records a failure, keeps running
//   quarv::check_true(ready, "the queue is ready");
//
// When the body ends, the test fails if any check failed; its captured output shows every
// failed check (where, what was compared, both values) in the order they happened. Checks
// made on quarv::threads that the test started count for the test. A check made outside
// any running test (during static initialisation, in another thread the test did not start
// as quarv::thread, or in a benchmark's measured routine) cannot be recorded and fails
// like an assertion, by throwing quarv::Panic.
//
// Integers of different signedness are compared by value, the way std::cmp_equal and its
// siblings compare them: -1 < 0u holds, and no sign-compare warning reaches your code.
#pragma once

#include "quarv/language_check.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quarv/print.hpp"
#include "quarv/source_location.hpp"

namespace quarv {
namespace detail {

enum class Mode { Assert, Check };
enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

// Ends the test with `message` (Assert, by throwing quarv::Panic) or records it as a failed
// check of the running test (Check). Either way the notes of the enclosing QUARV_INFO
// scopes are appended. A check with no running test to record it is raised as well.
void report_failure(Mode mode, std::string message, SourceLocation where);
// Assert mode of report_failure; never returns.
[[noreturn]] void raise_failure(std::string message, SourceLocation where);

// "assertion `{expression}` failed\n  left: {left}\n right: {right}" plus `extra` lines
// ("check `...` failed" for a check).
std::string comparison_message(Mode mode, std::string_view expression, const std::string& left, const std::string& right,
                               const std::string& extra);
// A line diff of two texts when either spans several lines; otherwise empty.
std::string text_difference(std::string_view left, std::string_view right);
// "first difference at index {index}", naming both sizes when one range ended first.
std::string index_difference(std::size_t index, std::size_t left_size, std::size_t right_size, bool sizes_known);

constexpr const char* op_text(Op op) {
    switch (op) {
        case Op::Eq: return "==";
        case Op::Ne: return "!=";
        case Op::Lt: return "<";
        case Op::Le: return "<=";
        case Op::Gt: return ">";
        case Op::Ge: return ">=";
    }
    return "?";
}

template <class T>
constexpr bool is_plain_integer = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// a < b for two integers of any types, by value.
template <class L, class R>
constexpr bool integer_less(L left, R right) {
    if constexpr (std::is_signed_v<L> == std::is_signed_v<R>) {
        if constexpr (std::is_signed_v<L>) {
            return static_cast<long long>(left) < static_cast<long long>(right);
        } else {
            return static_cast<unsigned long long>(left) < static_cast<unsigned long long>(right);
        }
    } else if constexpr (std::is_signed_v<L>) {
        return left < 0 || static_cast<unsigned long long>(left) < static_cast<unsigned long long>(right);
    } else {
        return right >= 0 && static_cast<unsigned long long>(left) < static_cast<unsigned long long>(right);
    }
}

// left OP right; integers compare by value whatever their signedness.
template <Op op, class L, class R>
constexpr bool compare(const L& left, const R& right) {
    if constexpr (is_plain_integer<L> && is_plain_integer<R>) {
        if constexpr (op == Op::Eq) return !integer_less(left, right) && !integer_less(right, left);
        if constexpr (op == Op::Ne) return integer_less(left, right) || integer_less(right, left);
        if constexpr (op == Op::Lt) return integer_less(left, right);
        if constexpr (op == Op::Le) return !integer_less(right, left);
        if constexpr (op == Op::Gt) return integer_less(right, left);
        if constexpr (op == Op::Ge) return !integer_less(left, right);
    } else {
        if constexpr (op == Op::Eq) return static_cast<bool>(left == right);
        if constexpr (op == Op::Ne) return static_cast<bool>(left != right);
        if constexpr (op == Op::Lt) return static_cast<bool>(left < right);
        if constexpr (op == Op::Le) return static_cast<bool>(left <= right);
        if constexpr (op == Op::Gt) return static_cast<bool>(left > right);
        if constexpr (op == Op::Ge) return static_cast<bool>(left >= right);
    }
}

template <class T>
constexpr bool is_narrow_text = std::is_same_v<typename TextOf<T>::Char, char>;

template <class L, class R, class = void>
struct ElementsComparable : std::false_type {};
template <class L, class R>
struct ElementsComparable<L, R,
                          void_t<decltype(static_cast<bool>(*std::begin(std::declval<const L&>()) ==
                                                            *std::begin(std::declval<const R&>())))>>
    : std::true_type {};

// The lines added under an unequal pair: a line diff for texts, the first differing
// index for ranges.
template <class L, class R>
std::string equality_detail(const L& left, const R& right) {
    if constexpr (is_narrow_text<L> && is_narrow_text<R>) {
        return text_difference(std::string_view(left), std::string_view(right));
    } else if constexpr (IsRange<L>::value && IsRange<R>::value && ElementsComparable<L, R>::value &&
                         !IsMap<L>::value && !IsSet<L>::value) {
        auto l = std::begin(left);
        auto r = std::begin(right);
        std::size_t index = 0;
        while (l != std::end(left) && r != std::end(right) && static_cast<bool>(*l == *r)) {
            ++l;
            ++r;
            ++index;
        }
        bool ended = l == std::end(left) || r == std::end(right);
        std::size_t left_size = index;
        std::size_t right_size = index;
        if (ended) {
            for (; l != std::end(left); ++l) ++left_size;
            for (; r != std::end(right); ++r) ++right_size;
        }
        return index_difference(index, left_size, right_size, ended);
    } else {
        return std::string();
    }
}

// The shared path of the comparison assertions and checks: compares, and on failure
// prints both operands and hands the message to the out-of-line reporting.
template <class L, class R>
void check_comparison(Mode mode, bool holds, Op op, std::string_view expression, const L& left, const R& right,
                      SourceLocation where) {
    if (holds) return;
    std::string extra;
    if (op == Op::Eq) extra = equality_detail(left, right);
    report_failure(mode, comparison_message(mode, expression, print_value(left), print_value(right), extra), where);
}

// The expression of the function forms: "left == right" and so on.
constexpr std::string_view function_expression(Op op) {
    switch (op) {
        case Op::Eq: return "left == right";
        case Op::Ne: return "left != right";
        case Op::Lt: return "left < right";
        case Op::Le: return "left <= right";
        case Op::Gt: return "left > right";
        case Op::Ge: return "left >= right";
    }
    return "";
}

template <Op op, class L, class R>
void compare_values(Mode mode, const L& left, const R& right, SourceLocation where) {
    check_comparison(mode, compare<op>(left, right), op, function_expression(op), left, right, where);
}

}  // namespace detail

// Records a failure ("check failed", or `message`) unless `condition` holds.
inline void check_true(bool condition, SourceLocation where = SourceLocation::current()) {
    if (!condition) detail::report_failure(detail::Mode::Check, "check failed", where);
}
inline void check_true(bool condition, std::string message, SourceLocation where = SourceLocation::current()) {
    if (!condition) detail::report_failure(detail::Mode::Check, std::move(message), where);
}

// Record a failure showing both values unless left OP right holds.
template <class L, class R>
void check_eq(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Eq>(detail::Mode::Check, left, right, where);
}
template <class L, class R>
void check_ne(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Ne>(detail::Mode::Check, left, right, where);
}
template <class L, class R>
void check_lt(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Lt>(detail::Mode::Check, left, right, where);
}
template <class L, class R>
void check_le(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Le>(detail::Mode::Check, left, right, where);
}
template <class L, class R>
void check_gt(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Gt>(detail::Mode::Check, left, right, where);
}
template <class L, class R>
void check_ge(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Ge>(detail::Mode::Check, left, right, where);
}

}  // namespace quarv
