/*
 * Builds the failure text printed for the calling thread: a shared head gives the thread's name,
 * OS id, what happened and a "file:line:column" position, then the message follows on its own
 * line. panic_report also appends a backtrace hint, guarded by a process-wide flag so that only
 * one report carries it.
 */
#include "platform/panic_report.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/thread_info.hpp"

namespace quarv::detail {

namespace {
// Set by the first panic report that adds the note; exchange lets only one thread claim it.
std::atomic<bool> g_note_written{false};

// Backtraces are requested when VESK_BACKTRACE is set to anything but "0".
bool backtrace_requested() {
    const char* value = std::getenv("VESK_BACKTRACE");
    return value != nullptr && std::strcmp(value, "0") != 0;
}
}  // namespace

std::string source_position(std::string_view file, std::uint64_t line, std::uint64_t column) {
    std::string text(file);
    text += ':';
    text += std::to_string(line);
    text += ':';
    text += std::to_string(column);
    return text;
}

namespace {
std::string report_head(std::string_view what, std::string_view location) {
    std::string report = "\nthread '";
    report += current_thread_name();
    report += "' (";
    report += std::to_string(current_thread_os_id());
    report += ") ";
    report += what;
    report += " at ";
    report += location;
    return report;
}
}  // namespace

std::string check_report(std::string_view location, std::string_view message) {
    std::string report = report_head("failed a check", location);
    report += ":\n";
    report += message;
    report += '\n';
    return report;
}

std::string panic_report(std::string_view location, std::string_view message) {
    std::string report = report_head("panicked", location);
    report += ":\n";
    report += message;
    report += '\n';
    // The && order means exchange runs only when backtraces are off, so setting VESK_BACKTRACE
    // never uses up the flag.
    if (!backtrace_requested() && !g_note_written.exchange(true)) {
        report += "note: run with `VESK_BACKTRACE=1` environment variable to display a backtrace\n";
    }
    return report;
}

}  // namespace quarv::detail
