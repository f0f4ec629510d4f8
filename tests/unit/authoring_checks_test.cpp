// Assertions and checks inside the runner: safe mixed-sign comparison, the extra lines
// under unequal texts and ranges, how failed checks, skips and returned failures become a
// test's outcome and captured output, and the skip record of the isolating mode.
#include <quarv/quarv.hpp>

#include <climits>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>
#include <cstdint>
#include <string>
#include <thread>

#include "execution/child_skip.hpp"
#include "execution/run_test.hpp"
#include "platform/capture.hpp"

namespace authoring_checks {

namespace {
using quarv::detail::Op;
using quarv::detail::compare;

// What run_body reads back from the completion: the result, the descriptor as the run returned it
// (which carries an ignore message), and the captured output.
struct Finished {
    quarv::detail::TestResult outcome;
    quarv::TestDesc descriptor;
    std::string output;
};

// Runs `body` as a test the way a worker thread does, on a fresh thread that has no
// capture of its own (as a worker thread starts).
Finished run_body(std::function<quarv::Result()> body, quarv::ShouldPanic expectation = {}) {
    using namespace quarv::detail;
    // The fixed source position matches the "probe.cpp:7:1" that
    // returned_failure_writes_its_report expects.
    quarv::TestDesc desc = quarv::TestDesc::named("probe");
    desc.source_path = "probe.cpp";
    desc.start_line = 7;
    desc.start_col = 1;
    desc.should_panic = std::move(expectation);
    auto queue = std::make_shared<CompletionQueue>();
    CompletionSender sender(queue);
    // The body is moved into a runnable on the new thread; after join, recv takes the completion
    // that the run sent through `sender`.
    std::thread worker([&] {
        RunnableTest runnable(RunnableTest::Kind::DynamicTest, quarv::DynamicTestFn(std::move(body)));
        run_test_in_process(0, quarv::TestDesc(desc), false, std::move(runnable), sender, std::nullopt);
    });
    worker.join();
    CompletedTest done = queue->recv();
    return {done.outcome, done.descriptor, done.captured_output};
}
}  // namespace

QUARV_TEST(integers_of_mixed_signedness_compare_by_value) {
    // The built-in conversion turns -1 into UINT_MAX, which would make -1 < 0u false; compare
    // orders by value, so it holds.
    QUARV_CHECK(compare<Op::Lt>(-1, 0u));
    QUARV_CHECK(!compare<Op::Eq>(-1, UINT_MAX));
    QUARV_CHECK(compare<Op::Ne>(-1, UINT_MAX));
    QUARV_CHECK(compare<Op::Gt>(UINT64_MAX, INT64_MAX));
    QUARV_CHECK(compare<Op::Le>(INT64_MIN, 0ULL));
    QUARV_CHECK(compare<Op::Ge>(static_cast<unsigned short>(65535), static_cast<short>(-1)));
    QUARV_CHECK(compare<Op::Eq>(static_cast<std::uint8_t>(200), 200LL));
    QUARV_CHECK(!compare<Op::Lt>(3ULL, -5));
    int negative = -1;
    unsigned zero = 0;
    // This expects the macro's expression form to compare by value as well, so the mixed-sign <
    // passes.
    QUARV_CHECK(negative < zero);
    quarv::check_lt(negative, zero);
}

QUARV_TEST(unequal_texts_and_ranges_add_a_difference_line) {
    using quarv::detail::text_difference;
    // Single-line texts get no difference line.
    QUARV_CHECK(text_difference("one line", "other line") == "");
    // Lines in common are marked with a space, removed lines with '-' and added lines with '+',
    // all indented four spaces; the extra "d" shows up as an addition.
    QUARV_CHECK(text_difference("a\nb\nc", "a\nB\nc\nd") ==
                "  diff: -left +right\n     a\n    -b\n    +B\n     c\n    +d");
    // The tab is shown escaped, and the trailing newline leaves an empty final line marked "-".
    QUARV_CHECK(text_difference("tab\there\n", "x") == "  diff: -left +right\n    -tab\\there\n    -\n    +x");
    QUARV_CHECK(quarv::detail::equality_detail(std::vector<int>{1, 2}, std::vector<int>{1, 3}) ==
                "  diff: first difference at index 1");
    QUARV_CHECK(quarv::detail::equality_detail(std::vector<int>{1, 2}, std::vector<int>{1, 2, 3}) ==
                "  diff: first difference at index 2 (left has 2 elements, right has 3)");
    // Values that are not ranges give no detail.
    QUARV_CHECK(quarv::detail::equality_detail(1, 2) == "");
}

QUARV_TEST(failed_checks_fail_the_test_and_show_in_order) {
    // A failed check does not stop the body: "last" is still printed. The failures sit in the
    // output in the order they happened, including the one from the quarv::thread helper.
    Finished done = run_body([] {
        std::cout << "first\n";
        QUARV_CHECK(1 == 2);
        quarv::thread helper([] { quarv::check_eq(3, 4); });
        helper.join();
        std::cout << "last\n";
        return quarv::ok();
    });
    QUARV_ASSERT(done.outcome.kind() == quarv::detail::TestResult::Kind::Failed);
    std::size_t first = done.output.find("first\n");
    std::size_t check = done.output.find("check `1 == 2` failed\n  left: 1\n right: 2\n");
    std::size_t helper = done.output.find("check `left == right` failed\n  left: 3\n right: 4\n");
    std::size_t last = done.output.find("last\n");
    QUARV_ASSERT(first < check);
    QUARV_ASSERT(check < helper);
    QUARV_ASSERT(helper < last);
    // Without this, a missing "last" would make helper < last pass against npos.
    QUARV_ASSERT(last != std::string::npos);
}

QUARV_TEST(passing_checks_leave_no_trace) {
    Finished done = run_body([] {
        QUARV_CHECK(1 == 1);
        quarv::check_ne(1, 2);
        return quarv::ok();
    });
    QUARV_ASSERT(done.outcome.kind() == quarv::detail::TestResult::Kind::Passed);
    // Passing checks write nothing into the captured output.
    QUARV_ASSERT(done.output == "");
}

QUARV_TEST(failed_checks_are_the_payload_for_should_panic) {
    // A failed check counts as the panic for should_panic: "queue" is found in the message and the
    // test passes, while "stack" is not, which gives FailedWithMessage.
    Finished matched = run_body(
        [] {
            quarv::check_true(false, "queue empty");
            return quarv::ok();
        },
        quarv::ShouldPanic::with_message("queue"));
    QUARV_ASSERT(matched.outcome.kind() == quarv::detail::TestResult::Kind::Passed);
    Finished missed = run_body(
        [] {
            quarv::check_true(false, "queue empty");
            return quarv::ok();
        },
        quarv::ShouldPanic::with_message("stack"));
    QUARV_ASSERT(missed.outcome.kind() == quarv::detail::TestResult::Kind::FailedWithMessage);
}

QUARV_TEST(skip_ends_the_test_as_ignored_with_its_reason) {
    // skip ends the body without a return; output printed before it is kept, and the reason
    // arrives as the descriptor's ignore_message.
    Finished done = run_body([]() -> quarv::Result {
        std::cout << "probing\n";
        quarv::skip("no device");
    });
    QUARV_ASSERT(done.outcome.kind() == quarv::detail::TestResult::Kind::Ignored);
    QUARV_ASSERT(done.descriptor.ignore_message == std::optional<std::string>("no device"));
    QUARV_ASSERT(done.output == "probing\n");

    // Once a check has failed, a later skip does not turn the test into ignored.
    Finished after_check = run_body([]() -> quarv::Result {
        QUARV_CHECK(false);
        quarv::skip("too late");
    });
    QUARV_ASSERT(after_check.outcome.kind() == quarv::detail::TestResult::Kind::Failed);

    // A skip inside assert_throws is not an exception of the callable.
    Finished through = run_body([]() -> quarv::Result {
        quarv::assert_throws([] { quarv::skip("passes through"); });
        return quarv::ok();
    });
    QUARV_ASSERT(through.outcome.kind() == quarv::detail::TestResult::Kind::Ignored);
}

QUARV_TEST(returned_failure_writes_its_report) {
    // A returned failure is reported with the descriptor's source position followed by its
    // message.
    Finished done = run_body([] { return quarv::fail("plums are missing"); });
    QUARV_ASSERT(done.outcome.kind() == quarv::detail::TestResult::Kind::Failed);
    QUARV_ASSERT(done.output.find(") panicked at probe.cpp:7:1:\nplums are missing\n") != std::string::npos);
}

QUARV_TEST(check_without_a_running_test_fails_like_an_assertion) {
    std::string message;
    // With no test running, a failed check throws Panic like an assertion; its message has no
    // trailing newline.
    std::thread outside([&] {
        try {
            QUARV_CHECK(1 == 2);
        } catch (const quarv::Panic& panic) {
            message = panic.message();
        }
    });
    outside.join();
    QUARV_ASSERT(message == "check `1 == 2` failed\n  left: 1\n right: 2");

    // A benchmark's buffer captures output but takes no checks.
    std::thread measured([&] {
        quarv::CaptureScope scope(std::make_shared<quarv::CaptureBuffer>());
        message = quarv::check_throws<quarv::Panic>([] { quarv::check_true(false, "in a routine"); })->message();
    });
    measured.join();
    QUARV_ASSERT(message == "in a routine");
}

// Each note is attached to failures while its scope lives, so "inner" has gone by the time of the
// assertion, and no notes remain after the catch.
QUARV_TEST(notes_nest_and_close_with_their_scope) {
    std::string message;
    try {
        QUARV_INFO("outer " << 1);
        {
            QUARV_INFO("inner " << std::string("text") << ' ' << std::vector<int>{2});
        }
        QUARV_INFO("second");
        QUARV_ASSERT(false);
    } catch (const quarv::Panic& panic) {
        message = panic.message();
    }
    QUARV_ASSERT(message == "assertion `false` failed\n  note: outer 1\n  note: second");
    QUARV_ASSERT(quarv::detail::current_notes() == "");
}

QUARV_TEST(exception_assertions_return_and_describe) {
    // assert_throws returns the caught exception so that its contents can be checked.
    auto error = quarv::assert_throws<std::out_of_range>([] { throw std::out_of_range("index 9"); });
    QUARV_ASSERT(std::string(error.what()) == "index 9");
    auto wrong = quarv::check_throws<quarv::Panic>(
        [] { quarv::assert_throws<std::out_of_range>([] { throw 42; }); });
    QUARV_ASSERT(wrong->message() == "expected an exception of type `std::out_of_range`, but `int` was thrown");
    auto panic = quarv::check_throws<quarv::Panic>(
        [] { quarv::assert_no_throw([] { quarv::panic("inner"); }); });
    QUARV_ASSERT(panic->message() == "expected no exception, but `quarv::Panic` was thrown\n  message: \"inner\"");
}

QUARV_TEST(tolerances) {
    // The default relative tolerance accepts 0.1 + 0.2; with relative(0) and an absolute tolerance
    // of 0 it fails. Comparing with zero needs an absolute tolerance, infinity matches itself, and
    // NaN never matches.
    QUARV_CHECK(0.1 + 0.2 == quarv::approx(0.3));
    QUARV_CHECK(0.1 + 0.2 != quarv::approx(0.3).relative(0));
    QUARV_CHECK(1e-20 != quarv::approx(0.0));
    QUARV_CHECK(1e-20 == quarv::approx(0.0).absolute(1e-12));
    QUARV_CHECK(HUGE_VAL == quarv::approx(HUGE_VAL));
    QUARV_CHECK(std::nan("") != quarv::approx(std::nan("")));
    QUARV_CHECK(quarv::detail::near_enough(1.0L, 1.1L, 0.2L));
    // NaN is never near any value, however large the tolerance.
    QUARV_CHECK(!quarv::detail::near_enough(1.0L, std::nanl(""), 1e300L));
}

QUARV_TEST(skip_record_round_trip_and_rejects) {
    using quarv::detail::skip_record;
    using quarv::detail::take_skip_record;
    struct Row {
        std::string stderr_bytes;
        std::optional<std::string> reason;
        std::string left_over;
    };
    // Each row gives stderr bytes, the reason expected back, and the bytes expected to remain. A
    // record is only taken at the very end, its reason may hold newlines or text shaped like a
    // record, and a hand-written record whose number disagrees with its text is left in place.
    const Row rows[] = {
        {"log\n" + skip_record("no device"), "no device", "log\n"},
        {skip_record(""), "", ""},
        {skip_record("two\nlines \nquarv-skip 3:abc\n"), "two\nlines \nquarv-skip 3:abc\n", ""},
        {"\nquarv-skip 5:abc\n", std::nullopt, "\nquarv-skip 5:abc\n"},
        {skip_record("x") + "more", std::nullopt, skip_record("x") + "more"},
        {"\nquarv-skip :x\n", std::nullopt, "\nquarv-skip :x\n"},
        {"", std::nullopt, ""},
    };
    for (const Row& row : rows) {
        std::string bytes = row.stderr_bytes;
        // The note shows the row's input, so a failing row can be identified.
        QUARV_INFO("stderr " << quarv::print_value(row.stderr_bytes));
        QUARV_CHECK(take_skip_record(bytes) == row.reason);
        QUARV_CHECK(bytes == row.left_over);
    }
}

}  // namespace authoring_checks
