/*
 * Writes the human-readable console format through a StyledWriter. Free helpers build the run
 * start line, the "test NAME ... " prefix, the timeout notice, the summary line and the merged
 * doctest timing, and the terse formatter uses them too. PrettyFormatter prints the name prefix
 * when a test starts if tests run one at a time; in parallel runs it prints the prefix in
 * write_result, next to the verdict. At the end, write_run_finish lists captured outputs and names
 * by section and returns whether the failed count is zero.
 */
#include "formatters/pretty_formatter.hpp"

#include <cstdio>

#include "bench/fmt_bench.hpp"

namespace quarv::detail {

std::string run_start_line(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) {
    // A count of 1 with no seed gives "\nrunning 1 test\n"; 5 with seed 7 gives "\nrunning 5 tests
    // (shuffle seed: 7)\n".
    std::string line = "\nrunning " + std::to_string(test_count) + (test_count == 1 ? " test" : " tests");
    if (shuffle_seed) line += " (shuffle seed: " + std::to_string(*shuffle_seed) + ")";
    line += '\n';
    return line;
}

std::string test_name_prefix(const TestDesc& desc, std::size_t name_width) {
    std::string name = desc.padded_name(name_width, desc.name.padding());
    // When the test has a mode, it sits between the name and the dots: "test NAME - MODE ... ".
    if (auto mode = desc.test_mode()) return "test " + name + " - " + std::string(*mode) + " ... ";
    return "test " + name + " ... ";
}

std::string timeout_line(const TestDesc& desc) {
    return "test " + std::string(desc.name.as_slice()) + " has been running for over " +
           std::to_string(long_running_secs) + " seconds\n";
}

std::string summary_counts(const ConsoleTestState& state) {
    // Begins with ". " because it follows the ok/FAILED word on the same line, as in "test result:
    // ok. 3 passed; 0 failed; ...".
    std::string text = ". " + std::to_string(state.passed) + " passed; " + std::to_string(state.failed) + " failed; " +
                       std::to_string(state.ignored) + " ignored; " + std::to_string(state.measured) + " measured; " +
                       std::to_string(state.filtered_out) + " filtered out";
    if (state.exec_time) text += "; finished in " + state.exec_time->to_string();
    return text;
}

IoResult<> write_test_result_line(StyledWriter& out, const ConsoleTestState& state) {
    QUARV_TRY_IO(out.write_plain("\ntest result: "));
    if (state.failed == 0) {
        QUARV_TRY_IO(out.write_pretty("ok", Green));
    } else {
        QUARV_TRY_IO(out.write_pretty("FAILED", Red));
    }
    QUARV_TRY_IO(out.write_plain(summary_counts(state)));
    return out.write_plain("\n\n");
}

std::string merged_doctests_line(double total_time, double compilation_time) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "all doctests ran in %.2fs; merged doctests compilation took %.2fs\n",
                  total_time, compilation_time);
    return buffer;
}

PrettyFormatter::PrettyFormatter(OutputLocation output, bool use_color, std::size_t name_width, bool multithreaded,
                                 std::optional<TestTimeOptions> time_limits)
    : m_out(std::move(output), use_color),
      m_name_width(name_width),
      m_multithreaded(multithreaded),
      m_time_limits(time_limits) {}

IoResult<> PrettyFormatter::write_discovery_start() { return {}; }

IoResult<> PrettyFormatter::write_test_discovered(const TestDesc& desc, std::string_view kind_word) {
    return m_out.write_plain(std::string(desc.name.as_slice()) + ": " + std::string(kind_word) + "\n");
}

IoResult<> PrettyFormatter::write_discovery_finish(const ConsoleTestDiscoveryState& state) {
    // The blank line separates the listing from the count only when something was listed; with
    // nothing listed, only "0 tests, 0 benchmarks" is printed.
    if (state.tests + state.benchmarks > 0) QUARV_TRY_IO(m_out.write_plain("\n"));
    return m_out.write_plain(plural(state.tests, "test") + ", " + plural(state.benchmarks, "benchmark") + "\n");
}

