// POSIX signals on Linux. The handler uses only async-signal-safe calls (write, sigaction,
// raise) and the lock-free table of running tests. It is installed with SA_RESETHAND and
// SA_NODEFER: the disposition is back to the default when the handler runs, so raising
// the signal again at its end (or returning to a faulting instruction) ends the process
// by that signal, with its usual exit status and core dump. An alternate stack that is
// already in place (a sanitizer's, say) is left alone.
#include "platform/fatal_signals.hpp"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "platform/running_tests.hpp"

namespace quarv::detail {

namespace {

constexpr std::size_t alternate_stack_size = 64 * 1024;

struct FatalSignal {
    int number;
    const char* text;  // " (SIGSEGV)" and the like, written after the number
};

const FatalSignal fatal_signals[] = {
    {SIGSEGV, "11 (SIGSEGV)"}, {SIGBUS, "7 (SIGBUS)"}, {SIGFPE, "8 (SIGFPE)"},
    {SIGILL, "4 (SIGILL)"},    {SIGABRT, "6 (SIGABRT)"},
};

const char* signal_text(int number) {
    for (const FatalSignal& signal : fatal_signals) {
        if (signal.number == number) return signal.text;
    }
    return "";
}

void report_fatal_signal(int number) {
    int running = running_test_count();
    if (running > 0) {
        const char* test = current_test_name();
        write_raw(STDERR_FILENO, "\nerror: ");
        if (test != nullptr) {
            write_raw(STDERR_FILENO, "test '");
            write_raw(STDERR_FILENO, test);
            write_raw(STDERR_FILENO, "' received signal ");
            write_raw(STDERR_FILENO, signal_text(number));
            write_raw(STDERR_FILENO, running > 1 ? "; other tests running:\n" : "\n");
        } else {
            write_raw(STDERR_FILENO, "the process received signal ");
            write_raw(STDERR_FILENO, signal_text(number));
            write_raw(STDERR_FILENO, "; tests running:\n");
        }
        write_running_tests(STDERR_FILENO, "    ", test);
    }
    ::raise(number);
}

}  // namespace

void install_fatal_signal_report() {
    static AlternateSignalStack* main_stack = new AlternateSignalStack();  // lives as long as the process
    (void)main_stack;
    static const bool installed = [] {
        for (const FatalSignal& signal : fatal_signals) {
            struct sigaction action {};
            action.sa_handler = report_fatal_signal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
            ::sigaction(signal.number, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

AlternateSignalStack::AlternateSignalStack() : m_memory(nullptr) {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    m_memory = std::malloc(alternate_stack_size);
    if (m_memory == nullptr) return;
    stack_t stack{};
    stack.ss_sp = m_memory;
    stack.ss_size = alternate_stack_size;
    if (::sigaltstack(&stack, nullptr) != 0) {
        std::free(m_memory);
        m_memory = nullptr;
    }
}

AlternateSignalStack::~AlternateSignalStack() {
    if (m_memory == nullptr) return;
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    ::sigaltstack(&disable, nullptr);
    std::free(m_memory);
}

}  // namespace quarv::detail
