/*
 * Keeps one entry per retriable test id: a copy of the test, its retry limit, the start of its
 * current attempt and its failed attempts so far. starting() creates the entry once and later only
 * restarts its clock; retry_after() either records a failure and returns the copy, or ends the
 * entry.
 */
#include "execution/retry_book.hpp"

namespace quarv::detail {

bool retries_apply(const TestDescAndFn& test, bool force_ignore) {
    if (force_ignore || test.descriptor.ignore) return false;
    switch (test.body.kind()) {
        case TestFn::Kind::StaticTest:
        case TestFn::Kind::DynamicTest: return true;
        default: return false;
    }
}

void RetryBook::starting(TestId id, const TestDescAndFn& test, bool force_ignore) {
    auto known = m_entries.find(id);
    if (known != m_entries.end()) {
        known->second.started = now();
        return;
    }
    std::uint32_t limit = test.descriptor.retries.value_or(m_default_retries);
    // No entry is made here, so is_retry stays false and retry_after returns nothing for this
    // test.
    if (limit == 0 || !retries_apply(test, force_ignore)) return;
    m_entries.emplace(id, Entry{test, limit, now(), {}});
}

bool RetryBook::is_retry(TestId id) const {
    auto known = m_entries.find(id);
    return known != m_entries.end() && !known->second.attempts.empty();
}

std::optional<TestDescAndFn> RetryBook::retry_after(CompletedTest& completed) {
    auto known = m_entries.find(completed.test_id);
    if (known == m_entries.end()) return std::nullopt;
    Entry& entry = known->second;
    // With limit 2, the first two failures are recorded and rerun; a third failure or any
    // non-failure ends the entry.
    if (completed.outcome.is_failure() && entry.attempts.size() < entry.limit) {
        entry.attempts.push_back(FailedAttempt{std::move(completed.outcome), std::move(completed.failure_text),
                                               elapsed_since(entry.started), std::move(completed.captured_output)});
        return entry.test;
    }
    completed.failed_attempts = std::move(entry.attempts);
    m_entries.erase(known);
    return std::nullopt;
}

}  // namespace quarv::detail
