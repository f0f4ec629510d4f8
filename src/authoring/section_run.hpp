// Running a test body once per leaf section.
#pragma once

#include <functional>

#include "quarv/result.hpp"

namespace quarv::detail {

// Calls `pass` once and, while it meets sections it has not finished, again from the
// top, each time entering the next unfinished leaf section. A body without sections is
// called exactly once and its result or exception passes through unchanged. With
// sections, each failing pass is reported on std::cerr (the test's captured output) with
// its section path, the remaining sections still run, and the result names the failed
// sections.
Result run_sections(const std::function<Result()>& pass);

}  // namespace quarv::detail
