// Tests that share a name. Names need not be unique (test bodies are static, so two files
// may define the same namespace and identifier); each such test still has to be told
// apart, in particular by a child process asked to run one of them.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "quarv/test_desc.hpp"

namespace quarv::detail {

// Sets every test's same_name_index (its position among earlier tests of the same name)
// and returns each name used more than once with its number of tests, in order of first use.
std::vector<std::pair<std::string, std::size_t>> number_same_names(std::vector<TestDescAndFn>& tests);

}  // namespace quarv::detail
