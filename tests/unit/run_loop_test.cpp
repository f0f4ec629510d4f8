// The run loop's events: order, ids, concurrency limit, fail-fast, benchmarks last.
#include <quarv/quarv.hpp>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "execution/run_loop.hpp"

namespace run_loop {

namespace {
using quarv::detail::TestEvent;

// Builds a plain test from a name and a body returning quarv::Result; `ignored` sets the
// descriptor's ignore flag, which defaults to off.
quarv::TestDescAndFn test(std::string name, std::function<quarv::Result()> body, bool ignored = false) {
    quarv::TestDesc desc = quarv::TestDesc::named(std::move(name));
    desc.ignore = ignored;
    return {std::move(desc), quarv::TestFn::dynamic_test(std::move(body))};
}

// Builds a benchmark whose body returns ok without calling iter on its Bencher, so measuring it
// does no work.
quarv::TestDescAndFn bench(std::string name) {
    return {quarv::TestDesc::named(std::move(name)), quarv::TestFn::dynamic_bench([](quarv::Bencher&) { return quarv::ok(); })};
}

// Only the thread count is set; every other option keeps its default, so execute_tests and
// measure_benchmarks are whatever TestOpts defaults to.
quarv::detail::TestOpts options(std::size_t threads) {
    quarv::detail::TestOpts opts;
    opts.test_threads = threads;
    return opts;
}

// Renders each event as a short word so a run reads as one line.
std::string describe(const TestEvent& event) {
    using namespace quarv::detail;
    if (auto* e = std::get_if<FilteredOutCount>(&event)) return "filtered(" + std::to_string(e->count) + ")";
    if (auto* e = std::get_if<RunPlanned>(&event)) return "planned(" + std::to_string(e->test_count) + ")";
    if (auto* e = std::get_if<TestStarting>(&event)) return "start(" + std::string(e->descriptor.name.as_slice()) + ")";
    if (auto* e = std::get_if<TestRunningLong>(&event)) return "long(" + std::string(e->descriptor.name.as_slice()) + ")";
    // Every earlier alternative has returned, so the event must be TestCompleted here; std::get
    // throws std::bad_variant_access if the variant holds any other alternative.
    const CompletedTest& done = std::get<TestCompleted>(event).completed;
    // The outcome kind's integer value indexes this six-word table, so the words must stay in the
    // same order as that enumeration.
    static const char* words[] = {"passed", "failed", "failed_msg", "ignored", "bench", "time"};
    return std::string(done.descriptor.name.as_slice()) + "#" + std::to_string(done.test_id) + "=" +
           words[static_cast<int>(done.outcome.kind())];
}

// Runs the loop and returns every event as one string; it also asserts that run_tests returned a
// value rather than an error.
std::string run(const quarv::detail::TestOpts& opts, std::vector<quarv::TestDescAndFn> tests,
                quarv::detail::LongRunningPolicy long_running = {}) {
    std::string trace;
    // The callback always succeeds, so it never stops the run, and each word ends with a space,
    // which is why every expected trace below ends with one.
    auto notify = [&](TestEvent event) -> quarv::detail::IoResult<> {
        trace += describe(event) + " ";
        return {};
    };
    auto result = quarv::detail::run_tests(opts, std::move(tests), notify, long_running);
    quarv::assert_true(result.has_value());
    return trace;
}

quarv::Result pass() { return quarv::ok(); }
}  // namespace

// With no tests the loop still reports a filter count and a plan, both zero, and no start or
// completion events.
QUARV_TEST(empty_run_announces_zero) { quarv::assert_eq(run(options(1), {}), std::string("filtered(0) planned(0) ")); }

// The filters keep a, b and c and drop d, giving filtered(1) and planned(3). Benchmarks are not
// measured here, so bench b completes as passed (table index 0). Ids follow list position: a#0,
// b#1, c#2.
QUARV_TEST(serial_run_reports_in_order_with_ids) {
    std::vector<quarv::TestDescAndFn> tests;
    tests.push_back(test("a", pass));
    tests.push_back(bench("b"));
    tests.push_back(test("c", [] { return quarv::fail("no"); }));
    tests.push_back(test("d", pass, true));
    quarv::detail::TestOpts opts = options(1);
    opts.filters = {"a", "b", "c"};
    quarv::assert_eq(run(opts, std::move(tests)),
                     std::string("filtered(1) planned(3) start(a) a#0=passed start(b) b#1=passed start(c) c#2=failed "));
}

// Once a fails, b and the benchmark c never start, although the plan announced 3.
QUARV_TEST(fail_fast_stops_after_first_failure) {
    std::vector<quarv::TestDescAndFn> tests;
    tests.push_back(test("a", [] { return quarv::fail("no"); }));
    tests.push_back(test("b", pass));
    tests.push_back(bench("c"));
    quarv::detail::TestOpts opts = options(1);
    opts.fail_fast = true;
    opts.measure_benchmarks = true;
    quarv::assert_eq(run(opts, std::move(tests)), std::string("filtered(0) planned(3) start(a) a#0=failed "));
}

// With execute_tests off, test b completes as ignored, and the benchmark listed first still runs
// after it. Each keeps the id of its list position (a_bench#0, b#1) even though they finish in the
// other order.
QUARV_TEST(bench_mode_ignores_tests_and_measures_benchmarks_last) {
    std::vector<quarv::TestDescAndFn> tests;
    tests.push_back(bench("a_bench"));
    tests.push_back(test("b", pass));
    quarv::detail::TestOpts opts = options(4);
    opts.measure_benchmarks = true;
    opts.execute_tests = false;
    quarv::assert_eq(run(opts, std::move(tests)),
                     std::string("filtered(0) planned(2) start(b) b#1=ignored start(a_bench) a_bench#0=bench "));
}

QUARV_TEST(concurrency_limit_holds) {
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    auto body = [&] {
        int now = ++running;
        int seen = peak.load();
        // compare_exchange_weak reloads `seen` when it fails, so the loop ends once peak already
        // reaches `now` or the swap succeeds.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        // The 5 ms sleep keeps each test running long enough for other threads to start theirs, so
        // that overlaps can be seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
        return quarv::ok();
    };
    std::vector<quarv::TestDescAndFn> tests;
    for (int i = 0; i < 12; ++i) tests.push_back(test("t" + std::to_string(i), body));
    std::string trace = run(options(3), std::move(tests));
    // With a limit of 3 threads, at most 3 bodies may be running at once.
    quarv::assert_true(peak.load() <= 3, "peak " + std::to_string(peak.load()));
    quarv::assert_true(peak.load() >= 2, "tests should overlap");
    // Only the first 23 characters are compared ("filtered(0)" is 11, one space, "planned(12)" is
    // 11) because starts and completions interleave differently on each run.
    quarv::assert_eq(trace.substr(0, 23), std::string("filtered(0) planned(12)"));
}

QUARV_TEST(long_running_tests_are_reported_once_before_completing) {
    std::vector<quarv::TestDescAndFn> tests;
    tests.push_back(test("fast", pass));
    tests.push_back(test("slow", [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return quarv::ok();
    }));
    // Tests running longer than 100 ms count as long; "slow" sleeps 400 ms and "fast" returns at
    // once.
    quarv::detail::LongRunningPolicy policy{std::chrono::milliseconds(100)};
    std::string trace = run(options(2), std::move(tests), policy);
    std::size_t long_at = trace.find("long(slow)");
    quarv::assert_true(long_at != std::string::npos, trace);
    // Searching again from one past the first match shows the long event appears exactly once.
    quarv::assert_true(trace.find("long(slow)", long_at + 1) == std::string::npos, trace);
    quarv::assert_true(long_at < trace.find("slow#1=passed"), trace);
    quarv::assert_true(trace.find("long(fast)") == std::string::npos, trace);
}

// A retried test keeps the long-running deadline of its first start, even after the
// loop has let go of the entries of tests that finished.
QUARV_TEST(a_retried_test_is_still_reported_running_long) {
    // Static so the captureless lambda can reach it; it is reset to 0 so the test also works when
    // run more than once in a process.
    static std::atomic<int> attempts{0};
    attempts = 0;
    std::vector<quarv::TestDescAndFn> tests;
    quarv::TestDescAndFn flaky = test("flaky", [] {
        // The post-increment sees 0 only on the first call, so attempt one fails and attempt two
        // sleeps 400 ms, past the 100 ms threshold.
        if (attempts++ == 0) return quarv::fail("first attempt");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return quarv::ok();
    });
    // One retry lets the loop run the body a second time after the first failure.
    flaky.descriptor.retries = 1;
    tests.push_back(std::move(flaky));
    tests.push_back(test("other", pass));
    std::string trace = run(options(2), std::move(tests), quarv::detail::LongRunningPolicy{std::chrono::milliseconds(100)});
    quarv::assert_true(trace.find("long(flaky)") != std::string::npos, trace);
    // The retried test keeps its first id, 0, and its long event comes before that completion.
    quarv::assert_true(trace.find("long(flaky)") < trace.find("flaky#0=passed"), trace);
}

QUARV_TEST(serial_runs_never_report_long_running) {
    std::vector<quarv::TestDescAndFn> tests;
    tests.push_back(test("slow", [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return quarv::ok();
    }));
    // Even though 150 ms far exceeds the 10 ms threshold, a single-thread run produces no long
    // event.
    std::string trace = run(options(1), std::move(tests), quarv::detail::LongRunningPolicy{std::chrono::milliseconds(10)});
    quarv::assert_eq(trace, std::string("filtered(0) planned(1) start(slow) slow#0=passed "));
}

QUARV_TEST(callback_error_ends_the_run) {
    std::vector<quarv::TestDescAndFn> tests;
    tests.push_back(test("a", pass));
    tests.push_back(test("b", pass));
    int events = 0;
    // The callback returns an error on the first TestStarting event, so run_tests returns that
    // error instead of running the rest of the tests.
    auto result = quarv::detail::run_tests(options(1), std::move(tests), [&](TestEvent event) -> quarv::detail::IoResult<> {
        ++events;
        if (std::holds_alternative<quarv::detail::TestStarting>(event)) {
            return quarv::detail::unexpected(quarv::detail::IoError::from_errno(32));
        }
        return {};
    });
    quarv::assert_true(!result.has_value());
    quarv::assert_eq(result.error().os_code, 32);
    // Three calls: filtered, planned and the failing start(a); no event for b is sent after the
    // error.
    quarv::assert_eq(events, 3);
}

}  // namespace run_loop
