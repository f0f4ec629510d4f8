// Report files written beside the console output. A reader must never see half a
// report, and a run that dies must not leave an earlier run's report behind, so a report
// is removed when the run starts and written whole, through a temporary file in the same
// directory that is renamed into place, when it ends.
//
//   QUARV_TRY_IO(remove_file("report.xml"));
//   QUARV_TRY_IO(replace_file("report.xml", document));
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.hpp"

namespace quarv::detail {

// Removes the file; a file that does not exist is no error.
IoResult<> remove_file(const std::string& path);

// Writes `bytes` to a temporary file next to `path` (mode 0666 before the umask) and
// renames it to `path`, replacing what was there in one step. The temporary file is
// removed again when anything fails.
IoResult<> replace_file(const std::string& path, std::string_view bytes);

// This machine's host name, or nothing when the system does not tell.
std::optional<std::string> host_name();

}  // namespace quarv::detail
