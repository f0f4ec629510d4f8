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

namespace quarv::detail {

namespace {

constexpr std::size_t max_request = 64 * 1024;
constexpr int request_fds = 3;  // reply socket, child's stdout, child's stderr

struct ServerSetup {
    ForkedChildEntry entry;
    void* context;
    const char* invoke_var;
    const char* bench_var;
    int control_fd;
    int signal_fd;
    std::map<pid_t, int> replies;  // running child -> its requester's reply socket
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

// The child's side: everything a re-executed child would start with, then the entry.
[[noreturn]] void become_child(ServerSetup& server, const std::string& name, bool measure, int out_fd, int err_fd) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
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
    int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd >= 0 && null_fd != STDIN_FILENO) {
        ::dup2(null_fd, STDIN_FILENO);
        ::close(null_fd);
    }
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    if (out_fd > STDERR_FILENO) ::close(out_fd);
    if (err_fd > STDERR_FILENO && err_fd != out_fd) ::close(err_fd);

    ::setenv(server.invoke_var, name.c_str(), 1);
    if (measure) {
        ::setenv(server.bench_var, "1", 1);
    } else {
        ::unsetenv(server.bench_var);
    }
    server.entry(server.context);
    ::_exit(101);
}

void close_all(const std::vector<int>& fds) {
    for (int fd : fds) ::close(fd);
}

// Takes one request and forks its child; the reply socket first receives the child's pid.
void serve_request(ServerSetup& server, std::vector<char>& buffer) {
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * request_fds)];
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
    if (fds.size() != request_fds || got < 2 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        close_all(fds);  // a malformed request: its requester sees the reply socket close
        return;
    }
    bool measure = buffer[0] != 0;
    std::string name(buffer.data() + 2, static_cast<std::size_t>(got) - 2);
    pid_t pid = ::fork();
    if (pid == 0) become_child(server, name, measure, fds[1], fds[2]);
    ::close(fds[1]);
    ::close(fds[2]);
    if (pid < 0) {
        ::close(fds[0]);  // nothing started: the requester falls back to its own way
        return;
    }
    write_all_fd(fds[0], &pid, sizeof pid);
    server.replies[pid] = fds[0];
}

// Reports every child that has ended to its requester.
void reap_children(ServerSetup& server) {
    signalfd_siginfo info;
    while (::read(server.signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    int status = 0;
    pid_t pid;
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
        auto reply = server.replies.find(pid);
        if (reply == server.replies.end()) continue;
        write_all_fd(reply->second, &status, sizeof status);
        ::close(reply->second);
        server.replies.erase(reply);
    }
}

[[noreturn]] void serve(ServerSetup& server) {
    std::vector<char> buffer(max_request + 2);
    for (;;) {
        pollfd watched[2] = {{server.control_fd, POLLIN, 0}, {server.signal_fd, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            ::_exit(1);
        }
        if (watched[1].revents != 0) reap_children(server);
        if (watched[0].revents != 0) serve_request(server, buffer);
    }
}

}  // namespace

std::unique_ptr<ForkServer> ForkServer::start(ForkedChildEntry entry, void* context, const char* invoke_var,
                                              const char* bench_var) {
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
        ServerSetup server{entry, context, invoke_var, bench_var, sockets[1], signal_fd, {}, caught_signals()};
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

std::optional<IoResult<ProcessOutput>> ForkServer::run(std::string_view name, bool measure_benchmarks, bool nocapture) {
    if (name.size() > max_request) return std::nullopt;
    int reply[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, reply) != 0) return std::nullopt;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (!nocapture && (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)) {
        close_all({reply[0], reply[1], out[0], out[1]});
        return std::nullopt;
    }
    std::string payload;
    payload += measure_benchmarks ? '\1' : '\0';
    payload += nocapture ? '\1' : '\0';
    payload.append(name);
    int sent_fds[request_fds] = {reply[1], nocapture ? STDOUT_FILENO : out[1], nocapture ? STDERR_FILENO : err[1]};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof sent_fds)] = {};
    iovec io{payload.data(), payload.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof sent_fds);
    std::memcpy(CMSG_DATA(header), sent_fds, sizeof sent_fds);
    ssize_t sent;
    do {
        sent = ::sendmsg(m_control_fd, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    ::close(reply[1]);
    if (!nocapture) {
        ::close(out[1]);
        ::close(err[1]);
    }
    auto give_up = [&] {
        if (!nocapture) close_all({out[0], err[0]});
        ::close(reply[0]);
    };
    pid_t pid = -1;
    if (sent < 0 || !read_exact_fd(reply[0], &pid, sizeof pid)) {
        give_up();
        return std::nullopt;
    }

    ProcessOutput output;
    if (!nocapture) drain_output(out[0], err[0], output.stdout_bytes, output.stderr_bytes, reply[0]);
    int status = 0;
    bool known = read_exact_fd(reply[0], &status, sizeof status);
    ::close(reply[0]);
    if (!known) return IoResult<ProcessOutput>(unexpected(IoError::custom(IoErrorKind::Other, "the fork server lost the child's exit status")));
    if (WIFEXITED(status)) output.exit.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) output.exit.signal = WTERMSIG(status);
    return IoResult<ProcessOutput>(std::move(output));
}

}  // namespace quarv::detail
