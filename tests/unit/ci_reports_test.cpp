// The CI side of a run: the settings read from the environment, the run loop's retries,
// and the pieces of the JUnit report file (failure texts, class names, timestamps).
#include <quarv/quarv.hpp>

#include <atomic>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli_fake_env.hpp"
#include "execution/child_process.hpp"
#include "execution/run_loop.hpp"
#include "formatters/failure_text.hpp"
#include "formatters/junit_report.hpp"

namespace ci_reports {

namespace {
using namespace quarv::detail;

// env is the whole fake environment for one read; an empty map means no variables are set.
struct SettingsCase {
    std::map<std::string, std::string> env;
    std::string expected;  // the fields that matter, rendered, or "error: ..."
};

// Absent optional fields render as "-", so unset and empty values can be told apart in the
// expected strings.
std::string render(const QuarvSettings& s) {
    return "junit=" + s.junit_file.value_or("-") + " json=" + s.json_file.value_or("-") +
           " retries=" + std::to_string(s.test_retries) + " no_color=" + (s.no_color ? "1" : "0") +
           " filter=" + s.bazel_test_filter.value_or("-") + " premature=" + s.premature_exit_file.value_or("-");
}

// Runs `tests` through the run loop with the settings' retries and returns the completions.
std::vector<CompletedTest> run_completions(std::vector<quarv::TestDescAndFn> tests, std::uint32_t retries,
                                           std::size_t threads, std::string* starts = nullptr) {
    // Only the thread count and the retry setting differ from the defaults.
    TestOpts opts;
    opts.test_threads = threads;
    opts.settings.test_retries = retries;
    std::vector<CompletedTest> done;
    // Collects each completion and, when starts is given, appends each starting test's name
    // followed by a space. An empty IoResult tells the run loop the event was handled.
    auto notify = [&](TestEvent event) -> IoResult<> {
        if (auto* e = std::get_if<TestCompleted>(&event)) done.push_back(std::move(e->completed));
        if (auto* e = std::get_if<TestStarting>(&event); e && starts) *starts += std::string(e->descriptor.name.as_slice()) + " ";
        return {};
    };
    // run_tests must finish without an I/O error; a failing test still counts as a finished run.
    quarv::assert_true(run_tests(opts, std::move(tests), notify).has_value());
    return done;
}

// A test that fails its first `failing` runs, then passes.
quarv::TestDescAndFn flaky(std::string name, int failing, std::shared_ptr<std::atomic<int>> runs) {
    // The counter sits behind a shared_ptr, so every attempt of the same test increments one
    // count. With failing = 2, runs 1 and 2 fail and run 3 passes. Each run prints its number, so
    // each attempt's captured output can be told apart.
    return {quarv::TestDesc::named(std::move(name)), quarv::TestFn::dynamic_test([failing, runs]() -> quarv::Result {
                int run = ++*runs;
                std::cout << "run " << run << "\n";
                if (run <= failing) return quarv::fail("run " + std::to_string(run) + " failed");
                return quarv::ok();
            })};
}
}  // namespace

// QUARV_JUNIT_FILE wins over XML_OUTPUT_FILE, but when it is empty it counts as unset. An empty
// NO_COLOR or TESTBRIDGE_TEST_ONLY also counts as unset. Retries accept 0 to 1000 inclusive, and
// anything else, including empty, negative or non-ASCII input, is an error that quotes the value.
QUARV_TEST(settings_come_from_their_variables) {
    const SettingsCase cases[] = {
        {{}, "junit=- json=- retries=0 no_color=0 filter=- premature=-"},
        {{{"QUARV_JUNIT_FILE", "a.xml"}, {"XML_OUTPUT_FILE", "b.xml"}, {"QUARV_JSON_FILE", "c.json"}},
         "junit=a.xml json=c.json retries=0 no_color=0 filter=- premature=-"},
        {{{"XML_OUTPUT_FILE", "b.xml"}, {"QUARV_JUNIT_FILE", ""}}, "junit=b.xml json=- retries=0 no_color=0 filter=- premature=-"},
        {{{"QUARV_TEST_RETRIES", "3"}, {"NO_COLOR", "yes"}, {"TESTBRIDGE_TEST_ONLY", "a::b"},
          {"TEST_PREMATURE_EXIT_FILE", "/tmp/p"}},
         "junit=- json=- retries=3 no_color=1 filter=a::b premature=/tmp/p"},
        {{{"NO_COLOR", ""}, {"TESTBRIDGE_TEST_ONLY", ""}}, "junit=- json=- retries=0 no_color=0 filter=- premature=-"},
        {{{"QUARV_TEST_RETRIES", "1000"}}, "junit=- json=- retries=1000 no_color=0 filter=- premature=-"},
        {{{"QUARV_TEST_RETRIES", "1001"}}, "error: QUARV_TEST_RETRIES is `1001`, should be an integer from 0 to 1000."},
        {{{"QUARV_TEST_RETRIES", ""}}, "error: QUARV_TEST_RETRIES is ``, should be an integer from 0 to 1000."},
        {{{"QUARV_TEST_RETRIES", "-1"}}, "error: QUARV_TEST_RETRIES is `-1`, should be an integer from 0 to 1000."},
        {{{"QUARV_TEST_RETRIES", "\xff"}}, "error: QUARV_TEST_RETRIES is `\xff`, should be an integer from 0 to 1000."},
    };
    for (const SettingsCase& c : cases) {
        auto settings = read_quarv_settings(cli_testing::fake_env(c.env));
        quarv::assert_eq(settings ? render(*settings) : "error: " + settings.error(), c.expected);
    }
}

// A failed test runs again until it passes; the passing completion carries the failed
// attempts with their own output, and the test is announced and completed once.
QUARV_TEST(retries_run_a_failed_test_again_until_it_passes) {
    // Runs with one thread and with three. Completions may arrive in either order, so "a" is
    // picked out by name below.
    for (std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
        auto runs = std::make_shared<std::atomic<int>>(0);
        std::string starts;
        std::vector<quarv::TestDescAndFn> tests;
        tests.push_back(flaky("a", 2, runs));
        tests.push_back(flaky("b", 0, std::make_shared<std::atomic<int>>(0)));
        auto done = run_completions(std::move(tests), 5, threads, &starts);
        // "a" is announced only once, although it runs three times.
        quarv::assert_eq(starts, std::string("a b "));
        quarv::assert_eq(done.size(), std::size_t{2});
        const CompletedTest& a = done[0].descriptor.name.as_slice() == "a" ? done[0] : done[1];
        quarv::assert_true(a.is_flaky());
        // Runs 1 and 2 become failed attempts, each with its own output and failure text; the
        // passing run 3 keeps its output on the completion itself.
        quarv::assert_eq(a.failed_attempts.size(), std::size_t{2});
        quarv::assert_eq(a.failed_attempts[0].captured_output, std::string("run 1\n"));
        quarv::assert_eq(a.failed_attempts[1].failure_text, std::string("run 2 failed"));
        quarv::assert_eq(a.captured_output, std::string("run 3\n"));
        quarv::assert_eq(runs->load(), 3);
    }
}

// Retries stop at the limit, and the attribute overrides the run's setting either way.
QUARV_TEST(retries_stop_at_the_limit_and_follow_the_attribute) {
    struct Case {
        std::uint32_t setting;
        std::optional<std::uint32_t> attribute;
        int failing;
        int expected_runs;
        bool passes;
    };
    // {0, 2, 2, 3, true}: the attribute's 2 retries replace the setting's 0, and the third run
    // passes. {4, 0, 1, 1, false}: an attribute of 0 disables the setting's 4. {1, nullopt, 5, 2,
    // false}: the single retry also fails.
    const Case cases[] = {
        {0, std::nullopt, 1, 1, false}, {1, std::nullopt, 1, 2, true}, {1, std::nullopt, 5, 2, false},
        {0, 2, 2, 3, true},             {4, 0, 1, 1, false},           {3, 1, 5, 2, false},
    };
    for (const Case& c : cases) {
        auto runs = std::make_shared<std::atomic<int>>(0);
        std::vector<quarv::TestDescAndFn> tests;
        tests.push_back(flaky("t", c.failing, runs));
        tests.back().descriptor.retries = c.attribute;
        auto done = run_completions(std::move(tests), c.setting, 1);
        quarv::assert_eq(runs->load(), c.expected_runs);
        quarv::assert_eq(done.at(0).outcome.kind() == TestResult::Kind::Passed, c.passes);
        // Every run before the last one is kept as a failed attempt.
        quarv::assert_eq(done.at(0).failed_attempts.size(), static_cast<std::size_t>(c.expected_runs - 1));
    }
}

// Never retried: ignored tests and benchmarks run as tests.
QUARV_TEST(retries_leave_ignored_tests_and_benchmarks_alone) {
    auto bench_runs = std::make_shared<std::atomic<int>>(0);
    std::vector<quarv::TestDescAndFn> tests;
    // The bench fails, yet runs only once with a retry setting of 3.
    tests.push_back({quarv::TestDesc::named("bench"), quarv::TestFn::dynamic_bench([bench_runs](quarv::Bencher&) {
                         ++*bench_runs;
                         return quarv::fail("bench fails");
                     })});
    // The ignored test would fail 5 times, but it is not retried.
    tests.push_back(flaky("ignored", 5, std::make_shared<std::atomic<int>>(0)));
    tests.back().descriptor.ignore = true;
    auto done = run_completions(std::move(tests), 3, 1);
    quarv::assert_eq(bench_runs->load(), 1);
    for (const CompletedTest& c : done) quarv::assert_true(c.failed_attempts.empty());
}

QUARV_TEST(failure_text_names_why_a_test_failed) {
    const std::string report =
        "before\n\nthread 'x::y' (12) panicked at a.cpp:3:4:\nassertion failed\n  left: 1\n"
        "note: run with `VESK_BACKTRACE=1` environment variable to display a backtrace\n";
    struct Case {
        TestResult outcome;
        std::string failure_text;
        std::string output;
        FailureText expected;
    };
    // describe_failure returns a short message, a longer text and a type. The longer text is the
    // panic block taken from the output without the text before it or the backtrace note, and it
    // is used even when the failure text is given. Time-limit outcomes are typed "timeout",
    // everything else "assert", and a placeholder stands in when nothing was captured.
    const Case cases[] = {
        {TestResult::failed(), "assertion failed\n  left: 1", report,
         {"assertion failed\n  left: 1", "thread 'x::y' (12) panicked at a.cpp:3:4:\nassertion failed\n  left: 1", "assert"}},
        // A child process: the text comes from the report in its output.
        {TestResult::failed(), "", report,
         {"assertion failed\n  left: 1", "thread 'x::y' (12) panicked at a.cpp:3:4:\nassertion failed\n  left: 1", "assert"}},
        {TestResult::failed(), "returned", "", {"returned", "returned", "assert"}},
        {TestResult::failed(), "", "no report here\n",
         {"test failed (no failure text was captured)", "test failed (no failure text was captured)", "assert"}},
        {TestResult::failed_with_message("child process exited with signal 11"), "", "out",
         {"child process exited with signal 11", "child process exited with signal 11", "assert"}},
        {TestResult::failed_time_limit(), "", report, {"time limit exceeded", "time limit exceeded", "timeout"}},
        {TestResult::failed_with_message("test ran past its time limit of 1s"), "", "",
         {"test ran past its time limit of 1s", "test ran past its time limit of 1s", "timeout"}},
    };
    for (const Case& c : cases) quarv::assert_eq(describe_failure(c.outcome, c.failure_text, c.output), c.expected);
}

// A child appends its failure text to standard error after a marker; the parent takes it
// off, leaving the output exactly as the test wrote it.
QUARV_TEST(failure_text_of_a_child_comes_off_its_standard_error) {
    const std::string marker(failure_text_marker);
    struct Case {
        std::string stderr_bytes;
        std::string left;
        std::string text;
    };
    // Only the last marker splits: with two markers, the first stays in the output. Input without
    // a marker is left whole, with empty text.
    const Case cases[] = {
        {"plain output\n", "plain output\n", ""},
        {"out" + marker + "returned failure", "out", "returned failure"},
        {"line\n" + marker + "two\nlines", "line\n", "two\nlines"},
        {marker + "first" + marker + "second", marker + "first", "second"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string bytes = c.stderr_bytes;
        quarv::assert_eq(take_failure_text(bytes), c.text);
        quarv::assert_eq(bytes, c.left);
    }
}

// Namespace parts after the suite are joined with "." into the class. A trailing "::" leaves an
// empty name but still a class of "suite.a".
QUARV_TEST(report_class_names_follow_namespaces_and_are_never_empty) {
    using Names = std::pair<std::string, std::string>;
    quarv::assert_eq(report_class_and_name("suite", "top"), Names{"suite", "top"});
    quarv::assert_eq(report_class_and_name("suite", "a::b::t"), Names{"suite.a.b", "t"});
    quarv::assert_eq(report_class_and_name("suite", "a::"), Names{"suite.a", ""});
}

// 2000 is divisible by 400, so it is a leap year. 2100 is not: 4102444800 plus 59 days of 86400 s
// is 4107542400, which lands on 1 March, not on 29 February. The nanosecond field of 5 does not
// appear in the output.
QUARV_TEST(report_timestamps_are_utc_calendar_dates) {
    quarv::assert_eq(iso8601_utc({0, 0}), std::string("1970-01-01T00:00:00"));
    quarv::assert_eq(iso8601_utc({951782400, 0}), std::string("2000-02-29T00:00:00"));
    quarv::assert_eq(iso8601_utc({1709251199, 5}), std::string("2024-02-29T23:59:59"));
    quarv::assert_eq(iso8601_utc({4102444800, 0}), std::string("2100-01-01T00:00:00"));
    quarv::assert_eq(iso8601_utc({4107542400, 0}), std::string("2100-03-01T00:00:00"));
}

}  // namespace ci_reports
