// Catching tests that end the whole process with exit() or quick_exit() while a run is in
// progress: without this the process would end with the status the test chose (0, say)
// while the run's verdict is still open.
//
//   set_run_in_progress(true);  ... run ...  set_run_in_progress(false);
#pragma once

namespace quarv::detail {

// Registers the exit and quick-exit handlers (once per process) and marks whether a run
// is in progress. While it is and a test is running, a handler that runs reports on standard error which test
// ended the process ("error: test 'NAME' called exit() while the run was in progress"),
// or the tests that were running when the caller is no test, and ends the process with
// status 101 instead.
void set_run_in_progress(bool in_progress);

}  // namespace quarv::detail
