// The JUnit XML report written to a file for CI servers (QUARV_JUNIT_FILE, Bazel's
// XML_OUTPUT_FILE), independent of the console format. One line per element:
//
//   <testsuite name="my_tests" tests="2" failures="1" ... timestamp="..." hostname="...">
//     <testcase classname="my_tests.parser" name="reads" time="0.0012"><failure message="..." type="assert">...</failure></testcase>
//
// Every test gets a <testcase>: ignored ones hold <skipped message="reason"/>, failed
// ones a <failure> with the short message as attribute and the full report as text, a
// test that passed after retries one <flakyFailure> per failed attempt. Each test's
// output is in its own <system-out>. Class names are the executable's name followed by
// the test's namespaces joined with ".", so CI servers group tests by namespace and a
// class name is never empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/test_result.hpp"
#include "platform/wall_clock.hpp"

namespace quarv::detail {

struct JunitReportCase {
    CompletedTest completed;
    Duration time;  // as measured for the report, whatever the console shows
};

struct JunitReportRun {
    std::string suite_name;
    std::optional<EpochTime> started;
    std::optional<std::string> hostname;
    Duration total_time;
    std::size_t failed = 0;
    std::size_t ignored = 0;
};

// The whole document, ending with a line feed.
std::string render_junit_report(const JunitReportRun& run, const std::vector<JunitReportCase>& cases);

// The "classname" and "name" of a test in the report.
std::pair<std::string, std::string> report_class_and_name(std::string_view suite_name, std::string_view test_name);

// "YYYY-MM-DDTHH:MM:SS" in UTC.
std::string iso8601_utc(EpochTime time);

}  // namespace quarv::detail
