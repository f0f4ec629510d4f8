/*
 * Gives each test its rank among earlier tests of the same name by counting names in one pass. A
 * second map remembers where each repeated name sits in the result, so its count can be updated in
 * place.
 */
#include "model/duplicate_names.hpp"

#include <string_view>
#include <unordered_map>

namespace quarv::detail {

std::vector<std::pair<std::string, std::size_t>> number_same_names(std::vector<TestDescAndFn>& tests) {
    std::unordered_map<std::string_view, std::size_t> seen;
    seen.reserve(tests.size());
    std::vector<std::pair<std::string, std::size_t>> duplicated;
    std::unordered_map<std::string_view, std::size_t> position;  // in `duplicated`
    for (TestDescAndFn& test : tests) {
        std::string_view name = test.descriptor.name.as_slice();
        std::size_t index = seen[name]++;
        test.descriptor.same_name_index = index;
        if (index == 1) {
            position[name] = duplicated.size();
            duplicated.emplace_back(std::string(name), 2);
        } else if (index > 1) {
            // The third test named "a" gets index 2, so the count stored for "a" becomes 3.
            duplicated[position[name]].second = index + 1;
        }
    }
    return duplicated;
}

}  // namespace quarv::detail
