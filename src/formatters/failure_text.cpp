#include "formatters/failure_text.hpp"

namespace quarv::detail {

namespace {

std::string_view trim_line_ends(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The last failure report in the output, from "thread '" to the end, without the
// backtrace hint that follows the first report of a process. Empty when there is none.
std::string_view last_failure_report(std::string_view output) {
    std::size_t at = output.rfind(") panicked at ");
    if (at == std::string_view::npos) return {};
    std::size_t start = output.rfind("thread '", at);
    std::size_t line_start = output.rfind('\n', at);
    if (start == std::string_view::npos || (line_start != std::string_view::npos && line_start > start)) return {};
    std::string_view report = output.substr(start);
    constexpr std::string_view hint = "\nnote: run with `VESK_BACKTRACE=1`";
    if (std::size_t note = report.find(hint); note != std::string_view::npos) report = report.substr(0, note);
    return trim_line_ends(report);
}

// The message of a report: the lines after "thread '...' panicked at POSITION:".
std::string_view report_message(std::string_view report) {
    std::size_t end_of_first_line = report.find('\n');
    if (end_of_first_line == std::string_view::npos) return {};
    return report.substr(end_of_first_line + 1);
}

}  // namespace

FailureText describe_failure(const TestResult& outcome, std::string_view failure_text, std::string_view captured_output) {
    switch (outcome.kind()) {
        case TestResult::Kind::FailedTimeLimit:
            return {"time limit exceeded", "time limit exceeded", "timeout"};
        case TestResult::Kind::FailedWithMessage: {
            // A test stopped at its hard time limit (QUARV_TEST_TIMEOUT, quarv::timeout).
            bool timed_out = outcome.message().rfind("test ran past its time limit", 0) == 0;
            return {outcome.message(), outcome.message(), timed_out ? "timeout" : "assert"};
        }
        default: break;
    }
    std::string_view report = last_failure_report(captured_output);
    std::string message(failure_text.empty() ? report_message(report) : failure_text);
    if (message.empty()) message = "test failed (no failure text was captured)";
    std::string full = report.empty() ? message : std::string(report);
    return {std::move(message), std::move(full), "assert"};
}

}  // namespace quarv::detail
