/*
 * Renders the JUnit XML report as one string. render_junit_report writes the XML declaration, then
 * a testsuites element and a single testsuite that carry the same counts, then one testcase line
 * per entry built by testcase. Every attribute value goes through attr and every element text
 * through element_text or xml_text_escaped, so callers hand over raw names and output.
 * report_class_and_name derives the classname from the suite name and the test's "::" path, and
 * iso8601_utc formats the optional start time.
 */
#include "formatters/junit_report.hpp"

#include <cstdio>

#include "bench/fmt_bench.hpp"
#include "formatters/failure_text.hpp"
#include "formatters/float_text.hpp"
#include "formatters/xml_escape.hpp"
#include "platform/text_concat.hpp"

namespace quarv::detail {

namespace {

// The leading space lets pieces be appended straight after a tag name. The value is escaped here,
// so passing already-escaped text would escape its entities a second time.
std::string attr(std::string_view key, std::string_view value) {
    return concat({" ", key, "=\"", xml_attribute_escaped(value), "\""});
}

std::string seconds(Duration duration) { return float_text(duration.as_secs_f64()); }

std::string element_text(std::string_view tag, std::string_view text) {
    return concat({"<", tag, ">", xml_text_escaped(text), "</", tag, ">"});
}

// Empty output yields no element at all rather than an empty system-out, which also lets a
// testcase with nothing else collapse to a self-closing tag.
std::string system_out(std::string_view output) {
    return output.empty() ? std::string() : element_text("system-out", output);
}

// An earlier failed attempt of a test, as the element `tag`: flakyFailure in a test that
// passed in the end, rerunFailure in one that failed every attempt.
std::string failed_attempt(std::string_view tag, const FailedAttempt& attempt) {
    FailureText why = describe_failure(attempt.outcome, attempt.failure_text, attempt.captured_output);
    return concat({"<", tag}) + attr("message", why.message) + attr("type", why.type) + ">" +
           element_text("stackTrace", why.full) + system_out(attempt.captured_output) + concat({"</", tag, ">"});
}

std::string testcase(std::string_view suite_name, const JunitReportCase& entry) {
    const CompletedTest& completed = entry.completed;
    const TestResult& result = completed.outcome;
    auto [class_name, test_name] = report_class_and_name(suite_name, completed.descriptor.name.as_slice());
    std::string open = "    <testcase" + attr("classname", class_name) + attr("name", test_name) +
                       attr("time", seconds(entry.time));
    std::string body;
    switch (result.kind()) {
        case TestResult::Kind::Passed:
            for (const FailedAttempt& attempt : completed.failed_attempts) body += failed_attempt("flakyFailure", attempt);
            body += system_out(completed.captured_output);
            break;
        case TestResult::Kind::Ignored:
            // Ignored tests always get a body, so they never self-close; without a reason the
            // message is the word "ignored".
            body = "<skipped" + attr("message", completed.descriptor.ignore_message.value_or("ignored")) + "/>";
            break;
        case TestResult::Kind::Benchmarked:
            body = system_out(fmt_bench_samples(result.bench()));
            break;
        case TestResult::Kind::Failed:
        case TestResult::Kind::FailedWithMessage:
        case TestResult::Kind::FailedTimeLimit: {
            FailureText why = describe_failure(result, completed.failure_text, completed.captured_output);
            // Unlike failed_attempt, the full failure report is the element's own text, not a
            // stackTrace child.
            body = "<failure" + attr("message", why.message) + attr("type", why.type) + ">" +
                   xml_text_escaped(why.full) + "</failure>";
            // Attempts that failed before the last one are kept as reruns.
            for (const FailedAttempt& attempt : completed.failed_attempts) body += failed_attempt("rerunFailure", attempt);
            body += system_out(completed.captured_output);
            break;
        }
    }
    // An empty body closes the tag itself. This happens for a passed test with no earlier failed
    // attempts and no output, or for a benchmark whose formatted samples are empty.
    if (body.empty()) return open + "/>\n";
    return open + ">" + body + "</testcase>\n";
}

}  // namespace

// Each "::"-separated segment except the last is appended to the suite name after a dot, and the
// last segment is the test name. Suite "my_tests" with "parser::reads" gives ("my_tests.parser",
// "reads"); a name without "::" keeps the bare suite name as its class.
std::pair<std::string, std::string> report_class_and_name(std::string_view suite_name, std::string_view test_name) {
    std::string class_name(suite_name);
    std::size_t start = 0;
    for (std::size_t at; (at = test_name.find("::", start)) != std::string_view::npos; start = at + 2) {
        class_name += '.';
        class_name.append(test_name.substr(start, at - start));
    }
    return {std::move(class_name), std::string(test_name.substr(start))};
}

// Days since 1970-01-01 to a civil date in the proleptic Gregorian calendar, counting in
// 400-year eras that start on 1 March so that the leap day falls at the end of a year.
std::string iso8601_utc(EpochTime time) {
    // Worked for secs 0: days 0, shifted 719468, era 4, day_of_era 135080, year_of_era 369,
    // day_of_year 306 and month_index 10. That gives day 1, month 1 and year 369 + 1600 + 1 =
    // 1970, so the result is 1970-01-01T00:00:00.
    std::uint64_t days = time.secs / 86400;
    std::uint64_t second_of_day = time.secs % 86400;
    std::uint64_t shifted = days + 719468;  // days from 0000-03-01 to 1970-01-01
    std::uint64_t era = shifted / 146097;
    std::uint64_t day_of_era = shifted - era * 146097;
    std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::uint64_t month_index = (5 * day_of_year + 2) / 153;  // 0 = March
    unsigned day = static_cast<unsigned>(day_of_year - (153 * month_index + 2) / 5 + 1);
    unsigned month = static_cast<unsigned>(month_index < 10 ? month_index + 3 : month_index - 9);
    // Months are indexed from March, so January and February belong to the next calendar year,
    // hence the added one.
    std::uint64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04llu-%02u-%02uT%02u:%02u:%02u", static_cast<unsigned long long>(year), month,
                  day, static_cast<unsigned>(second_of_day / 3600), static_cast<unsigned>(second_of_day / 60 % 60),
                  static_cast<unsigned>(second_of_day % 60));
    return buffer;
}

std::string render_junit_report(const JunitReportRun& run, const std::vector<JunitReportCase>& cases) {
    // "tests" counts the cases handed in, while "failures" and "skipped" come from the run's own
    // counters; "errors" is always 0.
    std::string counts = attr("tests", std::to_string(cases.size())) + attr("failures", std::to_string(run.failed)) +
                         attr("errors", "0") + attr("skipped", std::to_string(run.ignored)) +
                         attr("time", seconds(run.total_time));
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<testsuites" + attr("name", run.suite_name) + counts + ">\n";
    out += "  <testsuite" + attr("name", run.suite_name) + counts;
    if (run.started) out += attr("timestamp", iso8601_utc(*run.started));
    if (run.hostname) out += attr("hostname", *run.hostname);
    out += ">\n";
    for (const JunitReportCase& entry : cases) out += testcase(run.suite_name, entry);
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

}  // namespace quarv::detail
