#include "execution/run_loop.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "execution/concurrency.hpp"
#include "execution/retry_book.hpp"
#include "execution/run_test.hpp"
#include "model/outcome_rules.hpp"
#include "platform/fatal.hpp"
#include "selection/filter.hpp"
#include "selection/shard.hpp"
#include "selection/shuffle.hpp"

namespace quarv::detail {

namespace {

struct TimeoutEntry {
    TestId test_id;
    TestDesc descriptor;
    Instant deadline;
};

// The run's channel. The queue is shared with every sender and is never closed: tests
// still running when the loop returns early (fail-fast, an output error) deliver their
// outcomes into it unread instead of failing, and it goes away with the last sender.
struct Receiver {
    std::shared_ptr<CompletionQueue> queue = std::make_shared<CompletionQueue>();
    CompletionSender sender() const { return CompletionSender(queue); }
};

CompletedTest join_running(std::optional<WorkerThread> thread, CompletedTest completed) {
    if (thread) completed.outcome = apply_late_failure(std::move(completed.outcome), thread->join());
    return completed;
}

std::optional<std::chrono::nanoseconds> calc_timeout(const std::deque<TimeoutEntry>& queue) {
    if (queue.empty()) return std::nullopt;
    Instant current = now();
    if (queue.front().deadline < current) return std::chrono::nanoseconds(0);
    return queue.front().deadline - current;
}

std::vector<TestDesc> get_timed_out_tests(const std::map<TestId, std::optional<WorkerThread>>& running,
                                          std::deque<TimeoutEntry>& queue) {
    std::vector<TestDesc> timed_out;
    Instant current = now();
    while (!queue.empty() && queue.front().deadline <= current) {
        TimeoutEntry entry = std::move(queue.front());
        queue.pop_front();
        if (running.count(entry.test_id)) timed_out.push_back(std::move(entry.descriptor));
    }
    return timed_out;
}

// Drops the long-running entries at the front of the queue whose tests have finished,
// so the queue holds about as many descriptors as there are tests running. A test that
// failed and waits for its retry keeps its entry.
void forget_finished(std::deque<TimeoutEntry>& queue, const std::map<TestId, std::optional<WorkerThread>>& running,
                     const RetryBook& retries) {
    while (!queue.empty() && !running.count(queue.front().test_id) && !retries.is_retry(queue.front().test_id)) {
        queue.pop_front();
    }
}

// The tests still to start: a test to retry first, then the selection in order, each
// moved out of the selection's storage when it starts.
class PendingTests {
public:
    explicit PendingTests(FilteredTests& filtered) : m_filtered(filtered) {}
    bool empty() const { return m_retries.empty() && m_next == m_filtered.tests.size(); }
    NumberedTest take() {
        if (!m_retries.empty()) {
            NumberedTest test = std::move(m_retries.front());
            m_retries.pop_front();
            return test;
        }
        const NumberedEntry& next = m_filtered.tests[m_next++];
        return NumberedTest(next.id, std::move(m_filtered.entries[next.position]));
    }
    void retry_first(TestId id, TestDescAndFn test) { m_retries.emplace_front(id, std::move(test)); }

private:
    FilteredTests& m_filtered;
    std::size_t m_next = 0;
    std::deque<NumberedTest> m_retries;
};

// A test running in process under a hard time limit. Its thread cannot be stopped: past
// the deadline the loop reports it failed with what it wrote so far, leaves its thread
// running (detached), and ignores the result it may still send.
struct HardDeadline {
    TestDesc descriptor;
    Instant start;
    Instant deadline;
    std::chrono::nanoseconds limit;
    CaptureHandle capture;
};

class HardDeadlines {
public:
    // Makes the capture buffer of a test about to start in process when it has a limit, so
    // its output so far can be reported when it is given up on; null otherwise.
    CaptureHandle watch(const TestOpts& opts, ExecutionMode mode, bool force_ignore, TestId id, const TestDesc& desc) {
        if (mode != ExecutionMode::InProcess || force_ignore || desc.ignore) return nullptr;
        std::optional<std::chrono::nanoseconds> limit = hard_time_limit(opts, desc);
        if (!limit) return nullptr;
        auto capture = std::make_shared<CaptureBuffer>(!opts.nocapture);
        Instant start = now();
        m_watched.emplace(id, HardDeadline{desc, start, start + *limit, *limit, capture});
        return capture;
    }
    void finished(TestId id) { m_watched.erase(id); }

    // The time until the earliest deadline; none when no test is watched.
    std::optional<std::chrono::nanoseconds> time_left() const {
        std::optional<Instant> earliest;
        for (const auto& [id, watched] : m_watched) {
            if (!earliest || watched.deadline < *earliest) earliest = watched.deadline;
        }
        if (!earliest) return std::nullopt;
        Instant current = now();
        return *earliest <= current ? std::chrono::nanoseconds(0) : *earliest - current;
    }

