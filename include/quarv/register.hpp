// Registering tests at run time, for tests discovered from data.
//
//   for (const std::string& file : files_in("cases"))
//       quarv::register_test("parses " + file, [file] { check_parses(file); });
//
// Call register_test or register_bench during static initialisation or from the
// program's own main() before quarv::test_main_static; every start of the program must
// register the same tests (a child of the isolating mode registers them again and runs
// one by name). The callable returns nothing (it fails by throwing) or a quarv::Result;
// a benchmark's callable takes a quarv::Bencher&. Names are free UTF-8 text. An empty
// name, a name that is not valid UTF-8, or a name that another test already has is
// refused when the run starts: every refused name is listed with the places it was
// registered, and the program exits with status 101.
#pragma once

#include "quarv/language_check.hpp"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarv/registry.hpp"

namespace quarv {
namespace detail {

// A test name and the place in the program that registered it.
struct NameAt {
    template <class Text, class = std::enable_if_t<std::is_convertible_v<Text&&, std::string>>>
    NameAt(Text&& text, SourceLocation at = SourceLocation::current())  // NOLINT: implicit on purpose
        : name(std::forward<Text>(text)), where(at) {}
    std::string name;
    SourceLocation where;
};

void register_at_run_time(NameAt name, TestFn body, const std::vector<Attribute>& attributes);

}  // namespace detail

template <class F, class... Attributes>
void register_test(detail::NameAt name, F callable, Attributes... attributes) {
    DynamicTestFn body = [callable = std::move(callable)]() mutable -> Result {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            callable();
            return ok();
        } else {
            return callable();
        }
    };
    detail::register_at_run_time(std::move(name), TestFn::registered_test(std::move(body)), {attributes...});
}

template <class F, class... Attributes>
void register_bench(detail::NameAt name, F callable, Attributes... attributes) {
    DynamicBenchFn body = [callable = std::move(callable)](Bencher& bencher) mutable -> Result {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, Bencher&>>) {
            callable(bencher);
            return ok();
        } else {
            return callable(bencher);
        }
    };
    detail::register_at_run_time(std::move(name), TestFn::registered_bench(std::move(body)), {attributes...});
}

}  // namespace quarv
