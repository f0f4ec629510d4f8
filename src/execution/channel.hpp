// The completion channel: many worker threads send finished tests, the run loop receives.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "model/test_result.hpp"

namespace quarv::detail {

class CompletionQueue {
public:
    // False when the receiving side is gone; the message is dropped then.
    bool send(CompletedTest message) {
        {
            std::lock_guard lock(m_mutex);
            if (m_closed) return false;
            m_items.push_back(std::move(message));
            m_count.store(m_items.size() - m_head, std::memory_order_release);
        }
        m_ready.notify_one();
        return true;
    }

    // The next message if one is waiting, without blocking.
    std::optional<CompletedTest> try_recv() {
        if (m_count.load(std::memory_order_acquire) == 0) return std::nullopt;
        std::lock_guard lock(m_mutex);
        if (m_head == m_items.size()) return std::nullopt;
        return pop_front();
    }

    CompletedTest recv() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_head < m_items.size(); });
        return pop_front();
    }

    // Waits at most `timeout`; empty when nothing arrived in time.
    std::optional<CompletedTest> recv_timeout(std::chrono::nanoseconds timeout) {
        std::unique_lock lock(m_mutex);
        if (!m_ready.wait_for(lock, timeout, [&] { return m_head < m_items.size(); })) return std::nullopt;
        return pop_front();
    }

    // Called when the receiver is released: later sends fail.
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_items.clear();
        m_head = 0;
        m_count.store(0, std::memory_order_release);
    }

private:
    CompletedTest pop_front() {
        CompletedTest message = std::move(m_items[m_head++]);
        if (m_head == m_items.size()) {
            // Emptied: the storage stays for the next messages, so sending one allocates
            // nothing once the queue has grown to the run's concurrency.
            m_items.clear();
            m_head = 0;
        }
        m_count.store(m_items.size() - m_head, std::memory_order_release);
        return message;
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<CompletedTest> m_items;  // unread from m_head on
    std::size_t m_head = 0;
    std::atomic<std::size_t> m_count{0};  // unread messages, readable without the lock
    bool m_closed = false;
};

// A sending end; copies share the queue.
class CompletionSender {
public:
    explicit CompletionSender(std::shared_ptr<CompletionQueue> queue) : m_queue(std::move(queue)) {}
    // False when the receiver is gone.
    [[nodiscard]] bool send(CompletedTest message) const { return m_queue->send(std::move(message)); }

private:
    std::shared_ptr<CompletionQueue> m_queue;
};

}  // namespace quarv::detail
