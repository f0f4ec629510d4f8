#include "driver/fork_isolation.hpp"

#include <algorithm>
#include <malloc.h>

#include "driver/child_entry.hpp"
#include "execution/child_process.hpp"
#include "model/registry_lookup.hpp"
#include "platform/process.hpp"
#include "platform/process_args.hpp"

namespace quarv::detail {

namespace {

// What a forked child looks its test up in. For a run of the registry the server keeps
// only references to the registry's entries (a few words per test) and lets the runner's
// list go, so forking a child costs the same however many tests the program has; a
// list handed to test_main is kept as it is.
struct ForkedTests {
    std::vector<TestDescAndFn>* tests = nullptr;
    bool sorted = false;  // by name, as test_main_static hands them over: found by binary search
    bool from_registry = false;
    std::vector<RegistrySlot> slots;  // from_registry: sorted like the runner's list
};
ForkedTests g_forked_tests;

bool name_less(const TestDescAndFn& a, const TestDescAndFn& b) {
    return a.descriptor.name.as_slice() < b.descriptor.name.as_slice();
}

// In the server, before it forks anything: trade the list for references to the registry.
void keep_registry_references(void* context) {
    ForkedTests& forked = *static_cast<ForkedTests*>(context);
    if (!forked.from_registry) return;
    forked.slots = sorted_registry_slots();
    std::vector<TestDescAndFn>().swap(*forked.tests);
    ::malloc_trim(0);
}

// The entries of the requested name, each numbered among its namesakes as the runner
// numbered them.
std::vector<TestDescAndFn> registry_tests_named(const std::vector<RegistrySlot>& slots, std::string_view name) {
    auto found = std::lower_bound(slots.begin(), slots.end(), name,
                                  [](const RegistrySlot& slot, std::string_view key) { return slot.name < key; });
    std::vector<TestDescAndFn> named;
    for (; found != slots.end() && found->name == name; ++found) {
        named.push_back(slot_entry(*found));
        named.back().descriptor.same_name_index = named.size() - 1;
    }
    return named;
}

// The forked child's entry: the tests of the requested name, handed to the same child
// entry a re-executed child runs, which picks among them by the same-name index exactly
// as it does there.
void run_forked_child(void* context) {
    ForkedTests& forked = *static_cast<ForkedTests*>(context);
    std::string name = requested_child_test().value_or(std::string());
    if (forked.from_registry) run_child_test(name, registry_tests_named(forked.slots, name));
    std::vector<TestDescAndFn>& tests = *forked.tests;
    auto has_name = [&](const TestDescAndFn& test) { return test.descriptor.name.as_slice() == name; };
    std::vector<TestDescAndFn> named;
    if (forked.sorted) {
        auto found = std::lower_bound(tests.begin(), tests.end(), name, [](const TestDescAndFn& test, const std::string& key) {
            return test.descriptor.name.as_slice() < key;
        });
        for (; found != tests.end() && has_name(*found); ++found) named.push_back(std::move(*found));
    } else {
        for (TestDescAndFn& test : tests) {
            if (has_name(test)) named.push_back(std::move(test));
        }
    }
    run_child_test(name, std::move(named));
}

}  // namespace

void start_fork_isolation(const TestOpts& opts, const std::vector<TestDescAndFn>& tests, bool from_registry) {
    bool isolated = opts.run_options.abort_on_panic && !opts.force_run_in_process;
    if (!isolated || opts.settings.isolation_exec) return;
    // A program file that cannot be started keeps the re-executing path, which reports
    // every test's spawn failure.
    std::vector<std::string> args = process_args();
    if (args.empty() || !program_is_startable(args.front())) return;
    g_forked_tests.tests = const_cast<std::vector<TestDescAndFn>*>(&tests);
    g_forked_tests.sorted = std::is_sorted(tests.begin(), tests.end(), name_less);
    g_forked_tests.from_registry = from_registry;
    if (auto server = ForkServer::start(run_forked_child, &g_forked_tests, parent_pid_env_name, keep_registry_references)) {
        use_fork_server(std::move(server));
    }
}

}  // namespace quarv::detail
