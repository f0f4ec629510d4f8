#include <cstddef>
#include <stdexcept>

#include "platform/stack_pool.hpp"
#include "platform/worker_thread.hpp"
#include "quarv/quarv.hpp"

namespace platform_threads {

// A stack given back is the next one handed out, so consecutive tests run on one warm
// stack instead of each mapping a new one; its usable bytes are writable.
QUARV_TEST(a_released_stack_is_handed_out_again) {
    quarv::detail::StackPool pool(64 * 1024);
    quarv::detail::ThreadStack first = pool.acquire();
    quarv::assert_true(first.base != nullptr, "no stack mapped");
    quarv::assert_eq(first.size, std::size_t{64 * 1024});
    static_cast<char*>(first.base)[0] = 1;
    static_cast<char*>(first.base)[first.size - 1] = 1;
    pool.release(first);
    quarv::detail::ThreadStack again = pool.acquire();
    quarv::assert_true(again.base == first.base, "a released stack was not reused");
    quarv::detail::ThreadStack other = pool.acquire();
    quarv::assert_true(other.base != nullptr && other.base != first.base, "a stack in use was handed out twice");
}

// A body that throws is reported by join, on the first join only.
QUARV_TEST(join_reports_a_body_that_threw) {
    auto worker = quarv::detail::WorkerThread::start("thrower", [] { throw std::runtime_error("late"); });
    quarv::assert_true(worker.has_value());
    quarv::assert_true(worker->join());
    quarv::assert_true(!worker->join());
}

}  // namespace platform_threads
