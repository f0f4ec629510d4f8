// Running one test: ignored, measured as a benchmark, or on a worker thread of its own.
#pragma once

#include <chrono>
#include <optional>

#include "cli/test_opts.hpp"
#include "execution/channel.hpp"
#include "model/runnable.hpp"
#include "platform/capture.hpp"
#include "platform/worker_thread.hpp"

namespace quarv::detail {

enum class ExecutionMode { InProcess, ChildProcess };

// Starts one test and returns its worker thread when one was started. Exactly one
// CompletedTest for the test is sent on `sender`, now or later.
// In process, the test's output goes to `capture` when one is given.
std::optional<WorkerThread> run_test(const TestOpts& opts, bool force_ignore, TestId id, TestDescAndFn test,
                                     ExecutionMode mode, CompletionSender sender, CaptureHandle capture = nullptr);

// Runs a test body on the calling thread with its output captured (unless `nocapture`)
// and sends its CompletedTest. The output goes to `capture` when given (so that the run
// loop can read what a hung test wrote), else to a buffer of its own. `desc` is moved into
// the result only once it is sent, so a caller can still report with it when this throws.
void run_test_in_process(TestId id, TestDesc&& desc, bool nocapture, RunnableTest runnable,
                         const CompletionSender& sender, const std::optional<TestTimeOptions>& time_options,
                         CaptureHandle capture = nullptr);

// Runs a test in a child copy of the executable and sends its CompletedTest. A child still
// running after `time_limit` is killed and the test fails with a message naming the limit.
void spawn_test_subprocess(TestId id, const TestDesc& desc, bool nocapture, const CompletionSender& sender,
                           const std::optional<TestTimeOptions>& time_options, bool measure_benchmarks,
                           std::optional<std::chrono::nanoseconds> time_limit = std::nullopt);

// The hard time limit of a test: its own quarv::timeout, else QUARV_TEST_TIMEOUT, else none.
std::optional<std::chrono::nanoseconds> hard_time_limit(const TestOpts& opts, const TestDesc& desc);

}  // namespace quarv::detail
