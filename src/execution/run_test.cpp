#include "execution/run_test.hpp"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "bench/benchmark.hpp"
#include "execution/caught_failure.hpp"
#include "model/outcome_rules.hpp"
#include "platform/capture.hpp"
#include "platform/fatal.hpp"
#include "platform/panic_report.hpp"
#include "platform/running_tests.hpp"
#include "quarv/skip.hpp"

namespace quarv::detail {

namespace {

void send_or_die(const CompletionSender& sender, CompletedTest message) {
    if (!sender.send(std::move(message))) fatal_error("failed to report test result: the run loop is gone");
}

// What a body did: its failure payload, or the reason it gave for skipping itself.
struct BodyRun {
    BodyOutcome outcome;
    std::optional<std::string> skipped;
};

// Runs the body, turning a returned failure or anything thrown into its payload. A
// returned failure writes its report to the thread's standard error as a thrown one does,
// naming the test's position. Failed checks fail a body that otherwise succeeded or
// skipped itself; their messages, joined, become the payload.
BodyRun run_catching(const TestDesc& desc, RunnableTest& runnable, const CaptureBuffer& record) {
    BodyRun run;
    try {
        Result result = runnable.run();
        if (!result.is_ok()) {
            std::string location = source_position(desc.source_path, desc.start_line, desc.start_col);
            write_runner_report(panic_report(location, result.error()));
            run.outcome = FailurePayload{true, result.take_error(), {}};
        }
    } catch (const SkipRequest& request) {
        run.skipped = request.reason;
    } catch (...) {
        run.outcome = report_current_exception(desc);
    }
    if (!run.outcome) {
        std::vector<std::string> failed = record.failed_checks();
        if (!failed.empty()) {
            std::string text;
            for (const std::string& message : failed) {
                if (!text.empty()) text += '\n';
                text += message;
            }
            run.outcome = FailurePayload{true, std::move(text), {}};
            run.skipped.reset();
        }
    }
    return run;
}

// What was thrown out of the runner's own code around a test, as a short text.
std::string describe_runner_exception() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an unknown exception";
    }
}

// The result of a test whose run broke down in the runner's code (memory ran out while
// collecting its output, say): a failure that says so, so the run loop still hears of it.
void send_runner_failure(TestId id, const TestDesc& desc, const CompletionSender& sender, const std::string& what) {
    set_output_capture(nullptr);
    try {
        send_or_die(sender, CompletedTest{id, desc,
                                          TestResult::failed_with_message("the test runner could not finish this test: " + what),
                                          std::nullopt, {}});
    } catch (...) {
        fatal_error("failed to report test result: " + what);
    }
}

}  // namespace

std::optional<std::chrono::nanoseconds> hard_time_limit(const TestOpts& opts, const TestDesc& desc) {
    if (desc.timeout) return desc.timeout;
    return opts.settings.test_timeout;
}

void run_test_in_process(TestId id, TestDesc&& desc, bool nocapture, RunnableTest runnable,
                         const CompletionSender& sender, const std::optional<TestTimeOptions>& time_options,
                         CaptureHandle capture) {
    // Installed also without capture (letting output through): the thread-local handle is
    // how checks, on this thread and on the test's quarv::threads, reach the test.
    CaptureHandle buffer = capture ? std::move(capture) : std::make_shared<CaptureBuffer>(!nocapture);
    buffer->accept_checks();
    reset_standard_streams();
    set_output_capture(buffer);
    std::optional<Instant> start;
    if (time_options) start = now();
    // The test counts as running (for the fatal-signal report) only while its body runs.
    BodyRun body = [&] {
        RunningTestMark running(desc.name.as_slice());
        return run_catching(desc, runnable, *buffer);
    }();
    std::optional<TestExecTime> elapsed;
    if (start) elapsed = TestExecTime{elapsed_since(*start)};
    set_output_capture(nullptr);
    if (body.skipped) {
        std::string output = buffer->take();
        CompletedTest skipped{id, std::move(desc), TestResult::ignored(), std::nullopt, std::move(output)};
        skipped.descriptor.ignore_message = std::move(body.skipped);
        send_or_die(sender, std::move(skipped));
        return;
    }
    TestResult outcome = calc_result(desc, body.outcome, time_options, elapsed);
    std::string output = buffer->take();
    std::string failure_text;
    if (body.outcome) {
        failure_text =
            body.outcome->is_text ? body.outcome->text : "a value of type " + body.outcome->type_name + " was thrown";
    }
    CompletedTest completed{id, std::move(desc), std::move(outcome), elapsed, std::move(output)};
    completed.failure_text = std::move(failure_text);
    send_or_die(sender, std::move(completed));
}

