/*
 * Narrows a registry's tests to the ones a run selects, then numbers the result. filter_tests
 * applies four steps in order: name filters (a test must match at least one), skip patterns (a
 * test matching any is dropped), the should-panic exclusion, and the ignored-test policy. Each
 * step erases from the vector, so the surviving tests keep their relative order. split then gives
 * each survivor an id in that order and files it under tests or benchmarks by its position.
 */
#include "selection/filter.hpp"

#include <algorithm>

namespace quarv::detail {

// When `exact` is false, an empty pattern matches every name, because find of an empty view
// returns 0.
bool matches_filter(std::string_view name, std::string_view pattern, bool exact) {
    return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
}

namespace {
bool matches_any(std::string_view name, const std::vector<std::string>& patterns, bool exact) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return matches_filter(name, pattern, exact); });
}

template <class Pred>
void remove_if_keep_order(std::vector<TestDescAndFn>& tests, Pred pred) {
    tests.erase(std::remove_if(tests.begin(), tests.end(), pred), tests.end());
}
}  // namespace

std::vector<TestDescAndFn> filter_tests(const TestOpts& opts, std::vector<TestDescAndFn> tests) {
    // The guard is needed because any_of over an empty list is false: without it, an empty filter
    // list would drop every test instead of keeping all of them.
    if (!opts.filters.empty()) {
        remove_if_keep_order(tests, [&](const TestDescAndFn& t) {
            return !matches_any(t.descriptor.name.as_slice(), opts.filters, opts.exact);
        });
    }
    // Skips are applied after filters, so a test that matches both a filter and a skip pattern is
    // dropped.
    if (!opts.skip.empty()) {
        remove_if_keep_order(tests, [&](const TestDescAndFn& t) {
            return matches_any(t.descriptor.name.as_slice(), opts.skip, opts.exact);
        });
    }
    if (opts.exclude_should_panic) {
        remove_if_keep_order(tests, [](const TestDescAndFn& t) {
            return t.descriptor.should_panic.kind != ShouldPanic::Kind::NotExpected;
        });
    }
    // IncludeIgnored clears every ignore flag so ignored tests run too. OnlyIgnored keeps just the
    // ignored tests, then clears their flags so they run rather than being reported as ignored.
    switch (opts.run_ignored) {
        case RunIgnored::IncludeIgnored:
            for (TestDescAndFn& t : tests) t.descriptor.ignore = false;
            break;
        case RunIgnored::SkipIgnored: break;
        case RunIgnored::OnlyIgnored:
            remove_if_keep_order(tests, [](const TestDescAndFn& t) { return !t.descriptor.ignore; });
            for (TestDescAndFn& t : tests) t.descriptor.ignore = false;
            break;
    }
    return tests;
}

std::vector<TestDescAndFn> convert_benchmarks_to_tests(std::vector<TestDescAndFn> tests) {
    for (TestDescAndFn& t : tests) t.body = std::move(t.body).into_bench_as_test();
    return tests;
}

FilteredTests FilteredTests::split(std::vector<TestDescAndFn> selection) {
    FilteredTests filtered;
    filtered.entries = std::move(selection);
    for (std::size_t position = 0; position < filtered.entries.size(); ++position) {
        // Example: entries [test, bench, test] give tests {id 0 at 0, id 2 at 2} and benchmarks
        // {id 1 at 1}.
        std::vector<NumberedEntry>& list = filtered.entries[position].body.is_bench() ? filtered.benchmarks : filtered.tests;
        list.push_back(NumberedEntry{filtered.next_test_id++, position});
    }
    return filtered;
}

}  // namespace quarv::detail
