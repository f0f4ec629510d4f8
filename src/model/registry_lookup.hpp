// The runner's side of the registry: building entries and finding one static record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarv/registry.hpp"

namespace quarv::detail {

// The registry entry of a test called `name` (text that lives for the whole program).
TestDescAndFn make_registry_entry(std::string_view name, SourceLocation where, TestFn body,
                                  const std::vector<Attribute>& attributes);

// A registration's test name, and a static record's registry entry under `name` (the
// text of that name, kept for the whole program).
std::string registration_name(const Registration& registration);
TestDescAndFn registry_entry(const Registrar& record, std::string_view name);

// A reference to one registry entry: a static record, or registry()[index].
struct RegistrySlot {
    std::string_view name;
    const Registrar* record;
    std::size_t index;
};

// References to every entry, in the order of sorted_registry() (table-driven cases
// expanded first). Cheap to keep: a few words per test.
std::vector<RegistrySlot> sorted_registry_slots();
// The entry a slot refers to.
TestDescAndFn slot_entry(const RegistrySlot& slot);

// The static record (QUARV_TEST, QUARV_BENCH, QUARV_TEST_F) that is the
// `same_name_index`-th of those called `name`, as an entry, without building the rest of
// the registry. Static records come first among same-named tests, so the index counts
// the same way as in sorted_registry(). Nothing when no record fits: the entry may then
// come from registry() or a table.
std::optional<TestDescAndFn> find_registered_test(std::string_view name, std::size_t same_name_index);

}  // namespace quarv::detail
