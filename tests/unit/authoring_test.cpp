// The authoring layer: table labels, type lists, sections, fixtures and shared state.
#include <quarv/quarv.hpp>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "authoring/section_run.hpp"
#include "model/runnable.hpp"

namespace authoring {

namespace {

// One table row: the printed text of each value, where nullopt stands for a value with no printed
// form, and the labels that table_case_labels must produce for those rows.
struct LabelCase {
    std::vector<std::optional<std::string>> printed;
    std::vector<std::string> expected;
};

// Wraps each printed text in a CaseLabel that carries the same explicit flag, then hands the whole
// list to table_case_labels, so every row of one call is either explicit or printed.
std::vector<std::string> labels_of(const std::vector<std::optional<std::string>>& printed, bool explicit_labels) {
    std::vector<quarv::detail::CaseLabel> cases;
    for (const auto& text : printed) cases.push_back({text, explicit_labels});
    return quarv::detail::table_case_labels(cases);
}

}  // namespace

// Labels in byte order stand alone; otherwise every label gets its padded index in front.
static const std::vector<quarv::Named<LabelCase>> label_cases = {
    quarv::named("ordered values", LabelCase{{"a", "b", "c"}, {"a", "b", "c"}}),
    quarv::named("unordered values", LabelCase{{"1", "-2", "10"}, {"#0 1", "#1 -2", "#2 10"}}),
    quarv::named("duplicates", LabelCase{{"x", "x"}, {"#0 x", "#1 x"}}),
    quarv::named("no printed values", LabelCase{{std::nullopt, std::nullopt}, {"0", "1"}}),
    quarv::named("unusable values", LabelCase{{"a::b", "tab\there", "", std::string(41, 'y'), "\xff", "z"},
                                              {"0", "1", "2", "3", "4", "z"}}),
    quarv::named("forty bytes is short enough", LabelCase{{std::string(40, 'y')}, {std::string(40, 'y')}}),
    quarv::named("empty table", LabelCase{{}, {}}),
};
// Every row is run with printed, not explicit, labels. In "unordered values", "-2" sorts before
// "1" byte by byte, so the labels are out of order and each one gets its index prefix; in
// "unusable values", only "z" survives and the other rows fall back to a bare index.
QUARV_TEST_CASES(case_labels, label_cases, c) { quarv::assert_eq(labels_of(c.printed, false), c.expected); }

// With 11 rows the largest index, 10, has two digits, so every index is padded to two: row 0
// becomes "#00", row 3 becomes "#03 three" and row 10 becomes "#10".
QUARV_TEST(indices_are_padded_to_the_largest) {
    std::vector<std::optional<std::string>> printed(11);
    printed[3] = "three";
    std::vector<std::string> labels = labels_of(printed, false);
    quarv::assert_eq(labels.front(), std::string("#00"));
    quarv::assert_eq(labels[3], std::string("#03 three"));
    quarv::assert_eq(labels.back(), std::string("#10"));
}

// A 60-byte label passes when it is marked explicit, although a printed value of 41 bytes is
// rejected in the table above.
QUARV_TEST(explicit_labels_may_be_long) {
    std::string long_label(60, 'n');
    quarv::assert_eq(labels_of({long_label}, true), std::vector<std::string>{long_label});
}

// case_label_text prints strings, characters, bools and numbers, and returns nullopt both for a
// null char pointer and for a type without a printed form, such as a vector.
QUARV_TEST(printed_labels_of_common_types) {
    using quarv::detail::case_label_text;
    quarv::assert_eq(*case_label_text(std::string("text")), std::string("text"));
    quarv::assert_eq(*case_label_text("literal"), std::string("literal"));
    quarv::assert_eq(*case_label_text('c'), std::string("c"));
    quarv::assert_eq(*case_label_text(true), std::string("true"));
    quarv::assert_eq(*case_label_text(-12), std::string("-12"));
    quarv::assert_eq(*case_label_text(1.5), std::string("1.5"));
    const char* null_text = nullptr;
    quarv::assert_true(!case_label_text(null_text).has_value());
    quarv::assert_true(!case_label_text(std::vector<int>{1}).has_value());
}

// A table of every shape of range: a C array, and a braced function result.
static const int c_array[] = {5, 6};
// A C array works as a table directly; each element becomes one case.
QUARV_TEST_CASES(c_arrays_work, c_array, value) { quarv::assert_true(value == 5 || value == 6); }
static std::vector<std::string> made_on_demand() { return {"made", "on demand"}; }
// The table expression is a call, so its result must be kept alive while the cases run; both
// strings have at least 4 bytes ("made" has exactly 4).
QUARV_TEST_CASES(function_results_work, made_on_demand(), text) { quarv::assert_true(text.size() >= 4); }

// Splits only at commas outside angle and round brackets, so the comma and '>' inside "(1>0)" do
// not end the pair. Surrounding spaces are trimmed, while the inner space of "long double" is
// kept.
QUARV_TEST(type_lists_split_outside_brackets) {
    auto split = quarv::detail::split_type_list("int, std::map<int, long>,  std::pair<int,(1>0)> , long double");
    quarv::assert_eq(split, std::vector<std::string>{"int", "std::map<int, long>", "std::pair<int,(1>0)>", "long double"});
}

// The body is built once for each listed type, with T bound to that type; a value-initialised T
// must equal T{}.
QUARV_TEST_TYPES(typed_bodies_see_their_type, T, int, std::string) {
    T value{};
    quarv::assert_true(value == T{});
}

namespace {

// Runs `body` through the section loop, recording what each pass did.
quarv::Result run_traced(const std::function<quarv::Result(std::vector<std::string>&)>& body,
                         std::vector<std::string>& trace) {
    // Each pass of run_sections calls the body again with the same trace, so the trace keeps
    // growing across passes.
    return quarv::detail::run_sections([&] { return body(trace); });
}

}  // namespace

// Each pass starts at the top and enters exactly one leaf not yet visited, giving three passes
// here, one each for a/x, a/y and b. The enclosing "a" is re-entered on each pass that reaches one
// of its leaves.
QUARV_TEST(sections_run_once_per_leaf_from_the_top) {
    std::vector<std::string> trace;
    quarv::Result result = run_traced(
        [](std::vector<std::string>& t) {
            t.push_back("top");
            QUARV_SECTION("a") {
                t.push_back("a");
                QUARV_SECTION("x") { t.push_back("a/x"); }
                QUARV_SECTION("y") { t.push_back("a/y"); }
            }
            QUARV_SECTION("b") { t.push_back("b"); }
            return quarv::ok();
        },
        trace);
    quarv::assert_true(result.is_ok());
    quarv::assert_eq(trace, std::vector<std::string>{"top", "a", "a/x", "top", "a", "a/y", "top", "b"});
}

// "inner" throws in its pass, yet "sibling", the "returns" section and "last" are still reached in
// later passes. Both failures are collected into one Result instead of ending the loop.
QUARV_TEST(failed_section_does_not_stop_the_others) {
    std::vector<std::string> trace;
    quarv::Result result = run_traced(
        [](std::vector<std::string>& t) -> quarv::Result {
            QUARV_SECTION("first") { t.push_back("first"); }
            QUARV_SECTION("throws") {
                QUARV_SECTION("inner") {
                    t.push_back("inner");
                    throw std::runtime_error("inner failed");
                }
                QUARV_SECTION("sibling") { t.push_back("sibling"); }
            }
            // Returning a failed Result from inside a section counts as a failure of that section,
            // just like throwing.
            QUARV_SECTION("returns") { return quarv::fail("returned"); }
            QUARV_SECTION("last") { t.push_back("last"); }
            return quarv::ok();
        },
        trace);
    std::string joined;
    for (const std::string& step : trace) joined += step + ",";
    quarv::assert_eq(joined, std::string("first,inner,sibling,last,"));
    quarv::assert_true(!result.is_ok());
    // Failed paths are quoted and joined with " / ", failures are separated by ", ", and the count
    // comes first.
    quarv::assert_eq(result.error(), std::string("2 sections failed: \"throws\" / \"inner\", \"returns\""));
}

// With no QUARV_SECTION in the body there is exactly one pass, and its Result comes back
// unchanged.
QUARV_TEST(bodies_without_sections_pass_through_unchanged) {
    int calls = 0;
    quarv::Result returned = quarv::detail::run_sections([&] {
        ++calls;
        return quarv::fail("plain");
    });
    quarv::assert_eq(calls, 1);
    quarv::assert_eq(returned.error(), std::string("plain"));
    bool caught_original = false;
    // A thrown exception is not turned into a Result either: the int 42 reaches the caller as it
    // was thrown.
    try {
        (void)quarv::detail::run_sections([]() -> quarv::Result { throw 42; });
    } catch (int value) {
        caught_original = value == 42;
    }
    quarv::assert_true(caught_original);
}

// A set-up that fails once sections are known stops the loop instead of repeating it.
QUARV_TEST(failing_set_up_ends_the_passes) {
    // Pass 1 enters "one" and learns that "two" exists. Pass 2 throws after "one" but outside any
    // section, before "two" is reached, so the loop stops at 2 passes with the error shown below.
    int passes = 0;
    quarv::Result result = quarv::detail::run_sections([&]() -> quarv::Result {
        ++passes;
        QUARV_SECTION("one") {}
        if (passes > 1) throw std::runtime_error("set-up broke");
        QUARV_SECTION("two") {}
        return quarv::ok();
    });
    quarv::assert_eq(passes, 2);
    quarv::assert_eq(result.error(), std::string("section outside any section failed"));
}

QUARV_TEST(sections_outside_a_run_all_run) {
    int entered = 0;
    QUARV_SECTION("one") { ++entered; }
    QUARV_SECTION("two") { ++entered; }
    // This body itself runs under the section loop, so only one of them ran in this pass;
    // on a thread of its own, outside the loop, both run.
    std::thread([&] {
        QUARV_SECTION("three") { ++entered; }
        QUARV_SECTION("four") { ++entered; }
    }).join();
    // 1 comes from whichever section this pass entered, and 2 come from the thread, where both
    // run.
    quarv::assert_eq(entered, 3);
}

// An else after a section belongs to the if written before the section.
QUARV_TEST(else_after_a_section_binds_to_the_outer_if) {
    int branch = 0;
    // volatile keeps the condition from being a constant, so both branches stay in the program.
    volatile bool take_section = false;
    // If the macro left an unmatched if of its own in its expansion, this else would attach to it.
    // Here it must attach to take_section instead, so branch becomes 2.
    if (take_section) QUARV_SECTION("never") { branch = 1; }
    else {
        branch = 2;
    }
    quarv::assert_eq(branch, 2);
}

namespace {
// Shared by Logged and LoggedBody to record the order of set-up, body and tear-down;
// fixture_outcome clears it before each run.
std::vector<std::string> fixture_log;
struct Logged {
    Logged() { fixture_log.push_back("set-up"); }
    // A destructor is implicitly noexcept, so without noexcept(false) the throw below would call
    // std::terminate instead of reaching run_fixture.
    ~Logged() noexcept(false) {
        fixture_log.push_back("tear-down");
        if (fail_tear_down) throw std::runtime_error("tear-down failed");
    }
    static bool fail_tear_down;
};
bool Logged::fail_tear_down = false;
struct LoggedBody : Logged {
    bool fail_body = false;
    // run_fixture constructs the LoggedBody (logging "set-up"), calls this method, then destroys
    // the object (logging "tear-down"), as the assertion on the log confirms.
    quarv::Result quarv_fixture_body(quarv::detail::BodyTag) {
        fixture_log.push_back("body");
        if (body_fails) throw std::runtime_error("body failed");
        return quarv::ok();
    }
    static bool body_fails;
};
bool LoggedBody::body_fails = false;

// Gives "ok", the error text of a failed Result, or the message of an exception that escaped
// run_fixture, so each case compares a single string whichever way the failure came out.
std::string fixture_outcome() {
    fixture_log.clear();
    try {
        quarv::Result result = quarv::detail::run_fixture<LoggedBody, quarv::detail::BodyTag>();
        return result.is_ok() ? "ok" : result.error();
    } catch (const std::exception& error) {
        return error.what();
    }
}
}  // namespace

// When both the body and the tear-down fail, the body's error is the one reported. The log always
// ends with "tear-down", even when the body throws.
QUARV_TEST(fixture_tears_down_after_the_body_and_reports_the_first_failure) {
    struct Case {
        bool body_fails;
        bool tear_down_fails;
        const char* outcome;
    };
    const Case cases[] = {
        {false, false, "ok"},
        {true, false, "body failed"},
        {false, true, "tear-down failed"},
        {true, true, "body failed"},
    };
    for (const Case& c : cases) {
        LoggedBody::body_fails = c.body_fails;
        Logged::fail_tear_down = c.tear_down_fails;
        quarv::assert_eq(fixture_outcome(), std::string(c.outcome));
        quarv::assert_eq(fixture_log, std::vector<std::string>{"set-up", "body", "tear-down"});
    }
    // Resets both statics so that later runs see a fixture that passes; the chained assignment
    // sets both to false.
    LoggedBody::body_fails = Logged::fail_tear_down = false;
}

namespace {
std::atomic<int> shared_attempts{0};
struct SlowShared {
    SlowShared() {
        ++shared_attempts;
        // The delay keeps the first construction in progress while the other threads call shared,
        // so they must wait for it rather than build their own.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};
std::atomic<int> throwing_attempts{0};
struct ThrowingShared {
    ThrowingShared() {
        ++throwing_attempts;
        throw std::runtime_error("cannot build");
    }
};
}  // namespace

QUARV_TEST(shared_is_built_once_across_threads) {
    std::vector<std::thread> threads;
    std::atomic<int> same{0};
    SlowShared* first = nullptr;
    std::atomic<SlowShared*> seen{nullptr};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            SlowShared* mine = &quarv::shared<SlowShared>();
            SlowShared* expected = nullptr;
            // The first thread stores its pointer. Each of the other 7 fails the exchange, gets
            // the stored pointer back in expected, and counts itself if that pointer matches its
            // own; 8 threads therefore give 7.
            if (!seen.compare_exchange_strong(expected, mine) && expected == mine) ++same;
        });
    }
    for (std::thread& t : threads) t.join();
    first = seen.load();
    quarv::assert_true(first == &quarv::shared<SlowShared>());
    quarv::assert_eq(same.load(), 7);
    // The constructor ran once, although 9 calls were made.
    quarv::assert_eq(shared_attempts.load(), 1);
}

