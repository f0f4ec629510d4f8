// Assumes it runs on the child's main thread before any test thread has started, so the
// environment can be changed without racing readers.
#include "platform/child_setup.hpp"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace quarv::detail {

void prepare_child_process(const char* const* names, int count) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    for (int i = 0; i < count; ++i) ::unsetenv(names[i]);
}

void die_with_parent(long parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (static_cast<long>(::getppid()) != parent) ::_exit(101);
}

bool keep_descriptor_private(int fd) {
    int flags = ::fcntl(fd, F_GETFD);
    if (flags < 0) return false;
    return ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
}

void write_descriptor(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

namespace {
// A test may have left a stream bad with exceptions enabled; flushing it must not throw.
void flush_streams() {
    for (std::ostream* stream : {static_cast<std::ostream*>(&std::cout), static_cast<std::ostream*>(&std::cerr)}) {
        stream->exceptions(std::ios::goodbit);
        stream->clear();
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}
}  // namespace

void exit_child_process(int code) {
    flush_streams();
    ::_exit(code);
}

void abort_child_process() {
    flush_streams();
    std::abort();
}

}  // namespace quarv::detail