IoResult<> PrettyFormatter::write_run_start(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) {
    return m_out.write_plain(run_start_line(test_count, shuffle_seed));
}

IoResult<> PrettyFormatter::write_test_start(const TestDesc& desc) {
    // In parallel runs the prefix waits for write_result, since other tests may finish in between.
    if (!m_multithreaded) return write_test_name(desc);
    return {};
}

IoResult<> PrettyFormatter::write_timeout(const TestDesc& desc) { return m_out.write_plain(timeout_line(desc)); }

IoResult<> PrettyFormatter::write_test_name(const TestDesc& desc) {
    return m_out.write_plain(test_name_prefix(desc, m_name_width));
}

IoResult<> PrettyFormatter::write_time(const TestDesc& desc, const std::optional<TestExecTime>& exec_time) {
    // Times are shown only when both a measurement and time limits exist. Critical is checked
    // before warn, so a time past both is red, and without colour the text is plain.
    if (!exec_time || !m_time_limits) return {};
    std::string text = " <" + exec_time->to_string() + ">";
    if (m_out.use_color()) {
        if (m_time_limits->is_critical(desc, exec_time->duration)) return m_out.write_pretty(text, Red);
        if (m_time_limits->is_warn(desc, exec_time->duration)) return m_out.write_pretty(text, Yellow);
    }
    return m_out.write_plain(text);
}

IoResult<> PrettyFormatter::write_result(const TestDesc& desc, const TestResult& result,
                                         const std::optional<TestExecTime>& exec_time, std::string_view,
                                         const ConsoleTestState&) {
    // Holding flushes makes the prefix, verdict, time and newline reach the output in one flush at
    // the end instead of one per piece.
    m_out.hold_flushes();
    if (m_multithreaded) QUARV_TRY_IO(write_test_name(desc));
    switch (result.kind()) {
        case TestResult::Kind::Passed: QUARV_TRY_IO(m_out.write_pretty("ok", Green)); break;
        case TestResult::Kind::Failed:
        case TestResult::Kind::FailedWithMessage: QUARV_TRY_IO(m_out.write_pretty("FAILED", Red)); break;
        case TestResult::Kind::Ignored:
            if (desc.ignore_message) {
                QUARV_TRY_IO(m_out.write_pretty("ignored, " + *desc.ignore_message, Yellow));
            } else {
                QUARV_TRY_IO(m_out.write_pretty("ignored", Yellow));
            }
            break;
        case TestResult::Kind::Benchmarked:
            QUARV_TRY_IO(m_out.write_pretty("bench", Cyan));
            QUARV_TRY_IO(m_out.write_plain(": " + fmt_bench_samples(result.bench())));
            break;
        case TestResult::Kind::FailedTimeLimit:
            QUARV_TRY_IO(m_out.write_pretty("FAILED (time limit exceeded)", Red));
            break;
    }
    QUARV_TRY_IO(write_time(desc, exec_time));
    QUARV_TRY_IO(m_out.write_plain("\n"));
    return m_out.flush_held();
}

IoResult<bool> PrettyFormatter::write_run_finish(const ConsoleTestState& state) {
    // Successes are listed only when output display was asked for. Failure sections appear only
    // when some test failed, and each only when non-empty; the flaky section writes nothing for an
    // empty list.
    if (state.run_options.show_output) QUARV_TRY_IO(write_results(m_out, state.successes, "successes"));
    // The returned flag comes from the failed counter alone, not from the failure lists.
    bool success = state.failed == 0;
    if (!success) {
        if (!state.failures.empty()) QUARV_TRY_IO(write_results(m_out, state.failures, "failures"));
        if (!state.time_failures.empty()) {
            QUARV_TRY_IO(write_results(m_out, state.time_failures, "failures (time limit exceeded)"));
        }
    }
    QUARV_TRY_IO(write_flaky_results(m_out, state.flaky));
    QUARV_TRY_IO(write_test_result_line(m_out, state));
    return success;
}

IoResult<> PrettyFormatter::write_merged_doctests_times(double total_time, double compilation_time) {
    return m_out.write_plain(merged_doctests_line(total_time, compilation_time));
}

}  // namespace quarv::detail
