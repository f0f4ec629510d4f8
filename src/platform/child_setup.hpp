// Process-level steps of a child that runs one test for a parent runner.
#pragma once

#include <string_view>

namespace quarv::detail {

// Makes standard output unbuffered, so that everything a test printed reaches the parent
// even when the test then crashes, and removes `names` from the environment, so that
// programs the test starts do not take themselves for children of a runner.
void prepare_child_process(const char* const* names, int count);

// Makes the kernel kill this process (SIGKILL) when the thread of the parent that started
// it ends, which includes the parent's death by any signal, SIGKILL too. The parent's
// worker thread waits for its child, so it outlives it in a normal run. A parent that is
// already gone (the process id of the parent is no longer `parent`) ends this process now.
void die_with_parent(long parent);

// Keeps descriptor `fd` from programs the test starts (close-on-exec); false when it is
// not open.
bool keep_descriptor_private(int fd);
// Writes `bytes` to `fd`, retrying short writes; errors are ignored (the parent then
// simply does not hear it).
void write_descriptor(int fd, std::string_view bytes);

// Flush the standard streams and end the child with exit code `code`, or by the abort
// signal. Static destructors are skipped: threads a test left running may still use what
// they would destroy.
[[noreturn]] void exit_child_process(int code);
[[noreturn]] void abort_child_process();

}  // namespace quarv::detail
