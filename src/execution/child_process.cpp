/*
 * Runs one test in a child process and turns the child's output and exit status into a
 * CompletedTest sent to the run loop. child_command sets the environment that names the test, its
 * same-name index, benchmark mode, the status descriptor and the parent's id.
 * spawn_test_subprocess adds the time limit and the failure-text request and runs the child. It
 * uses the fork server installed by use_fork_server when there is one, and the program file
 * otherwise. It then picks the outcome in order: time limit, skip, exit 50 without the done token,
 * then the exit-code rules.
 */
#include "execution/child_process.hpp"

#include "execution/child_skip.hpp"
#include "execution/run_test.hpp"
#include "execution/time_options.hpp"
#include "model/outcome_rules.hpp"
#include "platform/fatal.hpp"
#include "platform/process_args.hpp"
#include "platform/thread_info.hpp"

namespace quarv::detail {

namespace {
// Set once, before the run starts its threads; never released, since threads of an
// unfinished run may still use it while the process exits.
ForkServer* g_fork_server = nullptr;

// The child's output and exit status, from the fork server when there is one.
IoResult<ProcessOutput> run_child(const ProcessCommand& command) {
    if (g_fork_server != nullptr) {
        // When the server gives back nothing, the child is started from the program file below.
        if (auto forked = g_fork_server->run(command)) return std::move(*forked);
    }
    return run_process(command);
}
}  // namespace

// Ownership is given up here, so the pointer stays valid for the rest of the process.
void use_fork_server(std::unique_ptr<ForkServer> server) { g_fork_server = server.release(); }

ProcessCommand child_command(std::string program, std::string_view name, bool nocapture, bool measure_benchmarks,
                             std::size_t same_name_index) {
    ProcessCommand command;
    command.program = std::move(program);
    command.env_set.emplace_back(invoke_env_name, std::string(name));
    // Index 0, the first test of a name, is named by leaving the variable out.
    if (same_name_index > 0) command.env_set.emplace_back(same_name_env_name, std::to_string(same_name_index));
    if (measure_benchmarks) {
        command.env_set.emplace_back(bench_env_name, "1");
    } else {
        command.env_remove.emplace_back(bench_env_name);
    }
    // Removing it keeps a value from the runner's own environment from selecting another test of
    // the same name.
    if (same_name_index == 0) command.env_remove.emplace_back(same_name_env_name);
    command.env_set.emplace_back(done_fd_env_name, std::to_string(child_done_fd));
    command.env_set.emplace_back(parent_pid_env_name, std::to_string(current_process_id()));
    command.stdio = nocapture ? ChildStdio::Inherited : ChildStdio::Captured;
    // The same descriptor is named to the child and read by the parent, which compares what
    // arrives with child_done_token.
    command.status_fd = child_done_fd;
    return command;
}

void write_stderr_delimiter(std::string& output, std::string_view name) {
    // For example, "abc" becomes "abc\n---- t stderr ----\n", while empty output gets only the
    // delimiter line.
    if (!output.empty() && output.back() != '\n') output += '\n';
    output += "---- ";
    output += name;
    output += " stderr ----\n";
}

std::string take_failure_text(std::string& stderr_bytes) {
    // The last marker counts. With "log" + marker + "boom", the function returns "boom" and leaves
    // "log".
    std::size_t at = stderr_bytes.rfind(failure_text_marker);
    if (at == std::string::npos) return {};
    std::string text = stderr_bytes.substr(at + failure_text_marker.size());
    stderr_bytes.resize(at);
    return text;
}

// Runs the test in a child and reports it. The measured time starts before the child is
// started, so it includes the child's start-up; a child that never started has none.
void spawn_test_subprocess(TestId id, const TestDesc& desc, bool nocapture, const CompletionSender& sender,
                           const std::optional<TestTimeOptions>& time_options, bool measure_benchmarks,
                           std::optional<std::chrono::nanoseconds> time_limit) {
    std::vector<std::string> args = process_args();
    // An empty argument vector gives an empty program, so the spawn fails and the test reports the
    // spawn message.
    std::string program = args.empty() ? std::string() : args.front();
    std::string_view name = desc.name.as_slice();
    ProcessCommand command = child_command(program, name, nocapture, measure_benchmarks, desc.same_name_index);
    command.time_limit = time_limit;
    if (!nocapture) command.env_set.emplace_back(failure_text_env_name, "1");

    std::optional<Instant> start;
    // The clock starts only when times are wanted, and before the child starts, so start-up is
    // included.
    if (time_options) start = now();
    IoResult<ProcessOutput> ran = run_child(command);

    // The result starts as failed, so a child that could not be spawned reports failure.
    CompletedTest completed{id, desc, TestResult::failed(), std::nullopt, {}};
    if (!ran) {
        completed.captured_output = "Failed to spawn " + program + " as child for test: " + ran.error().describe();
    } else {
        if (start) completed.elapsed = TestExecTime{elapsed_since(*start)};
        std::optional<std::string> skipped;
        if (ran->exit.code == child_skip_code) {
            skipped = take_skip_record(ran->stderr_bytes);
            // Without capture the skip record is not in the collected standard error, so exit code
            // alone marks the skip, with an empty reason.
            if (nocapture && !skipped) skipped = std::string();
        }
        completed.failure_text = take_failure_text(ran->stderr_bytes);
        completed.captured_output = std::move(ran->stdout_bytes);
        write_stderr_delimiter(completed.captured_output, name);
        completed.captured_output += ran->stderr_bytes;
        ExitStatus status{ran->exit.code, ran->exit.signal};
        // A timeout is checked first, so it wins even over a skip exit code.
        if (ran->timed_out) {
            completed.outcome = TestResult::failed_with_message("test ran past its time limit of " +
                                                                limit_text(*time_limit) + " and was killed");
        } else if (skipped) {
            completed.outcome = TestResult::ignored();
            // A skipped test carries no time. Its reason becomes the ignore message only when
            // output was captured.
            completed.elapsed.reset();
            if (!nocapture) completed.descriptor.ignore_message = std::move(skipped);
        } else if (status.code == child_success_code && ran->status_bytes != child_done_token) {
            completed.outcome = TestResult::failed_with_message(
                "child process exited with code 50 before its test finished (the test ended the process itself)");
        } else {
            completed.outcome = get_result_from_exit_code(desc, status, time_options, completed.elapsed);
        }
    }
    // A result with no receiver cannot be reported, so the process stops.
    if (!sender.send(std::move(completed))) fatal_error("failed to report test result: the run loop is gone");
}

}  // namespace quarv::detail
