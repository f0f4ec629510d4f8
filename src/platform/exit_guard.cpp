// Uses std::atexit and std::at_quick_exit; the handlers run on the thread that called
// exit, which for a test body is its worker thread, marked with the test's name (see
// running_tests.hpp). They end the process with _exit, so no other handler or static
// destructor runs after them: threads of the interrupted run may still be using them.
#include "platform/exit_guard.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/running_tests.hpp"

namespace quarv::detail {

namespace {

std::atomic<bool> g_run_in_progress{false};

void report_early_exit(const char* function) {
    // The runner's own exits (a fatal error, an invalid setting) happen while no test runs.
    if (!g_run_in_progress.load() || running_test_count() == 0) return;
    std::fflush(stdout);
    if (const char* test = current_test_name()) {
        write_raw(STDERR_FILENO, "error: test '");
        write_raw(STDERR_FILENO, test);
        write_raw(STDERR_FILENO, "' called ");
        write_raw(STDERR_FILENO, function);
        write_raw(STDERR_FILENO, " while the run was in progress\n");
    } else {
        write_raw(STDERR_FILENO, "error: ");
        write_raw(STDERR_FILENO, function);
        write_raw(STDERR_FILENO, " was called while the run was in progress; tests running:\n");
        write_running_tests(STDERR_FILENO, "    ");
    }
    ::_exit(101);
}

void on_exit() { report_early_exit("exit()"); }
void on_quick_exit() { report_early_exit("quick_exit()"); }

}  // namespace

void set_run_in_progress(bool in_progress) {
    static const bool registered = [] {
        std::atexit(on_exit);
        std::at_quick_exit(on_quick_exit);
        return true;
    }();
    (void)registered;
    g_run_in_progress.store(in_progress);
}

}  // namespace quarv::detail
