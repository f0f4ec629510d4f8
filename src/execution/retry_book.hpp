// Retries of failed tests (QUARV_TEST_RETRIES, quarv::retries): the run loop keeps a copy
// of each test that may be run again, and after a failure starts that copy as a fresh
// test (a new worker thread or child process with its own capture) instead of reporting
// the failure, until a run passes or the retries are used up.
//
//   book.starting(id, test, force_ignore);           // before each run_test
//   if (auto again = book.retry_after(completed)) ... // run *again, report nothing yet
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "model/test_result.hpp"

namespace quarv::detail {

class RetryBook {
public:
    // `default_retries` applies to tests without a quarv::retries attribute.
    explicit RetryBook(std::uint32_t default_retries) : m_default_retries(default_retries) {}

    // Called before each attempt of a test. The first time, keeps a copy of the test when
    // it may be retried: not ignored, not a benchmark, and with at least one retry.
    void starting(TestId id, const TestDescAndFn& test, bool force_ignore);
    // Whether the test with this id has failed before and is being run again.
    bool is_retry(TestId id) const;
    // After an attempt finished: when it failed and retries are left, records it and
    // returns the copy to run again. Otherwise forgets the test, moves the earlier failed
    // attempts into `completed` and returns nothing.
    std::optional<TestDescAndFn> retry_after(CompletedTest& completed);

private:
    struct Entry {
        TestDescAndFn test;
        std::uint32_t limit;
        Instant started;
        std::vector<FailedAttempt> attempts;
    };
    std::uint32_t m_default_retries;
    std::map<TestId, Entry> m_entries;
};

// Whether a test may be retried at all: benchmarks (measured or run once) and ignored
// tests never are.
bool retries_apply(const TestDescAndFn& test, bool force_ignore);

}  // namespace quarv::detail
