// Linux only: a SOCK_SEQPACKET socket carries requests (one message each, with the
// requester's descriptors attached by SCM_RIGHTS), a signalfd tells the single-threaded
// server that children ended, and PR_SET_PDEATHSIG ties the server to the runner and each
// child to the server. Assumes start() runs while the process has one thread: the server
// and its children are forks and only ever run this file's code until the child entry.
#include "platform/fork_server.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/live_children.hpp"

namespace quarv::detail {

namespace {

constexpr std::size_t max_request = 64 * 1024;
// Reply socket, child's stdout, child's stderr, and its status descriptor when it has one.
constexpr std::size_t min_request_fds = 3;
constexpr std::size_t max_request_fds = 4;

struct ServerSetup {
    ForkedChildEntry entry;
    void* context;
    const char* parent_var;
    int control_fd;
    int signal_fd;
    std::map<pid_t, int> replies;  // running child -> its requester's reply socket
    // Reply socket -> child whose status was sent. The child stays unreaped (a zombie
    // holding its pid) until the requester closes the socket, so a pid the requester may
    // still kill never names another process.
    std::map<int, pid_t> ended;
    std::vector<int> caught_signals;  // signals with a handler, as the runner left them
};

// The signals the runner catches; a new program would start with them at their defaults.
std::vector<int> caught_signals() {
    std::vector<int> caught;
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN)) {
            caught.push_back(signal);
        }
    }
    return caught;
}

void write_all_fd(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Reads exactly `size` bytes; false at end of file or on an error.
bool read_exact_fd(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// A request as it travels: the status descriptor's number, then the environment changes,
// each "S" NAME NUL VALUE NUL (set) or "R" NAME NUL (remove).
struct Request {
    int status_fd = -1;
    std::vector<std::pair<std::string, std::string>> env_set;
    std::vector<std::string> env_remove;
};

std::string encode_request(const ProcessCommand& command) {
    std::string payload = std::to_string(command.status_fd);
    payload += '\0';
    for (const auto& [name, value] : command.env_set) {
        payload += 'S';
        payload += name;
        payload += '\0';
        payload += value;
        payload += '\0';
    }
    for (const std::string& name : command.env_remove) {
        payload += 'R';
        payload += name;
        payload += '\0';
    }
    return payload;
}

// False when the bytes are not a request encode_request() made.
bool decode_request(const char* data, std::size_t size, Request& request) {
    std::size_t at = 0;
    auto next = [&](std::string& out) {
        const void* end = std::memchr(data + at, '\0', size - at);
        if (end == nullptr) return false;
        std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(end) - data);
        out.assign(data + at, stop - at);
        at = stop + 1;
        return true;
    };
    std::string field;
    if (!next(field)) return false;
    char* end = nullptr;
    long status_fd = std::strtol(field.c_str(), &end, 10);
    if (field.empty() || *end != '\0' || status_fd < -1 || status_fd > 1023) return false;
    request.status_fd = static_cast<int>(status_fd);
    while (at < size) {
        char kind = data[at++];
        std::string name;
        if (!next(name)) return false;
        if (kind == 'S') {
            std::string value;
            if (!next(value)) return false;
            request.env_set.emplace_back(std::move(name), std::move(value));
        } else if (kind == 'R') {
            request.env_remove.push_back(std::move(name));
        } else {
            return false;
        }
    }
    return true;
}

// Puts `from` on descriptor `to` in the child; `from` is a high copy (see become_child).
void place_descriptor(int from, int to) {
    if (from >= 0) ::dup2(from, to);
}

// The child's side: everything a child started by run_process would start with, then the
// entry. `fds` are the request's pipes: stdout, stderr and possibly the status descriptor.
[[noreturn]] void become_child(ServerSetup& server, const Request& request, const std::vector<int>& fds,
                               pid_t server_pid) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != server_pid) ::_exit(101);
    // Caught signals start at their defaults in a new program; ignored ones stay ignored,
    // except SIGPIPE, which children get at its default.
    for (int signal : server.caught_signals) std::signal(signal, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    ::close(server.control_fd);
    ::close(server.signal_fd);
    for (auto& [pid, reply] : server.replies) ::close(reply);
    for (auto& [reply, pid] : server.ended) ::close(reply);
    // Copies above every target first, so that no dup2 overwrites a pipe still to place.
    int out_fd = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    int err_fd = ::fcntl(fds[2], F_DUPFD_CLOEXEC, 10);
    int status_fd = fds.size() > 3 ? ::fcntl(fds[3], F_DUPFD_CLOEXEC, 10) : -1;
    for (int fd : fds) ::close(fd);
    int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    place_descriptor(null_fd, STDIN_FILENO);
    place_descriptor(out_fd, STDOUT_FILENO);
    place_descriptor(err_fd, STDERR_FILENO);
    if (request.status_fd >= 0) place_descriptor(status_fd, request.status_fd);
    for (int fd : {null_fd, out_fd, err_fd, status_fd}) {
        if (fd > STDERR_FILENO && fd != request.status_fd) ::close(fd);
    }

    for (const auto& [name, value] : request.env_set) ::setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : request.env_remove) ::unsetenv(name.c_str());
    if (server.parent_var != nullptr) ::setenv(server.parent_var, std::to_string(server_pid).c_str(), 1);
    server.entry(server.context);
    ::_exit(101);
}

