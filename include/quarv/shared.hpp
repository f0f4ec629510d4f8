// State shared by every test of a run, built on first use.
//
//   struct Corpus { Corpus() : words(load_words("words.txt")) {} std::vector<std::string> words; };
//   QUARV_TEST(finds_words) { quarv::assert_true(!quarv::shared<Corpus>().words.empty()); }
//
// shared<T>() returns the one T of the process, default-constructed by the first test
// that asks for it; tests running in parallel wait for that construction and never make
// a second. It is destroyed when the process exits. When the constructor throws, this
// test and every later one that asks fail with the reason, and construction is not
// tried again. In the isolating mode each child process builds its own.
#pragma once

#include "quarv/language_check.hpp"

#include <mutex>
#include <optional>
#include <string>

#include "quarv/source_location.hpp"

namespace quarv {
namespace detail {

// Call only inside a catch block: the text that describes the exception being handled.
std::string describe_current_exception();
// Fails the calling test (a quarv::Panic raised at `where`): the shared value whose type
// `type_function` names could not be constructed.
[[noreturn]] void fail_shared_construction(const char* type_function, const std::string& reason, SourceLocation where);

template <class T>
struct SharedSlot {
    SharedSlot() : once(), value(), failure() {}
    std::once_flag once;
    std::optional<T> value;
    std::string failure;
};

template <class T>
const char* shared_type_name() {
    return __PRETTY_FUNCTION__;
}

}  // namespace detail

template <class T>
T& shared(SourceLocation where = SourceLocation::current()) {
    static detail::SharedSlot<T> slot;
    std::call_once(slot.once, [] {
        try {
            slot.value.emplace();
        } catch (...) {
            slot.failure = detail::describe_current_exception();
        }
    });
    if (!slot.value) detail::fail_shared_construction(detail::shared_type_name<T>(), slot.failure, where);
    return *slot.value;
}

}  // namespace quarv