QUARV_TEST(shared_constructor_failure_is_reported_every_time_and_not_retried) {
    // Two attempts: both must throw a Panic with the same message, while the constructor runs only
    // on the first.
    for (int i = 0; i < 2; ++i) {
        std::string message;
        try {
            (void)quarv::shared<ThrowingShared>();
        } catch (const quarv::Panic& panic) {
            message = panic.message();
        }
        // The anonymous namespace is spelled differently by each compiler.
        quarv::assert_eq(message.rfind("quarv::shared<authoring::", 0), std::size_t{0});
        std::string tail = "ThrowingShared>() could not be constructed: std::runtime_error: cannot build";
        quarv::assert_true(message.size() > tail.size() && message.compare(message.size() - tail.size(), tail.size(), tail) == 0,
                           message);
    }
    // The stored failure is thrown again on the second call without constructing anew.
    quarv::assert_eq(throwing_attempts.load(), 1);
}

// Registered dynamic bodies may run in a child; callables handed over directly may not.
QUARV_TEST(only_registered_dynamic_bodies_run_in_a_child) {
    // registered_test and registered_bench can be recreated in a child process; dynamic_test
    // cannot. into_runnable keeps that flag on the RunnableTest it produces.
    auto registered = quarv::TestFn::registered_test([] { return quarv::ok(); });
    auto direct = quarv::TestFn::dynamic_test([] { return quarv::ok(); });
    quarv::assert_true(registered.is_recreated_in_child());
    quarv::assert_true(!direct.is_recreated_in_child());
    quarv::assert_true(quarv::TestFn::registered_bench([](quarv::Bencher&) { return quarv::ok(); })
                           .into_bench_as_test()
                           .is_recreated_in_child());
    auto runnable = quarv::detail::into_runnable(std::move(registered));
    quarv::assert_true(std::get<quarv::detail::RunnableTest>(runnable).is_recreated_in_child());
}

}  // namespace authoring

namespace authoring {
// Labels given as string literals and values of a convertible type mix in one table.
static const std::vector<quarv::Named<std::string>> literal_rows = {quarv::named("empty", ""), std::string("plain")};
// The row built from a literal gets the name "empty"; the std::string row converts directly
// without a name.
QUARV_TEST_CASES(named_values_convert, literal_rows, text) { quarv::assert_true(text.empty() || text == "plain"); }
}  // namespace authoring
