// Failing a test by throwing: panic and the assertion helpers.
//
//   quarv::assert_eq(parse("").size(), 0u);        // shows both values when they differ
//   if (bad) quarv::panic("state is corrupt");     // ends the test body at once
//
// The assertions end the test body at once by throwing quarv::Panic. Their non-fatal
// twins (check_eq, ...) are in quarv/checks.hpp, the expression forms QUARV_ASSERT and
// QUARV_CHECK in quarv/decompose.hpp.
#pragma once

#include "quarv/language_check.hpp"

#include <string>
#include <utility>

#include "quarv/checks.hpp"
#include "quarv/source_location.hpp"

namespace quarv {

// The payload thrown by panic() and the assertions: a message and where it was raised.
// A test body that throws a Panic (or any std::exception, whose what() is used) fails
// with a text payload; anything else thrown counts as a non-text payload.
class Panic {
public:
    Panic(std::string message, SourceLocation where) : m_message(std::move(message)), m_where(where) {}
    const std::string& message() const noexcept { return m_message; }
    const SourceLocation& where() const noexcept { return m_where; }

private:
    std::string m_message;
    SourceLocation m_where;
};

// Ends the test body by throwing a Panic with `message` (and the notes of the enclosing
// QUARV_INFO scopes).
[[noreturn]] inline void panic(std::string message, SourceLocation where = SourceLocation::current()) {
    detail::raise_failure(std::move(message), where);
}

inline void assert_true(bool condition, SourceLocation where = SourceLocation::current()) {
    if (!condition) detail::raise_failure("assertion failed", where);
}

inline void assert_true(bool condition, std::string message, SourceLocation where = SourceLocation::current()) {
    if (!condition) detail::raise_failure(std::move(message), where);
}

// Fail unless left OP right holds; the message shows both values (through print_value,
// see quarv/print.hpp). Integers of different signedness compare by value.
template <class L, class R>
void assert_eq(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Eq>(detail::Mode::Assert, left, right, where);
}
template <class L, class R>
void assert_ne(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Ne>(detail::Mode::Assert, left, right, where);
}
template <class L, class R>
void assert_lt(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Lt>(detail::Mode::Assert, left, right, where);
}
template <class L, class R>
void assert_le(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Le>(detail::Mode::Assert, left, right, where);
}
template <class L, class R>
void assert_gt(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Gt>(detail::Mode::Assert, left, right, where);
}
template <class L, class R>
void assert_ge(const L& left, const R& right, SourceLocation where = SourceLocation::current()) {
    detail::compare_values<detail::Op::Ge>(detail::Mode::Assert, left, right, where);
}

}  // namespace quarv
