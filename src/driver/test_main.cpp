#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "authoring/run_time_registration.hpp"
#include "cli/parse_opts.hpp"
#include "driver/child_entry.hpp"
#include "driver/console_run.hpp"
#include "driver/fork_isolation.hpp"
#include "driver/report_files.hpp"
#include "model/duplicate_names.hpp"
#include "model/registry_lookup.hpp"
#include "selection/filter.hpp"
#include "platform/capture.hpp"
#include "platform/exit_guard.hpp"
#include "platform/fatal_signals.hpp"
#include "platform/live_children.hpp"
#include "platform/fatal.hpp"
#include "platform/report_file.hpp"
#include "platform/touch_file.hpp"
#include "platform/stdout_stream.hpp"
#include "quarv/registry.hpp"
#include "quarv/runner.hpp"

namespace quarv {

namespace {

// Opens any of the three standard descriptors that is closed on /dev/null, so that the
// runner's writes never land in a file it opened itself, and ignores SIGPIPE so that a
// reader that went away shows up as a write error instead of killing the process.
void prepare_process() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1) {
            int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    detail::stdout_use_line_buffering();
}

// The report's suite name: the executable's file name.
std::string suite_name(const std::vector<std::string>& args) {
    if (args.empty() || args.front().empty()) return "tests";
    const std::string& path = args.front();
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? "tests" : name;
}

void write_driver_error(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

[[noreturn]] void exit_with_io_error(const detail::IoError& error) {
    write_driver_error("error: io error when listing tests: " + error.describe() + "\n");
    detail::exit_process(101);
}

// Under CTest each test runs by its exact name: a name that selects nothing means the test
// was not run, which must not count as a pass.
void check_ctest_selection(const detail::TestOpts& opts, const std::vector<TestDescAndFn>& tests) {
    if (opts.settings.ctest_exact == detail::QuarvSettings::CtestExact::Off || opts.list) return;
    if (!detail::filter_tests(opts, tests).empty()) return;
    std::string names;
    for (const std::string& filter : opts.filters) names += (names.empty() ? "`" : ", `") + detail::utf8_lossy(filter) + "`";
    write_driver_error("error: QUARV_CTEST_EXACT is set and no test matches " + (names.empty() ? "the command line" : names) +
                 "; the test list CTest holds is out of date or lost a name (discover the tests again)\n");
    detail::exit_process(101);
}

// The driver. `from_registry` says that `tests` is sorted_registry() as it was returned,
// which lets the fork server find tests through the registry instead of its copy of them.
void drive(const std::vector<std::string>& args, std::vector<TestDescAndFn> tests, std::optional<RunOptions> options,
           const std::function<void()>& exit_callback, bool from_registry) {
    prepare_process();
    detail::OptionsResult parsed = detail::parse_opts(args);
    if (std::holds_alternative<detail::OptionsHelp>(parsed)) return;
    if (auto* invalid = std::get_if<detail::OptionsInvalid>(&parsed)) {
        write_driver_error("error: " + invalid->message + "\n");
        detail::exit_process(101);
    }
    detail::TestOpts opts = std::get<detail::TestOpts>(std::move(parsed));
    // The entry decides whether tests run in child processes; what to show stays the
    // command line's choice.
    if (options) opts.run_options.abort_on_panic = options->abort_on_panic;
    check_ctest_selection(opts, tests);

    if (opts.list) {
        auto listed = detail::list_tests_console(opts, std::move(tests));
        if (listed) listed = detail::stdout_flush();
        if (!listed) exit_with_io_error(listed.error());
        return;
    }

    // Before the run starts any thread and before the capture hooks go in, so the
    // server's children start like re-executed ones (and hold
    // none of the report files, which only the runner writes).
    detail::start_fork_isolation(opts, tests, from_registry);
    const detail::QuarvSettings& settings = opts.settings;
    auto reports = detail::ReportFiles::open(settings, suite_name(args));
    if (!reports) {
        write_driver_error("error: " + reports.error() + "\n");
        detail::exit_process(101);
    }
    // The premature-exit file stays behind only when the process dies before the end.
    if (settings.premature_exit_file) {
        if (auto touched = detail::touch_file(*settings.premature_exit_file); !touched) {
            write_driver_error("error: cannot touch TEST_PREMATURE_EXIT_FILE `" + *settings.premature_exit_file +
                         "`: " + touched.error().text() + "\n");
            detail::exit_process(101);
        }
    }

    if (!opts.nocapture) {
        detail::install_stream_capture();
        detail::install_failure_hook();
    }
    detail::install_fatal_signal_report();
    detail::kill_children_on_termination();
    detail::set_run_in_progress(true);
    detail::ReportFiles* observer = (*reports)->wanted() ? reports->get() : nullptr;
    auto result = detail::run_tests_console(opts, std::move(tests), observer);
    detail::set_run_in_progress(false);
    // Whatever the stream still holds must arrive too, or the run did not report.
    if (result) {
        if (auto flushed = detail::stdout_flush(); !flushed) result = detail::unexpected(std::move(flushed).error());
    }
    detail::remove_failure_hook();
    if (settings.premature_exit_file) (void)detail::remove_file(*settings.premature_exit_file);
    exit_callback();
    if (!result) exit_with_io_error(result.error());
    if (const auto& report_error = (*reports)->error()) {
        write_driver_error("error: " + *report_error + "\n");
        detail::exit_process(101);
    }
    if (!*result) detail::exit_process(101);
}

}  // namespace

void test_main_with_exit_callback(const std::vector<std::string>& args, std::vector<TestDescAndFn> tests,
                                  std::optional<RunOptions> options, const std::function<void()>& exit_callback) {
    drive(args, std::move(tests), options, exit_callback, false);
}

void test_main(const std::vector<std::string>& args, std::vector<TestDescAndFn> tests, std::optional<RunOptions> options) {
    test_main_with_exit_callback(args, std::move(tests), options, [] {});
}

void test_main_static(int argc, char** argv, std::optional<RunOptions> options) {
    std::vector<std::string> args(argv, argv + argc);
    // A child started to run one test finds a static test without building the registry,
    // so its start does not grow with the number of tests.
    if (auto child_test = detail::requested_child_test()) {
        if (auto index = detail::requested_same_name_index()) {
            if (auto found = detail::find_registered_test(*child_test, *index)) {
                std::vector<TestDescAndFn> one;
                one.push_back(std::move(*found));
                detail::run_child_test(*child_test, std::move(one));
            }
        }
    }
    std::vector<TestDescAndFn> tests = sorted_registry();
    for (const TestDescAndFn& test : tests) {
        // Registration helpers make dynamic bodies that every start of the program makes
        // again; anything else that is not static cannot be found again in a child.
        TestFn::Kind kind = test.body.kind();
        bool is_static = kind == TestFn::Kind::StaticTest || kind == TestFn::Kind::StaticBench;
        bool is_registered = (kind == TestFn::Kind::DynamicTest || kind == TestFn::Kind::DynamicBench) &&
                             test.body.is_recreated_in_child();
        if (!is_static && !is_registered) detail::fatal_error("non-static tests passed to quarv::test_main_static");
    }
    std::vector<std::string> refused = detail::run_time_registration_problems(tests);
    if (!refused.empty()) {
        std::string text = "error: test registrations refused:\n";
        for (const std::string& problem : refused) text += "  " + problem + "\n";
        write_driver_error(text);
        detail::exit_process(101);
    }
    std::vector<std::pair<std::string, std::size_t>> duplicated = detail::number_same_names(tests);
    if (auto child_test = detail::requested_child_test()) detail::run_child_test(*child_test, std::move(tests));
    for (const auto& [name, count] : duplicated) {
        write_driver_error("warning: " + std::to_string(count) + " tests are named `" + name +
                     "`; each runs as itself, but name filters select them together\n");
    }
    drive(args, std::move(tests), options, [] {}, true);
    detail::exit_process(0);
}

}  // namespace quarv
