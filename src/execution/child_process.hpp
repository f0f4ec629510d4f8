// The parent side of running a test in a child copy of the executable.
//
// The child is the runner's own program (argv[0] as given; a path without a '/' is found
// through PATH the way the shell found it), started with no arguments, standard input on
// /dev/null, and two variables added to the environment: __VESK_TEST_INVOKE with the
// test's name (plus __QUARV_TEST_SAME_NAME_INDEX when several tests share it), and __VESK_TEST_BENCH_BENCHMARKS=1 only when benchmarks are measured (the
// variable is removed otherwise, even when the runner itself was started with it). The
// child writes a token on descriptor 3 (__QUARV_TEST_DONE_FD) and exits with 50 when its
// test passed, and aborts when it failed; see child_entry.hpp.
// A runner started with an empty argument vector has no program to start: each test
// then fails with the spawn message, like a program path that does not exist.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/fork_server.hpp"
#include "platform/process.hpp"

namespace quarv::detail {

inline constexpr const char* invoke_env_name = "__VESK_TEST_INVOKE";
inline constexpr const char* bench_env_name = "__VESK_TEST_BENCH_BENCHMARKS";
// Which of several tests with the requested name to run (TestDesc::same_name_index); set
// only when it is not the first.
inline constexpr const char* same_name_env_name = "__QUARV_TEST_SAME_NAME_INDEX";
// The exit code of a child whose test passed.
inline constexpr int child_success_code = 50;
// The descriptor on which a child writes `child_done_token` once its test has finished and
// passed, named to the child by `done_fd_env_name`. Exit code 50 alone does not prove a
// pass: a test may call exit(50) itself.
inline constexpr int child_done_fd = 3;
inline constexpr const char* done_fd_env_name = "__QUARV_TEST_DONE_FD";
inline constexpr std::string_view child_done_token = "passed\n";
// The parent's process id, so that a child can tell that its parent is gone.
inline constexpr const char* parent_pid_env_name = "__QUARV_TEST_PARENT_PID";

// From now on, children are forked by `server` instead of started from the program file
// (a fork server started with the run; see platform/fork_server.hpp). A child it cannot
// take is started from the program file as before. Kept for the rest of the process.
void use_fork_server(std::unique_ptr<ForkServer> server);

// Set (to "1") for a child whose output is captured: a failed test's failure text (a
// returned failure's message, a panic's text) is then appended to its standard error
// after failure_text_marker, and the parent takes it off again, so the captured output
// stays as the test wrote it and reports can still name the reason.
inline constexpr const char* failure_text_env_name = "__QUARV_TEST_FAILURE_TEXT";
inline constexpr std::string_view failure_text_marker = "\n\x1equarv failure text\x1e\n";

// Takes the failure text that a child appended to its standard error off `stderr_bytes`
// and returns it (empty when there is none).
std::string take_failure_text(std::string& stderr_bytes);

// The command that runs test `name` (the `same_name_index`-th of that name) in a child of `program`.
ProcessCommand child_command(std::string program, std::string_view name, bool nocapture, bool measure_benchmarks,
                             std::size_t same_name_index = 0);

// Ends `output` with a line feed unless it is empty or already does, then appends
// "---- {name} stderr ----\n": the line between a child's standard output and standard error.
void write_stderr_delimiter(std::string& output, std::string_view name);

}  // namespace quarv::detail
