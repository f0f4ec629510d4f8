// Starting the fork server of the isolating mode.
//
// When a run isolates its tests (quarv::main_isolated without --force-run-in-process),
// QUARV_ISOLATION does not ask for re-execution, and the program file can be started,
// the driver starts a fork server before the run starts any thread. Children are then
// forked from a copy of the runner taken after static initialisation and command-line
// parsing, instead of being started from the program file: they run their test exactly
// as a re-executed child does, but state built during static initialisation is shared
// with the runner's copy rather than built afresh in each child. A test that depends on
// static initialisation running once per child can ask for QUARV_ISOLATION=exec.
#pragma once

#include <vector>

#include "cli/test_opts.hpp"
#include "quarv/test_desc.hpp"

namespace quarv::detail {

// Starts the server when the run calls for it; `tests` must stay untouched until the run
// starts (the server finds each child's test in its copy of them). With `from_registry`
// (`tests` is sorted_registry() as returned) the server finds tests through the registry
// instead and drops its copy of the list.
void start_fork_isolation(const TestOpts& opts, const std::vector<TestDescAndFn>& tests, bool from_registry);

}  // namespace quarv::detail
