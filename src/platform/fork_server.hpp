// A helper process that forks one child per isolated test, so that starting a child
// costs a fork instead of loading the executable again.
//
//   auto server = ForkServer::start(run_named_test, &tests, "PARENT_PID");
//   auto ran = server->run(command);        // from any thread; command.program is not used
//
// The server is a copy of the runner taken when start() is called: it waits for
// requests on a socket and forks, for each, a child that gets what a child started with
// run_process would get: the command's environment changes, standard input on /dev/null,
// the requester's pipes as standard output and error (or the runner's own when output is
// not captured), the status descriptor, the default signal mask and SIGPIPE disposition;
// then it calls the child entry given to start(). The server reports each child's exit
// status back to the requester, which times the child and kills it past its limit. It
// dies with the runner (it exits when the runner's end of its socket closes, and the
// kernel kills it when the runner dies), and its children die with it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/io_error.hpp"
#include "platform/process.hpp"

namespace quarv::detail {

// Runs in a forked child with its environment and standard streams prepared; ends the
// process and never returns.
using ForkedChildEntry = void (*)(void* context);
// Runs once in the server, before it takes requests: the place to drop what the server
// copied from the runner and its children do not need (each fork copies the page tables
// of everything the server holds).
using ForkServerSetup = void (*)(void* context);

class ForkServer {
public:
    // Starts the server; none when a socket or the fork fails. Must be called while the
    // process runs only one thread. `context` is handed to `entry` in each child. Each
    // child finds the server's process id in the variable `parent_var`, the parent it
    // must die with.
    static std::unique_ptr<ForkServer> start(ForkedChildEntry entry, void* context, const char* parent_var,
                                             ForkServerSetup setup = nullptr);

    ForkServer(const ForkServer&) = delete;
    ForkServer& operator=(const ForkServer&) = delete;
    // Closes the socket, which ends the server and, with it, any child still running.
    ~ForkServer();

    // Runs one child as `command` asks (its program and arguments aside) and waits for it,
    // collecting its output and status descriptor and killing it past its time limit, as
    // run_process does. None when the server could not take the request (it is gone):
    // nothing was started then, and the caller may start the child another way. An error
    // when the server took the request but lost the child's status.
    std::optional<IoResult<ProcessOutput>> run(const ProcessCommand& command);

private:
    ForkServer(int control_fd, pid_t pid) : m_control_fd(control_fd), m_pid(pid) {}
    int m_control_fd;
    pid_t m_pid;
};

}  // namespace quarv::detail
