// Thread stacks that the runner allocates itself and reuses from one test's thread to
// the next, so that starting a thread neither maps a new stack nor frees the last one.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace quarv::detail {

// One stack: `size` usable bytes starting at `base` (lowest address), with an
// inaccessible guard page below it that turns an overflow into a fault.
struct ThreadStack {
    void* base = nullptr;
    std::size_t size = 0;
};

class StackPool {
public:
    // The pool of stacks of the default thread stack size.
    static StackPool& shared();
    // A pool of its own, of stacks of `stack_size` bytes (a multiple of the page size).
    explicit StackPool(std::size_t stack_size) : m_stack_size(stack_size) {}

    // A free stack, or a newly mapped one; an empty stack when mapping failed.
    ThreadStack acquire();
    // Returns a stack that no thread runs on any more.
    void release(ThreadStack stack);

private:
    std::size_t m_stack_size;
    std::mutex m_mutex;
    std::vector<ThreadStack> m_free;
};

}  // namespace quarv::detail
