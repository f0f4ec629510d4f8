// Starting a program, collecting what it writes, and waiting for it to end.
//
//   ProcessCommand command{"/bin/sh", {"-c", "echo hi"}};
//   IoResult<ProcessOutput> done = run_process(command);   // done->stdout_bytes == "hi\n"
//
// The child gets the caller's environment with `env_set` added (replacing variables of the
// same name) and `env_remove` taken out, and standard input on /dev/null. Its standard
// output and standard error are either captured into two separate byte strings, drained
// together so that neither pipe can fill up and block the child, or inherited from the
// caller. Signal dispositions and the signal mask of the child start at their defaults
// (the runner ignores SIGPIPE; its children should not).
#pragma once

#include <chrono>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "platform/io_error.hpp"

namespace quarv::detail {

enum class ChildStdio { Captured, Inherited };

struct ProcessCommand {
    // A path; one without a '/' is looked up in PATH, as a shell would.
    std::string program;
    std::vector<std::string> args;  // after the program name, which becomes argv[0]
    std::vector<std::pair<std::string, std::string>> env_set;
    std::vector<std::string> env_remove;
    ChildStdio stdio = ChildStdio::Captured;
    // When not negative, the child gets the write end of one more pipe as this descriptor
    // (whatever the stdio setting); what it writes there comes back as `status_bytes`. A
    // child can report through it what its exit status alone cannot prove.
    int status_fd = -1;
    // When set, a child still running this long after its start is killed (SIGKILL) and
    // ProcessOutput::timed_out is set; what it wrote until then is kept.
    std::optional<std::chrono::nanoseconds> time_limit;
};

// How a child ended: a normal exit with its code, or the signal that killed it.
struct ProcessExit {
    std::optional<int> code;
    std::optional<int> signal;
};

struct ProcessOutput {
    ProcessExit exit;
    std::string stdout_bytes;  // empty when inherited
    std::string stderr_bytes;  // empty when inherited
    std::string status_bytes;  // what the child wrote to its status descriptor
    bool timed_out = false;    // killed for running past time_limit
};

// The system calls whose failures decide whether a child starts, replaceable so that tests
// can make them fail. Each returns 0 or an errno value.
struct ProcessSyscalls {
    int (*make_pipe)(int fds[2]);  // a pipe whose both ends are close-on-exec
    int (*spawn)(pid_t* pid, const char* program, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
    void (*close_fd)(int fd);
};

const ProcessSyscalls& real_process_syscalls();

// Starts `command`, collects its output and waits until it has ended. An error means the
// child could not be started (a missing program gives NotFound, an empty program path
// InvalidInput) or, rarely, that its exit status was lost (a caller that ignores SIGCHLD
// lets the system reap children unseen: ECHILD).
IoResult<ProcessOutput> run_process(const ProcessCommand& command,
                                    const ProcessSyscalls& syscalls = real_process_syscalls());

// Reads each pipe end of `pipes` (taken over and closed) into the string beside it as data
// arrives, until all are at end of file or, when `exit_fd` is valid, until `exit_fd` is
// readable (the child has ended) and the pipes hold nothing more. With a `time_limit`,
// the child `pid` is killed (SIGKILL) once that long has passed and draining goes on
// until its pipes close; returns whether it was killed.
bool drain_output(const std::vector<std::pair<int, std::string*>>& pipes, int exit_fd, pid_t pid,
                  std::optional<std::chrono::nanoseconds> time_limit);

// Whether `program` names an executable file, found as run_process would find it (a
// name without '/' is looked up in PATH).
bool program_is_startable(const std::string& program);

}  // namespace quarv::detail
