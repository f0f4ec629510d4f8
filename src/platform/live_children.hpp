// Child processes must not outlive the runner. Each running child is recorded in a
// lock-free table; handlers for SIGTERM, SIGINT and SIGHUP kill every recorded child and
// then let the runner die by the signal as before. (A runner killed by SIGKILL runs no
// handler: its children end themselves, see die_with_parent in child_setup.hpp.)
//
//   track_child(pid);  ... wait ...  untrack_child(pid);
#pragma once

#include <sys/types.h>

namespace quarv::detail {

void track_child(pid_t pid) noexcept;
void untrack_child(pid_t pid) noexcept;

// Installs the termination handlers (once per process).
void kill_children_on_termination();

}  // namespace quarv::detail
