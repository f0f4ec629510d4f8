/*
 * Turns discovery and run events into one JSON object per line on the output location. Each method
 * builds its object with JsonLine, which appends members in call order, and hands the finished
 * line to writeln_message for a single write. Optional members are appended only when their value
 * is present, so a key appears only when it applies. write_failed_attempt uses describe_failure to
 * pick the short message of an earlier attempt, and write_run_finish reports success as a failure
 * count of zero.
 */
#include "formatters/json_formatter.hpp"

#include <cassert>

#include "formatters/failure_text.hpp"
#include "formatters/float_text.hpp"
#include "formatters/json_escape.hpp"
#include "formatters/styled_writer.hpp"
#include "model/name_escape.hpp"

namespace quarv::detail {

namespace {

// Builds "{ "k": v, ... }\n" member by member.
class JsonLine {
public:
    // Text values go through utf8_lossy before JSON escaping, so names, messages and output with
    // invalid bytes still give valid JSON strings.
    JsonLine& string(std::string_view key, std::string_view text) {
        begin(key);
        m_text += '"';
        append_json_escaped(m_text, utf8_lossy(text));
        m_text += '"';
        return *this;
    }
    JsonLine& integer(std::string_view key, std::uint64_t value) {
        begin(key);
        m_text += std::to_string(value);
        return *this;
    }
    JsonLine& real(std::string_view key, double value) {
        begin(key);
        m_text += float_text(value);
        return *this;
    }
    JsonLine& boolean(std::string_view key, bool value) {
        begin(key);
        m_text += value ? "true" : "false";
        return *this;
    }
    // finish copies the text and appends the closing brace and the newline that writeln_message
    // requires.
    std::string finish() const { return m_text + " }\n"; }

private:
    // The first member opens the object with "{ "" and every later one is preceded by ", ";
    // m_empty records whether any member has been written yet.
    void begin(std::string_view key) {
        m_text += m_empty ? "{ \"" : ", \"";
        m_empty = false;
        m_text += key;
        m_text += "\": ";
    }
    std::string m_text;
    bool m_empty = true;
};

std::string_view name_of(const TestDesc& desc) { return desc.name.as_slice(); }

}  // namespace

IoResult<> JsonFormatter::writeln_message(const std::string& line) {
    // Every caller passes a finished line; the assert checks the non-empty, newline-terminated
    // precondition in debug builds only.
    assert(!line.empty() && line.back() == '\n');
    return m_output.write_all(line);
}

IoResult<> JsonFormatter::write_discovery_start() {
    return writeln_message("{ \"type\": \"suite\", \"event\": \"discovery\" }\n");
}

// A name that is not valid UTF-8 is shown with replacement characters in "name", and
// "escaped_name" follows with the percent-escaped bytes, so a reader can run it back.
IoResult<> JsonFormatter::write_test_discovered(const TestDesc& desc, std::string_view kind_word) {
    JsonLine line;
    line.string("type", kind_word).string("event", "discovered").string("name", name_of(desc));
    // escaped_name is added between name and ignore only for names that are not valid UTF-8, so
    // lines for valid names carry no such key.
    if (!is_valid_utf8(name_of(desc))) line.string("escaped_name", percent_escape_name(name_of(desc)));
    return writeln_message(line.boolean("ignore", desc.ignore)
                               .string("ignore_message", desc.ignore_message.value_or(""))
                               .string("source_path", desc.source_path)
                               .integer("start_line", desc.start_line)
                               .integer("start_col", desc.start_col)
                               .integer("end_line", desc.end_line)
                               .integer("end_col", desc.end_col)
                               .finish());
}

IoResult<> JsonFormatter::write_discovery_finish(const ConsoleTestDiscoveryState& state) {
    return writeln_message(JsonLine()
                               .string("type", "suite")
                               .string("event", "completed")
                               .integer("tests", state.tests)
                               .integer("benchmarks", state.benchmarks)
                               .integer("total", state.tests + state.benchmarks)
                               .integer("ignored", state.ignored)
                               .finish());
}

IoResult<> JsonFormatter::write_run_start(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) {
    JsonLine line;
    line.string("type", "suite").string("event", "started").integer("test_count", test_count);
    // shuffle_seed appears only when a seed is given, e.g. { "type": "suite", "event": "started",
    // "test_count": 3 } for an unshuffled run of three tests.
    if (shuffle_seed) line.integer("shuffle_seed", *shuffle_seed);
    return writeln_message(line.finish());
}

IoResult<> JsonFormatter::write_test_start(const TestDesc& desc) {
    return writeln_message(JsonLine().string("type", "test").string("event", "started").string("name", name_of(desc)).finish());
}

IoResult<> JsonFormatter::write_timeout(const TestDesc& desc) {
    return writeln_message(JsonLine().string("type", "test").string("event", "timeout").string("name", name_of(desc)).finish());
}

// A result line ("type", "name", "event", then execution time, output and the closing
// message or reason when present), or a benchmark line for a measured benchmark.
IoResult<> JsonFormatter::write_result(const TestDesc& desc, const TestResult& result,
                                       const std::optional<TestExecTime>& exec_time, std::string_view captured_output,
                                       const ConsoleTestState& state) {
    JsonLine line;
    if (result.kind() == TestResult::Kind::Benchmarked) {
        const BenchOutcome& bench = result.bench();
        line.string("type", "bench")
            .string("name", name_of(desc))
            .real("median", bench.summary.median)
            .real("deviation", bench.summary.max - bench.summary.min);
        // A throughput of zero is left out of the line rather than written as 0.
        if (bench.megabytes_per_second != 0) line.integer("mib_per_second", bench.megabytes_per_second);
        return writeln_message(line.finish());
    }

    std::string_view event = "ok";
    if (result.is_failure()) event = "failed";
    // event starts as ok; a failure turns it into failed, and Ignored, checked last, decides when
    // both checks match.
    if (result.kind() == TestResult::Kind::Ignored) event = "ignored";
    line.string("type", "test").string("name", name_of(desc)).string("event", event);
    if (exec_time) line.real("exec_time", exec_time->duration.as_secs_f64());
    // Output of a passing test appears only with show_output; for every other result kind it is
    // included whenever it is non-empty.
    bool show_stdout = state.run_options.show_output || result.kind() != TestResult::Kind::Passed;
    if (!captured_output.empty() && show_stdout) line.string("stdout", captured_output);
    // Only a message failure carries its text under message; a time-limit failure gets a fixed
    // reason, an ignored test its ignore message when it has one, and other kinds nothing.
    switch (result.kind()) {
        case TestResult::Kind::FailedWithMessage: line.string("message", result.message()); break;
        case TestResult::Kind::FailedTimeLimit: line.string("reason", "time limit exceeded"); break;
        case TestResult::Kind::Ignored:
            if (desc.ignore_message) line.string("message", *desc.ignore_message);
            break;
        default: break;
    }
    return writeln_message(line.finish());
}

IoResult<> JsonFormatter::write_failed_attempt(const TestDesc& desc, std::size_t attempt, const FailedAttempt& failed) {
    // describe_failure gives the short message: the outcome's own text for time-limit and message
    // failures, otherwise failure_text or the message of the last failure report found in the
    // attempt's output.
    FailureText why = describe_failure(failed.outcome, failed.failure_text, failed.captured_output);
    JsonLine line;
    line.string("type", "test")
        .string("name", name_of(desc))
        .string("event", "retry")
        .integer("attempt", attempt)
        .real("exec_time", failed.wall_time.as_secs_f64());
    // Unlike write_result, this writes the attempt's output whenever it is non-empty, without
    // consulting show_output.
    if (!failed.captured_output.empty()) line.string("stdout", failed.captured_output);
    line.string("message", why.message);
    return writeln_message(line.finish());
}

IoResult<bool> JsonFormatter::write_run_finish(const ConsoleTestState& state) {
    // Both the suite event and the returned flag follow from the failure count alone, so ignored
    // or filtered tests do not make a run fail.
    bool success = state.failed == 0;
    JsonLine line;
    line.string("type", "suite")
        .string("event", success ? "ok" : "failed")
        .integer("passed", state.passed)
        .integer("failed", state.failed)
        .integer("ignored", state.ignored)
        .integer("measured", state.measured)
        .integer("filtered_out", state.filtered_out);
    if (state.exec_time) line.real("exec_time", state.exec_time->duration.as_secs_f64());
    QUARV_TRY_IO(writeln_message(line.finish()));
    return success;
}

IoResult<> JsonFormatter::write_merged_doctests_times(double total_time, double compilation_time) {
    return writeln_message(JsonLine()
                               .string("type", "report")
                               .real("total_time", total_time)
                               .real("compilation_time", compilation_time)
                               .finish());
}

}  // namespace quarv::detail
