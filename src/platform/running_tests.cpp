// Assumes names are short enough to be useful when cut to 255 bytes. A slot is claimed
// with a compare-and-swap, filled, then published; a reader (possibly a signal handler on
// any thread) only reads published slots. A slot that is released while a handler reads
// it may show a torn name: the process is dying then, and any name helps.
#include "platform/running_tests.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quarv::detail {

namespace {

constexpr int running_slot_count = 512;
constexpr std::size_t name_capacity = 256;

enum SlotState : int { Free, Claimed, Published };

struct Slot {
    std::atomic<int> state{Free};
    char name[name_capacity];
};

Slot g_slots[running_slot_count];
thread_local int t_slot = -1;

}  // namespace

RunningTestMark::RunningTestMark(std::string_view name) noexcept : m_slot(-1), m_previous(t_slot) {
    for (int i = 0; i < running_slot_count; ++i) {
        int expected = Free;
        if (g_slots[i].state.compare_exchange_strong(expected, Claimed)) {
            std::size_t length = name.size() < name_capacity - 1 ? name.size() : name_capacity - 1;
            std::memcpy(g_slots[i].name, name.data(), length);
            g_slots[i].name[length] = '\0';
            g_slots[i].state.store(Published);
            m_slot = i;
            break;
        }
    }
    t_slot = m_slot;
}

RunningTestMark::~RunningTestMark() {
    if (m_slot >= 0) g_slots[m_slot].state.store(Free);
    t_slot = m_previous;
}

void write_raw(int fd, const char* text) noexcept {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t written = ::write(fd, text, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

int write_running_tests(int fd, const char* indent, const char* skip) noexcept {
    int written = 0;
    for (Slot& slot : g_slots) {
        if (slot.state.load() != Published || slot.name == skip) continue;
        write_raw(fd, indent);
        write_raw(fd, slot.name);
        write_raw(fd, "\n");
        ++written;
    }
    return written;
}

int running_test_count() noexcept {
    int count = 0;
    for (Slot& slot : g_slots) count += slot.state.load() == Published ? 1 : 0;
    return count;
}

const char* current_test_name() noexcept {
    int slot = t_slot;
    if (slot < 0 || g_slots[slot].state.load() != Published) return nullptr;
    return g_slots[slot].name;
}

}  // namespace quarv::detail
