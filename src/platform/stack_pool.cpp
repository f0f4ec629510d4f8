// Stacks are private anonymous mappings of the size a thread gets by default (the
// process's default thread attributes, which follow the stack resource limit), plus one
// guard page at the low end; stacks grow down on every platform this runs on. A stack
// returned to the pool keeps its touched pages, so the next thread on it starts warm.
#include "platform/stack_pool.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quarv::detail {

namespace {

std::size_t page_size() {
    long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

std::size_t default_stack_size() {
    std::size_t size = 0;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    if (size < static_cast<std::size_t>(PTHREAD_STACK_MIN)) size = 8u << 20;
    std::size_t page = page_size();
    return (size + page - 1) / page * page;
}

}  // namespace

StackPool& StackPool::shared() {
    static StackPool* pool = new StackPool(default_stack_size());  // never destroyed: threads may outlive exit
    return *pool;
}

ThreadStack StackPool::acquire() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            ThreadStack stack = m_free.back();
            m_free.pop_back();
            return stack;
        }
    }
    std::size_t guard = page_size();
    void* mapped = ::mmap(nullptr, m_stack_size + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                          -1, 0);
    if (mapped == MAP_FAILED) return {};
    if (::mprotect(mapped, guard, PROT_NONE) != 0) {
        ::munmap(mapped, m_stack_size + guard);
        return {};
    }
    return {static_cast<char*>(mapped) + guard, m_stack_size};
}

void StackPool::release(ThreadStack stack) {
    if (stack.base == nullptr) return;
    std::lock_guard lock(m_mutex);
    m_free.push_back(stack);
}

}  // namespace quarv::detail
