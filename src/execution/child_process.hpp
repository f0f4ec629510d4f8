// The parent side of running a test in a child copy of the executable.
//
// The child is the runner's own program (argv[0] as given; a path without a '/' is found
// through PATH the way the shell found it), started with no arguments, standard input on
// /dev/null, and two variables added to the environment: __VESK_TEST_INVOKE with the
// test's name, and __VESK_TEST_BENCH_BENCHMARKS=1 only when benchmarks are measured (the
// variable is removed otherwise, even when the runner itself was started with it). The
// child exits with 50 when its test passed and aborts when it failed; see child_entry.hpp.
// A runner started with an empty argument vector has no program to start: each test
// then fails with the spawn message, like a program path that does not exist.
#pragma once

#include <string>
#include <string_view>

#include "platform/process.hpp"

namespace quarv::detail {

inline constexpr const char* invoke_env_name = "__VESK_TEST_INVOKE";
inline constexpr const char* bench_env_name = "__VESK_TEST_BENCH_BENCHMARKS";
// The exit code of a child whose test passed.
inline constexpr int child_success_code = 50;
// Set (to "1") for a child whose output is captured: a failed test's failure text (a
// returned failure's message, a panic's text) is then appended to its standard error
// after failure_text_marker, and the parent takes it off again, so the captured output
// stays as the test wrote it and reports can still name the reason.
inline constexpr const char* failure_text_env_name = "__QUARV_TEST_FAILURE_TEXT";
inline constexpr std::string_view failure_text_marker = "\n\x1equarv failure text\x1e\n";

// Takes the failure text that a child appended to its standard error off `stderr_bytes`
// and returns it (empty when there is none).
std::string take_failure_text(std::string& stderr_bytes);

// The command that runs test `name` in a child of `program`.
ProcessCommand child_command(std::string program, std::string_view name, bool nocapture, bool measure_benchmarks);

// Ends `output` with a line feed unless it is empty or already does, then appends
// "---- {name} stderr ----\n": the line between a child's standard output and standard error.
void write_stderr_delimiter(std::string& output, std::string_view name);

}  // namespace quarv::detail
