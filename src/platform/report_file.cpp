// Plain POSIX calls: open/write/close, rename(2) (atomic within one file system, which
// is why the temporary file sits in the target's directory), unlink(2), gethostname(2).
#include "platform/report_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/log_file.hpp"

namespace quarv::detail {

IoResult<> remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return unexpected(IoError::from_errno(errno));
    return {};
}

IoResult<> replace_file(const std::string& path, std::string_view bytes) {
    // The process id keeps two runs that share a report path from writing one temporary file.
    std::string temporary = path + ".tmp." + std::to_string(::getpid());
    IoResult<> written = [&]() -> IoResult<> {
        auto file = LogFile::create(temporary);
        if (!file) return unexpected(std::move(file).error());
        QUARV_TRY_IO(file->write_all(bytes));
        return file->close();
    }();
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = unexpected(IoError::from_errno(errno));
    if (!written) ::unlink(temporary.c_str());
    return written;
}

std::optional<std::string> host_name() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') return std::nullopt;
    return std::string(buffer);
}

}  // namespace quarv::detail
