/*
 * Chooses where run output goes (a color terminal, a log file or plain stdout) and sends writes
 * and flushes to whichever one it holds, checked in that order. Only the plain-stdout form can
 * hold the stdio lock on stdout. That lock is taken at construction and released by the destructor
 * or by a move-assignment over the object. Moves pass the lock on and clear the source's flag, so
 * it is released exactly once.
 */
#include "term/output_location.hpp"

#include "platform/stdout_stream.hpp"
#include "term/terminfo_terminal.hpp"

namespace quarv::detail {

OutputLocation OutputLocation::color_terminal(std::unique_ptr<Terminal> terminal) {
    OutputLocation location;
    location.m_terminal = std::move(terminal);
    return location;
}

OutputLocation OutputLocation::plain_stdout(bool locked) {
    OutputLocation location;
    location.m_locked = locked;
    if (locked) stdout_lock();
    return location;
}

OutputLocation OutputLocation::to_file(LogFile file) {
    OutputLocation location;
    location.m_file = std::make_unique<LogFile>(std::move(file));
    return location;
}

OutputLocation OutputLocation::for_stdout(bool locked) {
    // A terminal is used when open_stdout_terminal yields one; otherwise output goes to plain
    // stdout, locked only when asked.
    if (auto terminal = open_stdout_terminal()) return color_terminal(std::move(terminal));
    return plain_stdout(locked);
}

OutputLocation::OutputLocation(OutputLocation&& other) noexcept
    : m_terminal(std::move(other.m_terminal)), m_file(std::move(other.m_file)), m_locked(other.m_locked) {
    // Clearing the flag stops the moved-from object's destructor from unlocking a lock it no
    // longer owns.
    other.m_locked = false;
}

OutputLocation& OutputLocation::operator=(OutputLocation&& other) noexcept {
    if (this != &other) {
        // The lock this object held is released first, because the incoming state replaces it.
        if (m_locked) stdout_unlock();
        m_terminal = std::move(other.m_terminal);
        m_file = std::move(other.m_file);
        m_locked = other.m_locked;
        other.m_locked = false;
    }
    return *this;
}

OutputLocation::~OutputLocation() {
    if (m_locked) stdout_unlock();
}

IoResult<> OutputLocation::write_all(std::string_view bytes) {
    if (m_terminal) return m_terminal->write_all(bytes);
    if (m_file) return m_file->write_all(bytes);
    return stdout_write_all(bytes);
}

IoResult<> OutputLocation::flush() {
    if (m_terminal) return m_terminal->flush();
    // A log file is not flushed here; flush reports success for it.
    if (m_file) return {};
    return stdout_flush();
}

}  // namespace quarv::detail