    // A test past its deadline, given up on: its failure, with its output so far. Its id
    // is remembered so that a result it sends later is dropped.
    std::optional<CompletedTest> give_up_expired(const TestOpts& opts) {
        Instant current = now();
        for (auto it = m_watched.begin(); it != m_watched.end(); ++it) {
            if (it->second.deadline > current) continue;
            HardDeadline& watched = it->second;
            CompletedTest completed{it->first, std::move(watched.descriptor),
                                    TestResult::failed_with_message("test ran past its time limit of " +
                                                                    limit_text(watched.limit) +
                                                                    "; it was given up on and its thread left running"),
                                    std::nullopt, watched.capture->bytes()};
            if (opts.time_options) completed.elapsed = TestExecTime{elapsed_since(watched.start)};
            m_given_up.insert(it->first);
            m_watched.erase(it);
            return completed;
        }
        return std::nullopt;
    }
    bool given_up(TestId id) const { return m_given_up.count(id) > 0; }

private:
    std::map<TestId, HardDeadline> m_watched;
    std::set<TestId> m_given_up;
};

// Receives the next result of a test that was not given up on, waiting at most `timeout`
// when one is given.
std::optional<CompletedTest> receive(CompletionQueue& queue, const HardDeadlines& deadlines,
                                     std::optional<std::chrono::nanoseconds> timeout) {
    std::optional<Instant> until;
    if (timeout) until = now() + *timeout;
    while (true) {
        std::optional<CompletedTest> message;
        if (until) {
            Instant current = now();
            message = queue.recv_timeout(*until > current ? *until - current : std::chrono::nanoseconds(0));
            if (!message) return std::nullopt;
        } else {
            message = queue.recv();
        }
        if (!deadlines.given_up(message->test_id)) return message;
    }
}

std::optional<std::chrono::nanoseconds> earliest(std::optional<std::chrono::nanoseconds> a,
                                                 std::optional<std::chrono::nanoseconds> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

#define QUARV_EMIT(event) QUARV_TRY_IO(notify(event))

}  // namespace

IoResult<> run_tests(const TestOpts& opts, std::vector<TestDescAndFn> tests, const TestEventCallback& notify,
                     LongRunningPolicy long_running) {
    std::size_t received = tests.size();
    // Each stage moves the tests on in the same storage, so every descriptor is held once.
    std::vector<TestDescAndFn> selected = filter_tests(opts, std::move(tests));
    if (!opts.measure_benchmarks) selected = convert_benchmarks_to_tests(std::move(selected));
    // Under TEST_TOTAL_SHARDS / TEST_SHARD_INDEX only this process's share stays; the
    // rest counts as filtered out.
    selected = apply_shard_from_env(std::move(selected));
    for (TestDescAndFn& test : selected) test.descriptor.name = test.descriptor.name.with_padding(test.body.padding());
    FilteredTests filtered = FilteredTests::split(std::move(selected));

    QUARV_EMIT(FilteredOutCount{received - filtered.total_len()});
    std::optional<std::uint64_t> seed = get_shuffle_seed(opts);
    QUARV_EMIT((RunPlanned{filtered.total_len(), seed}));
    std::size_t concurrency = opts.test_threads ? *opts.test_threads : get_concurrency();
    if (seed) shuffle_tests(*seed, filtered.tests, filtered.entries);

    PendingTests pending(filtered);
    Receiver receiver;
    ExecutionMode mode = opts.run_options.abort_on_panic && !opts.force_run_in_process ? ExecutionMode::ChildProcess
                                                                                         : ExecutionMode::InProcess;
    bool force_ignore = !opts.execute_tests;
    // A failed test with retries left goes back to the front of the queue instead of
    // being reported; a retry is announced to no one (the test was started once).
    RetryBook retries(opts.settings.test_retries);
    HardDeadlines deadlines;

    if (concurrency == 1) {
        while (!pending.empty()) {
            NumberedTest next = pending.take();
            if (!retries.is_retry(next.first)) QUARV_EMIT(TestStarting{next.second.descriptor});
            retries.starting(next.first, next.second, force_ignore);
            CaptureHandle capture = deadlines.watch(opts, mode, force_ignore, next.first, next.second.descriptor);
            auto thread = run_test(opts, force_ignore, next.first, std::move(next.second), mode, receiver.sender(),
                                   capture);
            CompletedTest completed;
            if (deadlines.time_left()) {
                // Wait for the result until the deadline; past it the test is given up on.
                while (true) {
                    if (auto received_test = receive(*receiver.queue, deadlines, deadlines.time_left())) {
                        deadlines.finished(received_test->test_id);
                        completed = join_running(std::move(thread), std::move(*received_test));
                        break;
                    }
                    if (auto given_up = deadlines.give_up_expired(opts)) {
                        completed = std::move(*given_up);
                        break;
                    }
                }
            } else {
                // With one test at a time its worker's exit follows its only message, so
                // joining first and then taking the waiting message costs one wake-up, not two.
                bool thread_failed = thread && thread->join();
                completed = std::move(*receive(*receiver.queue, deadlines, std::nullopt));
                completed.outcome = apply_late_failure(std::move(completed.outcome), thread_failed);
            }
            if (auto again = retries.retry_after(completed)) {
                pending.retry_first(completed.test_id, std::move(*again));
                continue;
            }
            bool stop = completed.outcome.is_failure() && opts.fail_fast;
            QUARV_EMIT(TestCompleted{std::move(completed)});
            if (stop) return {};
        }
    } else {
        std::map<TestId, std::optional<WorkerThread>> running;
        std::deque<TimeoutEntry> timeout_queue;
        std::size_t in_flight = 0;
        Instant last_start = now();
        while (in_flight > 0 || !pending.empty()) {
            while (in_flight < concurrency && !pending.empty()) {
                NumberedTest next = pending.take();
                last_start = now();
                Instant deadline = last_start + long_running.interval;
                bool retry = retries.is_retry(next.first);
                if (!retry) {
                    QUARV_EMIT(TestStarting{next.second.descriptor});
                    // The long-running report needs the descriptor after the test has moved on.
                    // A retry keeps the long-running deadline of the test's first start.
                    timeout_queue.push_back(TimeoutEntry{next.first, next.second.descriptor, deadline});
                }
                retries.starting(next.first, next.second, force_ignore);
                CaptureHandle capture =
                    deadlines.watch(opts, mode, force_ignore, next.first, next.second.descriptor);
                auto thread = run_test(opts, force_ignore, next.first, std::move(next.second), mode, receiver.sender(),
                                       capture);
                running.emplace(next.first, std::move(thread));
                ++in_flight;
            }
            std::optional<CompletedTest> received_test;
            // A test that started moments ago may be done before this thread could fall
            // asleep; spinning then saves the worker waking it up on another CPU.
            if (spinning_pays(in_flight)) {
                Instant until = last_start + spin_window;
                for (int pauses = 0; pauses < max_spin_pauses && now() < until; ++pauses) {
                    received_test = receiver.queue->try_recv();
                    // A late result of a test already given up on is dropped, as receive() does.
                    if (received_test && deadlines.given_up(received_test->test_id)) received_test.reset();
                    if (received_test) break;
                    spin_pause();
                }
                note_spin_outcome(received_test.has_value());
            }
            bool given_up = false;
            while (!received_test) {
                if (auto timeout = earliest(calc_timeout(timeout_queue), deadlines.time_left())) {
                    received_test = receive(*receiver.queue, deadlines, *timeout);
                    for (TestDesc& desc : get_timed_out_tests(running, timeout_queue)) {
                        QUARV_EMIT(TestRunningLong{std::move(desc)});
                    }
                    if (!received_test) {
                        received_test = deadlines.give_up_expired(opts);
                        given_up = received_test.has_value();
                    }
                } else {
                    received_test = receive(*receiver.queue, deadlines, std::nullopt);
                }
            }
            auto entry = running.find(received_test->test_id);
            if (entry == running.end()) fatal_error("internal error: a finished test was not among the running tests");
            std::optional<WorkerThread> thread = std::move(entry->second);
            running.erase(entry);
            CompletedTest completed;
            if (given_up) {
                // Released without a join: the thread is still running the test.
                thread.reset();
                completed = std::move(*received_test);
            } else {
                deadlines.finished(received_test->test_id);
                completed = join_running(std::move(thread), std::move(*received_test));
            }
            if (auto again = retries.retry_after(completed)) {
                pending.retry_first(completed.test_id, std::move(*again));
                --in_flight;
                continue;
            }
            // After the retry decision: a test about to run again keeps its entry.
            forget_finished(timeout_queue, running, retries);
            bool stop = completed.outcome.is_failure() && opts.fail_fast;
            QUARV_EMIT(TestCompleted{std::move(completed)});
            --in_flight;
            if (stop) return {};
        }
    }

    if (opts.measure_benchmarks) {
        for (const NumberedEntry& bench : filtered.benchmarks) {
            TestDescAndFn& entry = filtered.entries[bench.position];
            QUARV_EMIT(TestStarting{entry.descriptor});
            auto thread = run_test(opts, false, bench.id, std::move(entry), mode, receiver.sender());
            CompletedTest completed = join_running(std::move(thread), *receive(*receiver.queue, deadlines, std::nullopt));
            QUARV_EMIT(TestCompleted{std::move(completed)});
        }
    }
    return {};
}

#undef QUARV_EMIT

}  // namespace quarv::detail
