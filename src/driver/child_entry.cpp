/*
 * Runs one requested test inside a child process and ends the process with a code the parent
 * interprets. run_child_test first reads the protocol variables: benchmark mode, failure-text
 * reporting, same-name index, completion descriptor and parent pid. It then passes their names to
 * prepare_child_process and selects the single test that matches both the name and the index. The
 * test runs through benchmark or run_test_in_process, and its result is collected from a one-shot
 * completion queue. The outcome chooses between the skip code, an abort after the failure reports,
 * and the success code preceded by a done token.
 */
#include "driver/child_entry.hpp"

#include <exception>
#include <iostream>

#include "bench/benchmark.hpp"
#include "cli/number_parse.hpp"
#include "execution/child_process.hpp"
#include "execution/child_skip.hpp"
#include "execution/run_test.hpp"
#include "platform/capture.hpp"
#include "platform/child_setup.hpp"
#include "platform/env.hpp"
#include "platform/thread_info.hpp"
#include "selection/filter.hpp"

namespace quarv::detail {

std::optional<std::string> requested_child_test() {
    EnvValue name = env_var(invoke_env_name);
    if (!name.is_set()) return std::nullopt;
    return name.value;
}

std::optional<std::size_t> requested_same_name_index() {
    auto index = env_text(same_name_env_name);
    // An unset index means the first namesake. Unlike run_child_test, this function returns
    // nothing for a malformed index instead of ending the process.
    if (!index) return 0;
    auto parsed = parse_unsigned(*index);
    if (!parsed) return std::nullopt;
    return static_cast<std::size_t>(*parsed);
}

void run_child_test(const std::string& name, std::vector<TestDescAndFn> tests) {
    bool measure_benchmarks = env_text(bench_env_name) == "1";
    bool report_failure_text = env_text(failure_text_env_name) == "1";
    std::size_t same_name_index = 0;
    if (auto index = env_text(same_name_env_name)) {
        auto parsed = parse_unsigned(*index);
        if (!parsed) {
            std::cerr << "error: " << same_name_env_name << " is `" << *index << "`, should be an unsigned integer\n";
            exit_child_process(101);
        }
        same_name_index = static_cast<std::size_t>(*parsed);
    }
    int done_fd = -1;
    if (auto fd = env_text(done_fd_env_name)) {
        // The descriptor number must parse within the 1024 bound and be accepted by
        // keep_descriptor_private. Otherwise done_fd stays -1 and no done token is ever written.
        auto parsed = parse_unsigned(*fd, 1024);
        if (parsed && keep_descriptor_private(static_cast<int>(*parsed))) done_fd = static_cast<int>(*parsed);
    }
    if (auto parent = env_text(parent_pid_env_name)) {
        // A parent pid that does not parse is ignored rather than reported.
        if (auto pid = parse_unsigned(*parent)) die_with_parent(static_cast<long>(*pid));
    }
    const char* const protocol[] = {invoke_env_name,   bench_env_name,      same_name_env_name,
                                    done_fd_env_name,  parent_pid_env_name, failure_text_env_name};
    prepare_child_process(protocol, 6);

    std::vector<TestDescAndFn> selected;
    // Only the first entry matching both the name and the same-name index is taken; later
    // duplicates are left in `tests`.
    for (TestDescAndFn& test : tests) {
        if (test.descriptor.name.as_slice() == name && test.descriptor.same_name_index == same_name_index) {
            selected.push_back(std::move(test));
            break;
        }
    }
    if (selected.empty()) {
        std::cerr << "error: no test named `" << name << "` in this executable\n";
        exit_child_process(101);
    }
    if (!measure_benchmarks) selected = convert_benchmarks_to_tests(std::move(selected));

    // Failure reports name the test, as they do when it runs on a worker thread.
    set_current_thread_name(name);
    auto queue = std::make_shared<CompletionQueue>();
    CompletionSender sender(queue);
    const TestDesc& desc = selected.front().descriptor;
    Runnable runnable = into_runnable(std::move(selected.front().body));
    // Anything thrown by the runner's own code around the test is the test's failure.
    try {
        if (auto* bench = std::get_if<RunnableBench>(&runnable)) {
            benchmark(0, desc, sender, true, bench->body);
        } else {
            run_test_in_process(0, TestDesc(desc), true, std::move(std::get<RunnableTest>(runnable)), sender, std::nullopt);
        }
    } catch (const std::exception& error) {
        write_runner_report(std::string("the test runner could not finish this test: ") + error.what() + "\n");
        abort_child_process();
    } catch (...) {
        write_runner_report("the test runner could not finish this test: an unknown exception\n");
        abort_child_process();
    }
    // Both benchmark and run_test_in_process are given `sender`, so the outcome is taken from the
    // queue after the call returns.
    CompletedTest completed = queue->recv();
    const TestResult& outcome = completed.outcome;
    // The child runs even a test marked ignored, so an ignored outcome is a test that
    // skipped itself.
    if (outcome.kind() == TestResult::Kind::Ignored) {
        write_runner_report(skip_record(completed.descriptor.ignore_message.value_or("")));
        exit_child_process(child_skip_code);
    }
    bool passed = outcome.kind() == TestResult::Kind::Passed || outcome.kind() == TestResult::Kind::Benchmarked;
    if (outcome.kind() == TestResult::Kind::FailedWithMessage) write_runner_report(outcome.message() + "\n");
    // The marked failure text comes after any message, and only when the parent asked for it and
    // the text is non-empty.
    if (!passed && report_failure_text && !completed.failure_text.empty()) {
        write_runner_report(std::string(failure_text_marker) + completed.failure_text);
    }
    if (!passed) abort_child_process();
    // Only now is the pass proven: a test that called exit(50) itself never gets here.
    if (done_fd >= 0) write_descriptor(done_fd, child_done_token);
    exit_child_process(child_success_code);
}

}  // namespace quarv::detail
