/*
 * Records tests registered at run time in one process-wide state. A registration with an empty or
 * non-UTF-8 name is refused and noted; any other is added to the registry and its name kept. At
 * start-up run_time_registration_problems returns those refusals plus one line per kept name that
 * the whole registry holds two or more times, listing every holder's position.
 */
#include "authoring/run_time_registration.hpp"

#include <map>
#include <set>
#include <string_view>

#include "model/outcome_rules.hpp"
#include "platform/panic_report.hpp"
#include "platform/utf8.hpp"
#include "quarv/register.hpp"

namespace quarv::detail {

namespace {

struct RunTimeRegistrations {
    std::set<std::string, std::less<>> names;  // accepted names
    std::vector<std::string> refused;          // problems found at registration
};

// A function-local static is built on its first call, so registrations made during static
// initialisation still find it.
RunTimeRegistrations& registrations() {
    static RunTimeRegistrations state;
    return state;
}

std::string position_of(const SourceLocation& where) { return source_position(where.file, where.line, where.column); }

}  // namespace

void register_at_run_time(NameAt name, TestFn body, const std::vector<Attribute>& attributes) {
    RunTimeRegistrations& state = registrations();
    if (name.name.empty()) {
        state.refused.push_back("empty test name, registered at " + position_of(name.where));
        return;
    }
    if (!is_valid_utf8(name.name)) {
        state.refused.push_back("test name " + quoted_form(name.name) + " is not valid UTF-8, registered at " +
                                position_of(name.where));
        return;
    }
    state.names.insert(name.name);
    add_registry_entry(std::move(name.name), name.where, std::move(body), attributes);
}

std::vector<std::string> run_time_registration_problems(const std::vector<TestDescAndFn>& tests) {
    const RunTimeRegistrations& state = registrations();
    std::vector<std::string> problems = state.refused;
    // With no accepted run-time names, duplicates among the other tests are not reported here.
    if (state.names.empty()) return problems;
    // A std::map, so duplicate lines come out in name order.
    std::map<std::string_view, std::vector<const TestDesc*>> holders;
    for (const TestDescAndFn& test : tests) {
        std::string_view name = test.descriptor.name.as_slice();
        if (state.names.count(name) != 0) holders[name].push_back(&test.descriptor);
    }
    for (const auto& [name, descs] : holders) {
        // A name held once is no duplicate; two holders give "registered 2 times: at A, at B".
        if (descs.size() < 2) continue;
        std::string line = "test name " + quoted_form(name) + " registered " + std::to_string(descs.size()) + " times:";
        for (std::size_t i = 0; i < descs.size(); ++i) {
            line += i == 0 ? " at " : ", at ";
            line += source_position(descs[i]->source_path, descs[i]->start_line, descs[i]->start_col);
        }
        problems.push_back(std::move(line));
    }
    return problems;
}

}  // namespace quarv::detail
