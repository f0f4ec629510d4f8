/*
 * Drives a console run. run_tests emits a stream of events, and each event goes first to the
 * optional observer and then to on_test_event. on_test_event updates ConsoleTestState and forwards
 * the event to the chosen OutputFormatter and to the log file, if there is one. A completed test
 * is logged, then formatted, then filed by outcome into the counters and lists that the final
 * summary reads. After the loop the suite's elapsed time is stored, the counts are checked against
 * the planned total, and the formatter writes the summary.
 */
#include "driver/console_run.hpp"

#include "bench/fmt_bench.hpp"
#include "driver/report_files.hpp"
#include "execution/run_loop.hpp"
#include "formatters/get_formatter.hpp"
#include "platform/fatal.hpp"

namespace quarv::detail {

namespace {

std::size_t len_if_padded(const TestDescAndFn& test) {
    return test.body.padding() == NamePadding::PadRight ? test.descriptor.name.as_slice().size() : 0;
}

// The column benchmark names are filled to: the name length of the last test among those
// with the greatest padded length.
std::size_t compute_name_width(const std::vector<TestDescAndFn>& tests) {
    // Ties go to the later test because of >=. With A and B padded at length 5 and C unpadded at
    // 10, the result is 5, taken from B. When no test is padded every key is 0, so the last test's
    // name length is returned; an empty list gives 0.
    const TestDescAndFn* chosen = nullptr;
    for (const TestDescAndFn& test : tests) {
        if (chosen == nullptr || len_if_padded(test) >= len_if_padded(*chosen)) chosen = &test;
    }
    return chosen ? chosen->descriptor.name.as_slice().size() : 0;
}

std::string outcome_word(const TestDesc& desc, const TestResult& outcome) {
    switch (outcome.kind()) {
        case TestResult::Kind::Passed: return "ok";
        case TestResult::Kind::Failed: return "failed";
        case TestResult::Kind::FailedWithMessage: return "failed: " + outcome.message();
        case TestResult::Kind::Ignored:
            return desc.ignore_message ? "ignored: " + *desc.ignore_message : std::string("ignored");
        case TestResult::Kind::Benchmarked: return fmt_bench_samples(outcome.bench());
        case TestResult::Kind::FailedTimeLimit: return "failed (time limit exceeded)";
    }
    // Reached only for a kind outside the listed enumerators.
    return "";
}

IoResult<> write_log_result(ConsoleTestState& state, const TestDesc& desc, const TestResult& outcome,
                            const std::optional<TestExecTime>& exec_time) {
    if (!state.log_file) return {};
    // Each log line is the outcome word, a space and the test name, with " <time>" appended when
    // an execution time exists. The first write error returns and leaves the line unfinished.
    QUARV_TRY_IO(state.log_file->write_all(outcome_word(desc, outcome) + " " + std::string(desc.name.as_slice())));
    if (exec_time) QUARV_TRY_IO(state.log_file->write_all(" <" + exec_time->to_string() + ">"));
    return state.log_file->write_all("\n");
}

void handle_test_result(ConsoleTestState& state, CompletedTest completed) {
    FinishedTest finished{std::move(completed.descriptor), std::move(completed.captured_output)};
    switch (completed.outcome.kind()) {
        case TestResult::Kind::Passed:
            ++state.passed;
            if (!completed.failed_attempts.empty()) {
                // The flaky entry copies the descriptor before the --show-output branch below
                // moves its name out.
                state.flaky.push_back(FlakyTest{finished.first, std::move(completed.failed_attempts)});
            }
            // Only the --show-output section reads the passed tests.
            if (state.run_options.show_output) {
                state.successes.push_back(PassedTest{std::move(finished.first.name), std::move(finished.second)});
            }
            break;
        case TestResult::Kind::Failed:
            ++state.failed;
            state.failures.push_back(std::move(finished));
            break;
        case TestResult::Kind::FailedWithMessage:
            ++state.failed;
            // The failure message is appended to the captured output as a note, so it is kept with
            // that test's output in `failures`.
            finished.second += "note: " + completed.outcome.message();
            state.failures.push_back(std::move(finished));
            break;
        case TestResult::Kind::Ignored:
            ++state.ignored;
            state.ignored_tests.push_back(std::move(finished));
            break;
        case TestResult::Kind::Benchmarked: {
            ++state.measured;
            const Summary& summary = completed.outcome.bench().summary;
            // Benchmarks go into none of the lists; the metric map records the median and the
            // range from min to max.
            state.metrics.insert_metric(finished.first.name.as_slice(), summary.median, summary.max - summary.min);
            break;
        }
        case TestResult::Kind::FailedTimeLimit:
            ++state.failed;
            state.time_failures.push_back(std::move(finished));
            break;
    }
}

IoResult<> on_test_event(TestEvent event, ConsoleTestState& state, OutputFormatter& formatter) {
    if (auto* e = std::get_if<FilteredOutCount>(&event)) {
        state.filtered_out = e->count;
    } else if (auto* e = std::get_if<RunPlanned>(&event)) {
        state.total = e->test_count;
        QUARV_TRY_IO(formatter.write_run_start(e->test_count, e->shuffle_seed));
    } else if (auto* e = std::get_if<TestStarting>(&event)) {
        QUARV_TRY_IO(formatter.write_test_start(e->descriptor));
    } else if (auto* e = std::get_if<TestRunningLong>(&event)) {
        QUARV_TRY_IO(formatter.write_timeout(e->descriptor));
    } else if (auto* e = std::get_if<TestCompleted>(&event)) {
        CompletedTest& completed = e->completed;
        QUARV_TRY_IO(write_log_result(state, completed.descriptor, completed.outcome, completed.elapsed));
        QUARV_TRY_IO(formatter.write_result(completed.descriptor, completed.outcome, completed.elapsed,
                                            completed.captured_output, state));
        // This call must come last: handle_test_result moves the descriptor and captured output
        // out of `completed`, and the log and formatter calls above still read them.
        handle_test_result(state, std::move(completed));
    }
    return {};
}

}  // namespace

IoResult<bool> run_tests_console(const TestOpts& opts, std::vector<TestDescAndFn> tests, RunObserver* observer) {
    std::size_t name_width = compute_name_width(tests);
    std::unique_ptr<OutputFormatter> formatter = get_formatter(opts, name_width);
    auto created = ConsoleTestState::create(opts);
    if (!created) return unexpected(std::move(created).error());
    ConsoleTestState& state = *created;
    Instant start = now();
    QUARV_TRY_IO(run_tests(opts, std::move(tests),
                           [&](TestEvent event) {
                               if (observer) observer->on_event(event, state);
                               return on_test_event(std::move(event), state, *formatter);
                           }));
    state.exec_time = TestSuiteExecTime{elapsed_since(start)};
    // Every planned test must have been counted as passed, failed, ignored or measured. Only
    // fail-fast may stop short; any other mismatch calls fatal_error.
    if (!opts.fail_fast && state.current_test_count() != state.total) {
        fatal_error("assertion failed: opts.fail_fast || st.current_test_count() == st.total");
    }
    IoResult<bool> finished = formatter->write_run_finish(state);
    // The observer sees the final state only when the summary was written without an I/O error.
    if (observer && finished) observer->on_run_finished(state);
    return finished;
}

}  // namespace quarv::detail
