// Settings that come from quarv's own environment variables (QUARV_*) and from the
// protocols of build systems that start the test executable. They are read once, when
// the run starts, next to the command line; nothing deeper in the runner reads the
// environment.
//
//   auto settings = read_quarv_settings(process_env());
//   if (!settings) report("error: " + settings.error());
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/env.hpp"
#include "platform/expected.hpp"

namespace quarv::detail {

// Each feature that is switched on from the environment keeps its own field here, with
// the variable it comes from named in a comment. Defaults mean "not asked for".
struct QuarvSettings {
    // QUARV_ISOLATION: how the isolating mode starts each test's child. "fork" (the
    // default) forks it from a fork server started with the run; "exec" starts the
    // executable anew for every test, so static initialisation runs again in each child.
    bool isolation_exec = false;

    // QUARV_CTEST_EXACT: set by the CTest scripts of quarv_discover_tests, which run one
    // test by its exact name. "1": the names on the command line are as listed; "percent":
    // they are percent-escaped (model/name_escape.hpp) because the name is not valid
    // UTF-8. Either way a run whose names select no test is an error, never a pass.
    enum class CtestExact { Off, AsGiven, PercentEscaped };
    CtestExact ctest_exact = CtestExact::Off;

    // QUARV_TEST_TIMEOUT: a hard time limit for every test, in seconds (decimals allowed).
    // A test past it is stopped (its child killed) or, in process, given up on and reported
    // failed. A test's own quarv::timeout attribute takes precedence.
    std::optional<std::chrono::nanoseconds> test_timeout;

    // CI report files.
    // QUARV_JUNIT_FILE, else XML_OUTPUT_FILE (set by Bazel): where the JUnit XML report
    // of the run goes, whatever the console format.
    std::optional<std::string> junit_file;
    // QUARV_JSON_FILE: where the JSON event stream of the run goes.
    std::optional<std::string> json_file;

    // QUARV_TEST_RETRIES: how many more times a failed test is run before it counts as
    // failed (0: never). A test's own quarv::retries(n) attribute takes precedence.
    std::uint32_t test_retries = 0;

    // NO_COLOR: set and not empty means no colour unless --color always asks for it.
    bool no_color = false;

    // Bazel's test protocol.
    // TESTBRIDGE_TEST_ONLY (bazel test --test_filter): one more name filter, applied like
    // a free argument.
    std::optional<std::string> bazel_test_filter;
    // TEST_PREMATURE_EXIT_FILE: created when a run starts and removed when it ends
    // normally, so the caller can tell a run that died from one that finished.
    std::optional<std::string> premature_exit_file;
};

// Reads every variable the record covers. A malformed value is an error: the message to
// print after "error: ".
Expected<QuarvSettings, std::string> read_quarv_settings(const EnvLookup& env);

}  // namespace quarv::detail