void close_all(const std::vector<int>& fds) {
    for (int fd : fds) ::close(fd);
}

// Takes one request and forks its child; the reply socket first receives the child's pid.
void serve_request(ServerSetup& server, std::vector<char>& buffer) {
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * max_request_fds)];
    iovec io{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = ::recvmsg(server.control_fd, &message, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) return;
    if (got <= 0) {
        // The runner is gone: so are its tests.
        for (auto& [pid, reply] : server.replies) ::kill(pid, SIGKILL);
        ::_exit(0);
    }
    std::vector<int> fds;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            fds.push_back(fd);
        }
    }
    Request request;
    bool well_formed = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0 &&
                       decode_request(buffer.data(), static_cast<std::size_t>(got), request) &&
                       fds.size() == (request.status_fd >= 0 ? max_request_fds : min_request_fds);
    if (!well_formed) {
        close_all(fds);  // a malformed request: its requester sees the reply socket close
        return;
    }
    pid_t server_pid = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) become_child(server, request, fds, server_pid);
    for (std::size_t i = 1; i < fds.size(); ++i) ::close(fds[i]);
    if (pid < 0) {
        ::close(fds[0]);  // nothing started: the requester falls back to its own way
        return;
    }
    write_all_fd(fds[0], &pid, sizeof pid);
    server.replies[pid] = fds[0];
}

// The wait status of a child that ended, as waitpid would have given it.
int wait_status(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return W_EXITCODE(info.si_status, 0);
    return W_EXITCODE(0, info.si_status) | (info.si_code == CLD_DUMPED ? WCOREFLAG : 0);
}

// Reports every child that has ended to its requester, leaving it unreaped.
void report_ended_children(ServerSetup& server) {
    signalfd_siginfo drained;
    while (::read(server.signal_fd, &drained, sizeof drained) == static_cast<ssize_t>(sizeof drained)) {
    }
    for (auto running = server.replies.begin(); running != server.replies.end();) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(running->first), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != running->first) {
            ++running;
            continue;
        }
        int status = wait_status(info);
        write_all_fd(running->second, &status, sizeof status);
        server.ended[running->second] = running->first;
        running = server.replies.erase(running);
    }
}

// Reaps a reported child once its requester has closed the reply socket.
void release_ended_child(ServerSetup& server, int reply) {
    auto ended = server.ended.find(reply);
    if (ended == server.ended.end()) return;
    int status = 0;
    while (::waitpid(ended->second, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(reply);
    server.ended.erase(ended);
}

[[noreturn]] void serve(ServerSetup& server) {
    std::vector<char> buffer(max_request);
    std::vector<pollfd> watched;
    for (;;) {
        watched.assign({{server.control_fd, POLLIN, 0}, {server.signal_fd, POLLIN, 0}});
        for (const auto& [reply, pid] : server.ended) watched.push_back({reply, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            ::_exit(1);
        }
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents != 0) release_ended_child(server, watched[i].fd);
        }
        if (watched[1].revents != 0) report_ended_children(server);
        if (watched[0].revents != 0) serve_request(server, buffer);
    }
}

}  // namespace