std::optional<WorkerThread> run_test(const TestOpts& opts, bool force_ignore, TestId id, TestDescAndFn test,
                                     ExecutionMode mode, CompletionSender sender, CaptureHandle capture) {
    TestDesc& desc = test.descriptor;
    if (force_ignore || desc.ignore) {
        send_or_die(sender, CompletedTest{id, std::move(desc), TestResult::ignored(), std::nullopt, {}});
        return std::nullopt;
    }
    Runnable runnable = into_runnable(std::move(test.body));
    if (auto* bench = std::get_if<RunnableBench>(&runnable)) {
        benchmark(id, desc, sender, opts.nocapture, bench->body);
        return std::nullopt;
    }
    RunnableTest& runnable_test = std::get<RunnableTest>(runnable);
    if (!runnable_test.is_recreated_in_child() && mode != ExecutionMode::InProcess) {
        fatal_error("Cannot run dynamic test fn out-of-process");
    }

    // The job: taken exactly once, by the worker thread or, when no thread can be
    // started, by this thread.
    struct Job {
        TestId id;
        TestDesc desc;
        RunnableTest runnable;
        CompletionSender sender;
        ExecutionMode mode;
        bool nocapture;
        std::optional<TestTimeOptions> time_options;
        bool measure_benchmarks;
        CaptureHandle capture;
        std::optional<std::chrono::nanoseconds> time_limit;
    };
    struct JobSlot {
        std::mutex mutex;
        std::optional<Job> job;
        std::optional<Job> take() {
            std::lock_guard lock(mutex);
            return std::exchange(job, std::nullopt);
        }
    };
    auto slot = std::make_shared<JobSlot>();
    std::string thread_name(desc.name.as_slice());
    std::optional<std::chrono::nanoseconds> time_limit = hard_time_limit(opts, desc);
    // Made here, so a trivial test's thread allocates nothing of its own.
    if (!capture && mode == ExecutionMode::InProcess) capture = std::make_shared<CaptureBuffer>(!opts.nocapture);
    slot->job.emplace(Job{id, std::move(desc), std::move(runnable_test), std::move(sender), mode, opts.nocapture,
                          opts.time_options, opts.measure_benchmarks, std::move(capture), time_limit});
    auto run_job = [slot] {
        std::optional<Job> job = slot->take();
        if (!job) return;
        // Exactly one result must reach the run loop, even when the runner's own code
        // around the body throws; otherwise the loop would wait for ever.
        try {
            if (job->mode == ExecutionMode::InProcess) {
                run_test_in_process(job->id, std::move(job->desc), job->nocapture, std::move(job->runnable),
                                    job->sender, job->time_options, std::move(job->capture));
            } else {
                spawn_test_subprocess(job->id, job->desc, job->nocapture, job->sender, job->time_options,
                                      job->measure_benchmarks, job->time_limit);
            }
        } catch (...) {
            send_runner_failure(job->id, job->desc, job->sender, describe_runner_exception());
        }
    };
    auto started = WorkerThread::start(thread_name, run_job);
    if (started) return std::move(started).value();
    if (started.error() == std::errc::resource_unavailable_try_again) {
        run_job();
        return std::nullopt;
    }
    fatal_error("failed to spawn thread to run test: " + started.error().message());
}

}  // namespace quarv::detail
