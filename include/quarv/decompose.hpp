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
// QUARV_ASSERT((a && b)). The operands are evaluated once.
#pragma once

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

template <class T>
struct AlwaysFalse : std::false_type {};

// A comparison whose operands have been captured, with its outcome.
template <class L, class R>
struct ExprComparison {
    const L& left;
    const R& right;
    Op op;
    bool holds;

    template <class T>
    ExprComparison operator&&(const T&) const {
        static_assert(AlwaysFalse<T>::value, "wrap && in parentheses: QUARV_ASSERT((a && b))");
        return *this;
    }
    template <class T>
    ExprComparison operator||(const T&) const {
        static_assert(AlwaysFalse<T>::value, "wrap || in parentheses: QUARV_ASSERT((a || b))");
        return *this;
    }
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
    template <class T>
    ExprOperand operator&&(const T&) const {
        static_assert(AlwaysFalse<T>::value, "wrap && in parentheses: QUARV_ASSERT((a && b))");
        return *this;
    }
    template <class T>
    ExprOperand operator||(const T&) const {
        static_assert(AlwaysFalse<T>::value, "wrap || in parentheses: QUARV_ASSERT((a || b))");
        return *this;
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

#define QUARV_ASSERT(...)                                                                                  \
    ::quarv::detail::evaluate(::quarv::detail::Mode::Assert, (::quarv::detail::Decomposer() <= __VA_ARGS__), \
                              #__VA_ARGS__, ::quarv::SourceLocation::current())

#define QUARV_CHECK(...)                                                                                  \
    ::quarv::detail::evaluate(::quarv::detail::Mode::Check, (::quarv::detail::Decomposer() <= __VA_ARGS__), \
                              #__VA_ARGS__, ::quarv::SourceLocation::current())
