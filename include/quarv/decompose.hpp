// Assertions that show the expression as written and, for a comparison, both operands.
//
//   QUARV_ASSERT(queue.size() > 3);     // "assertion `queue.size() > 3` failed", left: 2, right: 3
//   QUARV_CHECK(name == "plums");       // the same, but non-fatal (see quarv/checks.hpp)
//
// QUARV_ASSERT ends the test body when the expression does not hold; QUARV_CHECK records
// the failure and lets the body go on. When the top-level operator is ==, !=, <, <=, > or
// >=, the message shows both operands through quarv::print_value; any other expression is
// converted to bool (explicit conversions included, so std::optional and smart pointers
// work) and shown with its value unless it is a bool. Integers of different signedness
// compare by value. Wrap && and || (and a chain of comparisons) in parentheses:
// QUARV_ASSERT((a && b)); without them the expression does not compile. The operands are
// evaluated once. Both macros are statements.
#pragma once

#include "quarv/language_check.hpp"

#include <string>
#include <string_view>
#include <type_traits>

#include "quarv/checks.hpp"
#include "quarv/print.hpp"
#include "quarv/source_location.hpp"

namespace quarv {
namespace detail {

// "assertion `{expression}` failed" ("check ..." for a check), with " value: {value}"
// when a value is given.
std::string expression_message(Mode mode, std::string_view expression, const std::string& value);

// A comparison whose operands have been captured, with its outcome.
template <class L, class R>
struct ExprComparison {
    const L& left;
    const R& right;
    Op op;
    bool holds;

};

// The left operand (or the whole expression, when no comparison follows).
template <class L>
struct ExprOperand {
    const L& value;

    template <class R>
    ExprComparison<L, R> operator==(const R& right) const {
        return {value, right, Op::Eq, compare<Op::Eq>(value, right)};
    }
    template <class R>
    ExprComparison<L, R> operator!=(const R& right) const {
        return {value, right, Op::Ne, compare<Op::Ne>(value, right)};
    }
    template <class R>
    ExprComparison<L, R> operator<(const R& right) const {
        return {value, right, Op::Lt, compare<Op::Lt>(value, right)};
    }
    template <class R>
    ExprComparison<L, R> operator<=(const R& right) const {
        return {value, right, Op::Le, compare<Op::Le>(value, right)};
    }
    template <class R>
    ExprComparison<L, R> operator>(const R& right) const {
        return {value, right, Op::Gt, compare<Op::Gt>(value, right)};
    }
    template <class R>
    ExprComparison<L, R> operator>=(const R& right) const {
        return {value, right, Op::Ge, compare<Op::Ge>(value, right)};
    }
};

// `Decomposer() <= a == b` groups as `(Decomposer() <= a) == b`: <= binds tighter than ==,
// so the first operand is captured alone and the comparison is completed by ExprOperand.
struct Decomposer {
    template <class T>
    ExprOperand<T> operator<=(const T& value) const {
        return {value};
    }
};

template <class L, class R>
void evaluate(Mode mode, const ExprComparison<L, R>& expr, std::string_view text, SourceLocation where) {
    check_comparison(mode, expr.holds, expr.op, text, expr.left, expr.right, where);
}

template <class L>
void evaluate(Mode mode, const ExprOperand<L>& expr, std::string_view text, SourceLocation where) {
    if (static_cast<bool>(expr.value)) return;
    if constexpr (std::is_same_v<L, bool>) {
        report_failure(mode, expression_message(mode, text, std::string()), where);
    } else {
        report_failure(mode, expression_message(mode, text, print_value(expr.value)), where);
    }
}

}  // namespace detail
}  // namespace quarv

// Statements, not expressions: the pragmas silence g++'s -Wparentheses about the
// comparison the decomposition puts inside another comparison.
#define QUARV_DETAIL_EVALUATE(mode, ...)                                                                \
    do {                                                                                                \
        _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wparentheses\"")               \
            ::quarv::detail::evaluate(mode, (::quarv::detail::Decomposer() <= __VA_ARGS__), #__VA_ARGS__, \
                                      ::quarv::SourceLocation::current());                              \
        _Pragma("GCC diagnostic pop")                                                                   \
    } while (false)

#define QUARV_ASSERT(...) QUARV_DETAIL_EVALUATE(::quarv::detail::Mode::Assert, __VA_ARGS__)
#define QUARV_CHECK(...) QUARV_DETAIL_EVALUATE(::quarv::detail::Mode::Check, __VA_ARGS__)
