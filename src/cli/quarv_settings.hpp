// Settings that come from quarv's own environment variables (QUARV_*) and from the
// protocols of build systems that start the test executable. They are read once, when
// the run starts, next to the command line; nothing deeper in the runner reads the
// environment.
//
//   auto settings = read_quarv_settings(process_env());
//   if (!settings) report("error: " + settings.error());
#pragma once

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
};

// Reads every variable the record covers. A malformed value is an error: the message to
// print after "error: ".
Expected<QuarvSettings, std::string> read_quarv_settings(const EnvLookup& env);

}  // namespace quarv::detail