std::unique_ptr<ForkServer> ForkServer::start(ForkedChildEntry entry, void* context, const char* parent_var,
                                              ForkServerSetup setup) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
    // Whatever sits in the stdio buffers now would otherwise be written again by the copy.
    std::fflush(stdout);
    std::fflush(stderr);
    sigset_t child_signal, previous;
    sigemptyset(&child_signal);
    sigaddset(&child_signal, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &child_signal, &previous);
    pid_t runner = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(sockets[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != runner) ::_exit(0);
        std::signal(SIGCHLD, SIG_DFL);
        int signal_fd = ::signalfd(-1, &child_signal, SFD_CLOEXEC | SFD_NONBLOCK);
        if (signal_fd < 0) ::_exit(1);
        if (setup != nullptr) setup(context);
        ServerSetup server{entry, context, parent_var, sockets[1], signal_fd, {}, {}, caught_signals()};
        serve(server);
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    ::close(sockets[1]);
    if (pid < 0) {
        ::close(sockets[0]);
        return nullptr;
    }
    return std::unique_ptr<ForkServer>(new ForkServer(sockets[0], pid));
}

ForkServer::~ForkServer() {
    ::close(m_control_fd);
    int status;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

std::optional<IoResult<ProcessOutput>> ForkServer::run(const ProcessCommand& command) {
    std::string payload = encode_request(command);
    if (payload.size() > max_request) return std::nullopt;
    bool nocapture = command.stdio == ChildStdio::Inherited;
    bool with_status = command.status_fd >= 0;
    int reply[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, reply) != 0) return std::nullopt;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int status[2] = {-1, -1};
    if ((!nocapture && (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)) ||
        (with_status && ::pipe2(status, O_CLOEXEC) != 0)) {
        for (int fd : {reply[0], reply[1], out[0], out[1], err[0], err[1], status[0], status[1]}) {
            if (fd >= 0) ::close(fd);
        }
        return std::nullopt;
    }
    int sent_fds[max_request_fds] = {reply[1], nocapture ? STDOUT_FILENO : out[1], nocapture ? STDERR_FILENO : err[1],
                                     status[1]};
    std::size_t fd_count = with_status ? max_request_fds : min_request_fds;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof sent_fds)] = {};
    iovec io{payload.data(), payload.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * fd_count);
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * fd_count);
    std::memcpy(CMSG_DATA(header), sent_fds, sizeof(int) * fd_count);
    ssize_t sent;
    do {
        sent = ::sendmsg(m_control_fd, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    for (int fd : {reply[1], out[1], err[1], status[1]}) {
        if (fd >= 0) ::close(fd);
    }
    pid_t pid = -1;
    if (sent < 0 || !read_exact_fd(reply[0], &pid, sizeof pid)) {
        for (int fd : {out[0], err[0], status[0], reply[0]}) {
            if (fd >= 0) ::close(fd);
        }
        return std::nullopt;
    }
    // From here the child is the runner's to kill, as one it started itself would be.
    track_child(pid);

    ProcessOutput output;
    std::vector<std::pair<int, std::string*>> pipes;
    if (!nocapture) {
        pipes.emplace_back(out[0], &output.stdout_bytes);
        pipes.emplace_back(err[0], &output.stderr_bytes);
    }
    if (with_status) pipes.emplace_back(status[0], &output.status_bytes);
    output.timed_out = drain_output(pipes, reply[0], pid, command.time_limit);
    int exit_status = 0;
    bool known = read_exact_fd(reply[0], &exit_status, sizeof exit_status);
    untrack_child(pid);
    ::close(reply[0]);
    if (!known) {
        return IoResult<ProcessOutput>(
            unexpected(IoError::custom(IoErrorKind::Other, "the fork server lost the child's exit status")));
    }
    if (WIFEXITED(exit_status)) output.exit.code = WEXITSTATUS(exit_status);
    if (WIFSIGNALED(exit_status)) output.exit.signal = WTERMSIG(exit_status);
    return IoResult<ProcessOutput>(std::move(output));
}

}  // namespace quarv::detail
