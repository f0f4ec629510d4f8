// POSIX signals. The handler only calls kill, sigaction and raise, and reads the table
// of atomics. It kills children with SIGKILL: a child stopped mid-test has nothing to
// save, and SIGTERM could be ignored by the code under test.
#include "platform/live_children.hpp"

#include <atomic>
#include <csignal>

namespace quarv::detail {

namespace {

constexpr int child_slot_count = 1024;
std::atomic<pid_t> g_children[child_slot_count];

void kill_children_and_die(int number) {
    for (std::atomic<pid_t>& slot : g_children) {
        pid_t pid = slot.load();
        if (pid > 0) ::kill(pid, SIGKILL);
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
    ::raise(number);
}

}  // namespace

void track_child(pid_t pid) noexcept {
    for (std::atomic<pid_t>& slot : g_children) {
        pid_t expected = 0;
        if (slot.compare_exchange_strong(expected, pid)) return;
    }
}

void untrack_child(pid_t pid) noexcept {
    for (std::atomic<pid_t>& slot : g_children) {
        pid_t expected = pid;
        if (slot.compare_exchange_strong(expected, 0)) return;
    }
}

void kill_children_on_termination() {
    static const bool installed = [] {
        for (int number : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction current {};
            // A signal the caller chose to ignore stays ignored.
            if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = kill_children_and_die;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_NODEFER;
            ::sigaction(number, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

}  // namespace quarv::detail
