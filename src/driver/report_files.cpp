/*
 * Writes the JUnit and JSON report files from the same events the console handles. open prepares
 * each requested file and records when the run started. on_event streams run-start, test-start and
 * long-running records to JSON, remembers when each test started, and hands completions to
 * on_completed, which counts failures and ignores and collects JUnit cases. on_run_finished ends
 * the JSON stream and writes the whole JUnit report at once. The first write error is kept in
 * m_error, and after it no event is handled and nothing more is written.
 */
#include "driver/report_files.hpp"

#include "platform/report_file.hpp"

namespace quarv::detail {

namespace {

// Builds the text shown after "error: ", for example "cannot write the JSON report `out.json`: "
// followed by the I/O error's text.
std::string file_error(std::string_view what, const std::string& path, const IoError& error) {
    return "cannot write the " + std::string(what) + " `" + path + "`: " + error.text();
}

}  // namespace

Expected<std::unique_ptr<ReportFiles>, std::string> ReportFiles::open(const QuarvSettings& settings,
                                                                       std::string suite_name) {
    std::unique_ptr<ReportFiles> files(new ReportFiles());
    files->m_suite_name = std::move(suite_name);
    if (settings.junit_file) {
        // Only the old report goes now; the new one is rendered from m_cases when the run
        // finishes. The path is kept only once the removal succeeded.
        auto removed = remove_file(*settings.junit_file);
        if (!removed) return unexpected(file_error("JUnit report", *settings.junit_file, removed.error()));
        files->m_junit_path = settings.junit_file;
    }
    if (settings.json_file) {
        // On failure open returns before anything is kept, and the partly filled object is freed
        // with its unique_ptr.
        auto created = LogFile::create(*settings.json_file);
        if (!created) return unexpected(file_error("JSON report", *settings.json_file, created.error()));
        files->m_json.emplace(OutputLocation::to_file(std::move(created).value()));
        files->m_json_path = settings.json_file;
    }
    // The wall-clock time is the start shown in the report; the monotonic instant measures the
    // run's elapsed time.
    files->m_started_wall = wall_clock_since_epoch();
    files->m_started = now();
    return files;
}

// Only the first message is kept. Dropping the formatter ends JSON output, and because m_error is
// now set, later events and the JUnit write are skipped as well.
void ReportFiles::json_failed(const IoError& error) {
    if (!m_error) m_error = file_error("JSON report", *m_json_path, error);
    m_json.reset();
}

void ReportFiles::on_event(const TestEvent& event, const ConsoleTestState& state) {
    if (m_error) return;
    if (auto* planned = std::get_if<RunPlanned>(&event)) {
        if (m_json) {
            if (auto written = m_json->write_run_start(planned->test_count, planned->shuffle_seed); !written) {
                json_failed(written.error());
            }
        }
        // One JUnit case is expected per planned test.
        if (m_junit_path) m_cases.reserve(planned->test_count);
    } else if (auto* starting = std::get_if<TestStarting>(&event)) {
        // Appended at the back, so the front is the oldest start of a running test with this name.
        m_start_times[std::string(starting->descriptor.name.as_slice())].push_back(now());
        if (m_json) {
            if (auto written = m_json->write_test_start(starting->descriptor); !written) json_failed(written.error());
        }
    } else if (auto* long_running = std::get_if<TestRunningLong>(&event)) {
        if (m_json) {
            if (auto written = m_json->write_timeout(long_running->descriptor); !written) json_failed(written.error());
        }
    } else if (auto* completed = std::get_if<TestCompleted>(&event)) {
        on_completed(completed->completed, state);
    }
}

// The time a report shows: the test's own measurement when the console has one, else
// the time from its start event to its completion (every attempt of a retried test).
void ReportFiles::on_completed(const CompletedTest& completed, const ConsoleTestState& state) {
    Duration time;
    // Two running tests with one name share an entry. A completion takes the oldest start, so with
    // starts at 10 ms and 30 ms the first completion is timed from 10 ms. An emptied entry is
    // erased, so the map holds only running tests.
    auto starts = m_start_times.find(completed.descriptor.name.as_slice());
    if (starts != m_start_times.end() && !starts->second.empty()) {
        time = elapsed_since(starts->second.front());
        starts->second.erase(starts->second.begin());
        if (starts->second.empty()) m_start_times.erase(starts);
    }
    // The test's own measurement, when present, replaces the start-to-completion time.
    if (completed.elapsed) time = completed.elapsed->duration;
    if (completed.outcome.is_failure()) ++m_failed;
    if (completed.outcome.kind() == TestResult::Kind::Ignored) ++m_ignored;

    if (m_json) {
        IoResult<> written;
        // Failed attempts are numbered from 1, and no record is written after the first failed
        // write.
        for (std::size_t i = 0; written && i < completed.failed_attempts.size(); ++i) {
            written = m_json->write_failed_attempt(completed.descriptor, i + 1, completed.failed_attempts[i]);
        }
        if (written) {
            std::optional<TestExecTime> exec_time;
            // Ignored tests are written without an execution time.
            if (completed.outcome.kind() != TestResult::Kind::Ignored) exec_time = TestExecTime{time};
            written = m_json->write_result(completed.descriptor, completed.outcome, exec_time, completed.captured_output,
                                           state);
        }
        if (!written) json_failed(written.error());
    }
    if (m_junit_path) m_cases.push_back(JunitReportCase{completed, time});
}

void ReportFiles::on_run_finished(const ConsoleTestState& state) {
    if (m_error) return;
    if (m_json) {
        if (auto written = m_json->write_run_finish(state); !written) json_failed(written.error());
        m_json.reset();  // closes the file
    }
    if (m_junit_path) {
        // The run summary combines the suite name, wall start, host, time since open and both
        // counts.
        JunitReportRun run{m_suite_name, m_started_wall, host_name(), elapsed_since(m_started), m_failed, m_ignored};
        auto written = replace_file(*m_junit_path, render_junit_report(run, m_cases));
        // An error from ending the JSON stream just above stays the one reported.
        if (!written && !m_error) m_error = file_error("JUnit report", *m_junit_path, written.error());
    }
}

}  // namespace quarv::detail
