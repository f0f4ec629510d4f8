// Worker threads: started with a name, joined, and able to tell whether their body ended
// by throwing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <pthread.h>
#include <string>
#include <system_error>

#include "platform/expected.hpp"

namespace quarv::detail {

class WorkerThread {
public:
    // Starts `body` on a new thread named `name`, with the default stack size. A refused
    // start returns the error (std::errc::resource_unavailable_try_again when the system
    // is out of threads for now).
    static Expected<WorkerThread, std::error_code> start(std::string name, std::function<void()> body);

    WorkerThread(WorkerThread&& other) noexcept;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    // A thread that was never joined is detached: its run may still be going on.
    ~WorkerThread();

    // Waits for the thread; true when its body ended by throwing. A thread that started
    // moments ago is waited for by spinning briefly first, so that a short test's end is
    // seen without the sleeping caller having to be woken on another CPU.
    bool join();

    struct State;

private:
    WorkerThread() = default;
    void detach_if_running() noexcept;

    pthread_t m_thread{};
    State* m_state = nullptr;  // owned; shared with the running thread until joined
};

// The number of hardware threads available to the process; 1 when unknown.
std::size_t available_parallelism();

// How long after a test's start its end is waited for by spinning rather than sleeping:
// about what starting a thread and running an empty test takes on a quiet machine. Only
// used when a CPU is free for the spinning thread.
inline constexpr std::chrono::microseconds spin_window{60};

// True while spinning is worth it: the run has fewer busy threads than CPUs, and recent
// spins mostly saw the end they waited for (on a machine busy with other work they do
// not, and each pause may give the CPU away for a whole time slice).
bool spinning_pays(std::size_t busy_threads);
// Records whether a spin saw what it waited for.
void note_spin_outcome(bool succeeded) noexcept;

// A pause inside a spin loop: hands the CPU to a thread waiting for it, such as the test
// thread just started. A spin makes at most max_spin_pauses of them, since on a busy
// machine each may hand the CPU away for a whole time slice.
void spin_pause() noexcept;
inline constexpr int max_spin_pauses = 16;

}  // namespace quarv::detail
