// Which tests are running in this process right now, kept so that the last words of a
// dying process (a fatal signal, an exit() from a test) can name them. The record is a
// fixed table of name slots: claiming and releasing a slot are lock-free, and reading it
// is async-signal-safe.
//
//   RunningTestMark mark(desc.name.as_slice());   // while the body runs
//   write_running_tests(2, "    ");               // from a signal handler
#pragma once

#include <string_view>

namespace quarv::detail {

// Marks the calling thread as running test `name` for the mark's lifetime. With more
// tests at once than the table holds, the extra ones go unrecorded.
class RunningTestMark {
public:
    explicit RunningTestMark(std::string_view name) noexcept;
    ~RunningTestMark();
    RunningTestMark(const RunningTestMark&) = delete;
    RunningTestMark& operator=(const RunningTestMark&) = delete;

private:
    int m_slot;
    int m_previous;
};

// Writes one line per running test to `fd`: `indent`, the name, a line feed; the test
// whose name is `skip` (a pointer from current_test_name) is left out. Returns the number
// of tests written. Async-signal-safe.
int write_running_tests(int fd, const char* indent, const char* skip = nullptr) noexcept;

// The number of tests marked running. Async-signal-safe.
int running_test_count() noexcept;

// The name of the test the calling thread runs, or null when it runs none.
// Async-signal-safe.
const char* current_test_name() noexcept;

// Writes `text` (NUL-terminated) to `fd`, retrying short writes. Async-signal-safe.
void write_raw(int fd, const char* text) noexcept;

}  // namespace quarv::detail
