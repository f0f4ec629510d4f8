// Threads are POSIX threads with the default stack size, on stacks the runner maps
// itself and reuses (platform/stack_pool.hpp), so a test's thread costs neither a stack
// mapping nor its release. A thread started while no other worker runs starts on the
// caller's CPU (see create_thread): a short test then begins, ends and is joined
// without a wake-up crossing CPUs, which would cost several times the test itself. The name is kept in the thread's own record (for failure
// reports); the kernel's 15-byte thread name is set as well so debuggers show which test
// a thread runs.
#include "platform/worker_thread.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <sched.h>
#include <thread>

#include "platform/fatal.hpp"
#include "platform/fatal_signals.hpp"
#include "platform/stack_pool.hpp"
#include "platform/thread_info.hpp"

namespace quarv::detail {

struct WorkerThread::State {
    std::string name;
    std::function<void()> body;
    ThreadStack stack;
    std::chrono::steady_clock::time_point started;
    bool failed = false;
    // The CPUs the thread may use, when it was started confined to its caller's CPU.
    std::optional<cpu_set_t> allowed_cpus;
};

namespace {

constexpr std::chrono::microseconds exit_spin{10};

// Worker threads started and not yet joined.
std::atomic<std::size_t> g_running_workers{0};

void* run_worker(void* argument) {
    auto* state = static_cast<WorkerThread::State*>(argument);
    if (state->allowed_cpus) sched_setaffinity(0, sizeof *state->allowed_cpus, &*state->allowed_cpus);
    std::string short_name = state->name.substr(0, 15);
    pthread_setname_np(pthread_self(), short_name.c_str());
    borrow_current_thread_name(state->name);  // the state outlives the thread
    // The fatal-signal report needs stack space even when the test overflowed its own.
    AlternateSignalStack signal_stack;
    try {
        state->body();
    } catch (...) {
        state->failed = true;
    }
    state->body = nullptr;  // the job's captures go with the thread, as they would with std::thread
    return nullptr;
}

// Starts the thread confined to the caller's CPU when no other worker runs and the
// process may use several CPUs: the new thread then runs where its creator is about to
// wait, instead of being woken on an idle CPU, and its end wakes the creator on the same
// CPU. The thread widens its CPUs back to the creator's set before the test begins, so
// the test (and every thread it starts) sees the process's usual affinity.
int create_thread(pthread_t* thread, const pthread_attr_t* attr, WorkerThread::State* state) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int cpu = -1;
    if (g_running_workers.load(std::memory_order_relaxed) == 0 && sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
        CPU_COUNT(&allowed) > 1) {
        cpu = sched_getcpu();
    }
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) return pthread_create(thread, attr, run_worker, state);
    cpu_set_t here;
    CPU_ZERO(&here);
    CPU_SET(cpu, &here);
    if (sched_setaffinity(0, sizeof here, &here) != 0) return pthread_create(thread, attr, run_worker, state);
    state->allowed_cpus = allowed;
    int error = pthread_create(thread, attr, run_worker, state);
    sched_setaffinity(0, sizeof allowed, &allowed);
    return error;
}

}  // namespace

Expected<WorkerThread, std::error_code> WorkerThread::start(std::string name, std::function<void()> body) {
    auto state = std::make_unique<State>();
    state->name = std::move(name);
    state->body = std::move(body);
    state->stack = StackPool::shared().acquire();
    state->started = std::chrono::steady_clock::now();

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (state->stack.base != nullptr) pthread_attr_setstack(&attr, state->stack.base, state->stack.size);
    WorkerThread worker;
    int error = create_thread(&worker.m_thread, &attr, state.get());
    pthread_attr_destroy(&attr);
    if (error != 0) {
        StackPool::shared().release(state->stack);
        return unexpected(std::error_code(error, std::generic_category()));
    }
    g_running_workers.fetch_add(1, std::memory_order_relaxed);
    worker.m_state = state.release();
    return worker;
}

WorkerThread::WorkerThread(WorkerThread&& other) noexcept
    : m_thread(other.m_thread), m_state(std::exchange(other.m_state, nullptr)) {}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        detach_if_running();
        m_thread = other.m_thread;
        m_state = std::exchange(other.m_state, nullptr);
    }
    return *this;
}

WorkerThread::~WorkerThread() { detach_if_running(); }

// The thread keeps its state and stack: both stay allocated for as long as the process.
void WorkerThread::detach_if_running() noexcept {
    if (m_state == nullptr) return;
    note_threads_left_running();
    pthread_detach(m_thread);
    m_state = nullptr;
}

bool WorkerThread::join() {
    if (m_state == nullptr) return false;
    bool joined = false;
    if (spinning_pays(1)) {
        // A thread that has just started may finish any moment; one that has reported
        // its result is on its way out and ends within microseconds.
        auto until = std::max(m_state->started + spin_window, std::chrono::steady_clock::now() + exit_spin);
        // Few pauses: on a busy machine each one may hand the CPU away for a while.
        for (int pauses = 0; !(joined = pthread_tryjoin_np(m_thread, nullptr) == 0) && pauses < max_spin_pauses &&
                             std::chrono::steady_clock::now() < until;
             ++pauses) {
            spin_pause();
        }
        note_spin_outcome(joined);
    }
    if (!joined) pthread_join(m_thread, nullptr);
    g_running_workers.fetch_sub(1, std::memory_order_relaxed);
    std::unique_ptr<State> state(std::exchange(m_state, nullptr));
    StackPool::shared().release(state->stack);
    return state->failed;
}

std::size_t available_parallelism() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<std::size_t>(count);
    }
    unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1 : hardware;
}

namespace {
// Spins that succeed earn credit and failed ones cost more, so a run of failures turns
// spinning off until it has paid off again; every 64th check spins anyway to find out.
std::atomic<int> g_spin_credit{0};
std::atomic<unsigned> g_spin_checks{0};
constexpr int max_spin_credit = 16;
}  // namespace

bool spinning_pays(std::size_t busy_threads) {
    static const std::size_t cpus = available_parallelism();
    if (busy_threads >= cpus) return false;
    return g_spin_credit.load(std::memory_order_relaxed) >= 0 ||
           g_spin_checks.fetch_add(1, std::memory_order_relaxed) % 64 == 0;
}

void note_spin_outcome(bool succeeded) noexcept {
    int credit = g_spin_credit.load(std::memory_order_relaxed);
    int next = succeeded ? std::min(credit + 1, max_spin_credit) : std::max(credit - 4, -max_spin_credit);
    g_spin_credit.store(next, std::memory_order_relaxed);
}

void spin_pause() noexcept { sched_yield(); }

}  // namespace quarv::detail
