// Assertions about exceptions.
//
//   auto error = quarv::assert_throws<std::out_of_range>([&] { v.at(9); });   // returns it
//   quarv::assert_no_throw([&] { v.at(0); });
//
// assert_throws<E>(f) calls f and passes when it throws an E (or a type derived from E),
// returning a copy of the exception for further checks, so E must be copyable (name the
// type you want to inspect; a copy as std::exception keeps only that base).
// assert_throws<E>(f, "text") also requires "text" in what(). assert_throws(f) accepts any
// exception. assert_no_throw(f) fails when f throws, naming the exception's type and
// what(). A wrong exception type reports the expected and the actual type. The check_
// twins record the failure instead (see quarv/checks.hpp); check_throws<E> returns the
// exception in a std::optional, empty when the check failed.
#pragma once

#include "quarv/language_check.hpp"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "quarv/checks.hpp"
#include "quarv/skip.hpp"
#include "quarv/source_location.hpp"

namespace quarv {
namespace detail {

// Messages of the exception assertions. The ones without a what() argument describe the
// exception being handled, so call them only inside a catch block.
std::string nothing_thrown_message(const std::type_info* expected);
std::string wrong_exception_message(const std::type_info& expected);
std::string wrong_text_message(const std::type_info& expected, const char* what, std::string_view substring);
std::string unexpected_exception_message();

template <class E, class F>
std::optional<E> expect_throw(Mode mode, F& callable, const char* substring, SourceLocation where) {
    try {
        callable();
    } catch (const E& error) {
        if constexpr (std::is_base_of_v<std::exception, E>) {
            if (substring != nullptr && std::string_view(error.what()).find(substring) == std::string_view::npos) {
                report_failure(mode, wrong_text_message(typeid(E), error.what(), substring), where);
                return std::nullopt;
            }
        }
        return std::optional<E>(error);
    } catch (const SkipRequest&) {
        throw;
    } catch (...) {
        report_failure(mode, wrong_exception_message(typeid(E)), where);
        return std::nullopt;
    }
    report_failure(mode, nothing_thrown_message(&typeid(E)), where);
    return std::nullopt;
}

template <class F>
bool expect_any_throw(Mode mode, F& callable, SourceLocation where) {
    try {
        callable();
    } catch (const SkipRequest&) {
        throw;
    } catch (...) {
        return true;
    }
    report_failure(mode, nothing_thrown_message(nullptr), where);
    return false;
}

template <class F>
bool expect_no_throw(Mode mode, F& callable, SourceLocation where) {
    try {
        callable();
    } catch (const SkipRequest&) {
        throw;
    } catch (...) {
        report_failure(mode, unexpected_exception_message(), where);
        return false;
    }
    return true;
}

template <class E>
constexpr bool has_what = std::is_base_of_v<std::exception, E>;

}  // namespace detail

template <class E, class F>
E assert_throws(F&& callable, SourceLocation where = SourceLocation::current()) {
    return *detail::expect_throw<E>(detail::Mode::Assert, callable, nullptr, where);
}
template <class E, class F>
E assert_throws(F&& callable, const char* substring, SourceLocation where = SourceLocation::current()) {
    static_assert(detail::has_what<E>, "the text form needs an exception type derived from std::exception");
    return *detail::expect_throw<E>(detail::Mode::Assert, callable, substring, where);
}
template <class F>
void assert_throws(F&& callable, SourceLocation where = SourceLocation::current()) {
    detail::expect_any_throw(detail::Mode::Assert, callable, where);
}
template <class F>
void assert_no_throw(F&& callable, SourceLocation where = SourceLocation::current()) {
    detail::expect_no_throw(detail::Mode::Assert, callable, where);
}

template <class E, class F>
std::optional<E> check_throws(F&& callable, SourceLocation where = SourceLocation::current()) {
    return detail::expect_throw<E>(detail::Mode::Check, callable, nullptr, where);
}
template <class E, class F>
std::optional<E> check_throws(F&& callable, const char* substring, SourceLocation where = SourceLocation::current()) {
    static_assert(detail::has_what<E>, "the text form needs an exception type derived from std::exception");
    return detail::expect_throw<E>(detail::Mode::Check, callable, substring, where);
}
template <class F>
bool check_throws(F&& callable, SourceLocation where = SourceLocation::current()) {
    return detail::expect_any_throw(detail::Mode::Check, callable, where);
}
template <class F>
bool check_no_throw(F&& callable, SourceLocation where = SourceLocation::current()) {
    return detail::expect_no_throw(detail::Mode::Check, callable, where);
}

}  // namespace quarv
