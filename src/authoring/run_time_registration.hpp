// The start-up check of tests registered at run time.
#pragma once

#include <string>
#include <vector>

#include "quarv/test_desc.hpp"

namespace quarv::detail {

// One line per refused registration: an empty name, a name that is not valid UTF-8, or a
// name that `tests` (the whole registry) holds more than once where one of the holders
// was registered at run time. Empty when every registration was accepted.
std::vector<std::string> run_time_registration_problems(const std::vector<TestDescAndFn>& tests);

}  // namespace quarv::detail
