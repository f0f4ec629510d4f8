// Last words of a process that a test crashes: handlers for the fatal signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) that say on standard error which test received the
// signal and which tests were running, then let the process die by that same signal. The
// handlers run on an alternate signal stack, so a stack overflow is reported too; each
// thread that runs tests needs one of its own (AlternateSignalStack).
//
//   install_fatal_signal_report();          // once, before tests start
//   AlternateSignalStack stack;              // at the top of each worker thread
#pragma once

namespace quarv::detail {

// Installs the handlers (once per process) and gives the calling thread an alternate
// stack. They report only while tests are marked running (running_tests.hpp); otherwise
// the process simply dies by the signal as before.
void install_fatal_signal_report();

// An alternate signal stack for the calling thread while the object lives.
class AlternateSignalStack {
public:
    AlternateSignalStack();
    ~AlternateSignalStack();
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

private:
    void* m_memory;
};

}  // namespace quarv::detail
