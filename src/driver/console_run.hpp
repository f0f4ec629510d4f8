// The console run and the listing: the driver's two ways of handling a parsed command line.
#pragma once

#include <vector>

#include "cli/test_opts.hpp"
#include "platform/io_error.hpp"

namespace quarv::detail {

class RunObserver;

// Runs the tests, printing progress and the summary; true when nothing failed. The
// observer, when given, sees every event before the console handles it, and the final
// state after the summary.
IoResult<bool> run_tests_console(const TestOpts& opts, std::vector<TestDescAndFn> tests,
                                 RunObserver* observer = nullptr);

// Lists the selected tests and benchmarks instead of running them.
IoResult<> list_tests_console(const TestOpts& opts, std::vector<TestDescAndFn> tests);

}  // namespace quarv::detail
