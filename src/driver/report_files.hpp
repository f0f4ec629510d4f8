// The report files a run writes beside its console output: the JUnit XML report
// (QUARV_JUNIT_FILE or Bazel's XML_OUTPUT_FILE) and the JSON event stream
// (QUARV_JSON_FILE). They are fed the same events as the console, whatever its format.
//
//   auto reports = ReportFiles::open(opts.settings, "my_tests");
//   run_tests_console(opts, tests, &*reports);  if (reports->error()) ...
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/quarv_settings.hpp"
#include "driver/console_state.hpp"
#include "execution/test_event.hpp"
#include "formatters/json_formatter.hpp"
#include "formatters/junit_report.hpp"

namespace quarv::detail {

// What the console run tells the report files: every event before the console handles
// it, and the final state after the summary.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void on_event(const TestEvent& event, const ConsoleTestState& state) = 0;
    virtual void on_run_finished(const ConsoleTestState& state) = 0;
};

class ReportFiles final : public RunObserver {
public:
    // Prepares the files the settings ask for: the JUnit report of an earlier run is
    // removed (a run that dies leaves none), the JSON file is created empty. The error is
    // the message to print after "error: ".
    static Expected<std::unique_ptr<ReportFiles>, std::string> open(const QuarvSettings& settings,
                                                                      std::string suite_name);

    bool wanted() const noexcept { return m_junit_path || m_json; }
    void on_event(const TestEvent& event, const ConsoleTestState& state) override;
    // Writes the JUnit report (temporary file, then renamed into place) and closes the JSON stream.
    void on_run_finished(const ConsoleTestState& state) override;
    // The first problem with a report file, as the message to print after "error: ".
    const std::optional<std::string>& error() const noexcept { return m_error; }

private:
    ReportFiles() = default;
    void on_completed(const CompletedTest& completed, const ConsoleTestState& state);
    void json_failed(const IoError& error);

    std::string m_suite_name;
    std::optional<std::string> m_junit_path;
    std::optional<std::string> m_json_path;
    std::optional<JsonFormatter> m_json;
    std::optional<EpochTime> m_started_wall;
    Instant m_started = now();
    // When each running test started, by name (oldest first; more than one only while
    // tests of the same name overlap), for the times the report always carries.
    std::map<std::string, std::vector<Instant>, std::less<>> m_start_times;
    std::vector<JunitReportCase> m_cases;
    std::size_t m_failed = 0;
    std::size_t m_ignored = 0;
    std::optional<std::string> m_error;
};

}  // namespace quarv::detail
