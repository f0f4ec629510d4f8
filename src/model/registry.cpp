/*
 * Holds the test registry in two forms: static records that link themselves into a list during
 * static initialisation, and entries added at run time to registry(), some of them by deferred
 * expansions. sorted_registry_slots() runs those expansions, names each record once through a
 * program-long arena, and merges both kinds into slots stably sorted by name. Entries are built
 * from slots only when asked for. Test names come from the compiler's spelling of a function or
 * tag type, with anonymous namespaces and the last generated component dropped.
 * find_registered_test looks up one static record by name hash without building the registry.
 */
#include "quarv/registry.hpp"
#include "model/registry_lookup.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

namespace quarv {

// A function-local static, so it is created on first use even when that use comes from another
// translation unit's static initialisation.
std::vector<TestDescAndFn>& registry() {
    static std::vector<TestDescAndFn> entries;
    return entries;
}

namespace {
std::vector<std::function<void()>>& deferred_registrations() {
    static std::vector<std::function<void()>> pending;
    return pending;
}

// The static records in registration order. Both pointers are constant-initialised, so
// records may link themselves in from any translation unit's static initialisation.
const detail::Registrar* g_first_record = nullptr;
// Points at the link to fill next: the head while the list is empty, then the last record's
// m_next, so appending takes one store.
const detail::Registrar** g_record_tail = &g_first_record;

// Names are built once per record and kept for the whole program, since descriptors
// refer to them as static text. The arena keeps them in a few large blocks.
class NameArena {
public:
    std::string_view keep(std::string_view text) {
        // Texts over a quarter block (16 KiB) get their own string; a deque never moves its
        // elements on emplace_back, so the returned view stays valid.
        if (text.size() > block_size / 4) return m_large.emplace_back(text);
        // A text that does not fit in the rest of the block opens a new one, e.g. 6000 bytes with
        // 60000 used (66000 > 65536); the old tail is left unused, and earlier views stay valid
        // because blocks are never freed and moving a unique_ptr does not move its array.
        if (m_blocks.empty() || m_used + text.size() > block_size) {
            m_blocks.push_back(std::make_unique<char[]>(block_size));
            m_used = 0;
        }
        char* at = m_blocks.back().get() + m_used;
        std::memcpy(at, text.data(), text.size());
        m_used += text.size();
        return {at, text.size()};
    }

private:
    static constexpr std::size_t block_size = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0;
    std::deque<std::string> m_large;
};

NameArena& name_arena() {
    static NameArena arena;
    return arena;
}

// The names of the records, in registration order, built on first need.
const std::vector<std::string_view>& record_names() {
    static std::vector<std::string_view> names;
    std::size_t index = 0;
    for (const detail::Registrar* record = detail::Registrar::first(); record; record = record->next(), ++index) {
        // Only records past the end of the list get names, so each name is built once and records
        // linked in after an earlier call are named on the next; index i keeps naming record i
        // because records are only ever appended.
        if (index == names.size()) names.push_back(name_arena().keep(detail::registration_name(record->describe())));
    }
    return names;
}

void expand_deferred_registrations() {
    // An expansion may defer more work; take the list each round until it stays empty.
    while (!deferred_registrations().empty()) {
        // The list is moved out and cleared before running, so an expansion that calls
        // defer_registration adds to a fresh list rather than the one being iterated; clear() is
        // needed because a moved-from vector is left in an unspecified state.
        std::vector<std::function<void()>> pending = std::move(deferred_registrations());
        deferred_registrations().clear();
        for (auto& expand : pending) expand();
    }
}
}  // namespace

// Builds every entry in slot order; a caller that needs only some entries can keep the slots and
// call slot_entry instead.
std::vector<TestDescAndFn> sorted_registry() {
    std::vector<detail::RegistrySlot> slots = detail::sorted_registry_slots();
    std::vector<TestDescAndFn> entries;
    entries.reserve(slots.size());
    for (const detail::RegistrySlot& slot : slots) entries.push_back(detail::slot_entry(slot));
    return entries;
}

namespace detail {

std::vector<RegistrySlot> sorted_registry_slots() {
    // Expansions run first, so whatever they add to registry() is among the slots.
    expand_deferred_registrations();
    const std::vector<std::string_view>& names = record_names();
    const std::vector<TestDescAndFn>& added = registry();
    std::vector<RegistrySlot> slots;
    slots.reserve(names.size() + added.size());
    std::size_t index = 0;
    for (const Registrar* record = Registrar::first(); record; record = record->next(), ++index) {
        // names[index] belongs to this record because record_names() walked the same list in the
        // same order.
        slots.push_back(RegistrySlot{names[index], record, 0});
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
        slots.push_back(RegistrySlot{added[i].descriptor.name.as_slice(), nullptr, i});
    }
    // The stable sort keeps static records ahead of added entries with the same name, and each
    // group in registration order, which is the order same_name_index and find_registered_test
    // count in.
    std::stable_sort(slots.begin(), slots.end(), [](const RegistrySlot& a, const RegistrySlot& b) { return a.name < b.name; });
    return slots;
}

TestDescAndFn slot_entry(const RegistrySlot& slot) {
    // A static record is described again on every call; an added entry is returned as a copy of
    // the element in registry().
    return slot.record ? registry_entry(*slot.record, slot.name) : registry()[slot.index];
}

void defer_registration(std::function<void()> expand) { deferred_registrations().push_back(std::move(expand)); }

namespace {
// Anonymous namespaces as g++ and clang spell them.
bool is_anonymous(std::string_view component) {
    return component == "{anonymous}" || component == "(anonymous namespace)";
}

// The qualified name inside a spelled tag type ("... [with T = a::b::Tag]" or
// "... [T = a::b::Tag]"), or nothing when the text is not of that form.
std::optional<std::string_view> tag_type_name(std::string_view text) {
    // The search runs from the end so that brackets earlier in the spelling do not match, e.g.
    // "X<T>::f() [with T = a::{anonymous}::Tag]" yields "a::{anonymous}::Tag".
    std::size_t open = text.rfind('[');
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t equals = text.find("T = ", open);
    if (equals == std::string_view::npos) return std::nullopt;
    std::size_t begin = equals + 4;
    // A ';' ends the name when more template arguments follow it.
    std::size_t end = text.find_first_of(";]", begin);
    return text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

// The qualified name of the function in "quarv::detail::QualifiedFunctionName ns1::ns2::f()".
std::string_view function_name(std::string_view text) {
    // The first space ends the return type: "void ns1::ns2::f()" gives start 5 and, with the '('
    // at 16, the name "ns1::ns2::f".
    std::size_t start = text.find(' ');
    start = start == std::string_view::npos ? 0 : start + 1;
    std::size_t paren = text.find('(', start);
    // The "(anonymous namespace)" component contains a parenthesis: skip past it.
    while (paren != std::string_view::npos && text.compare(paren, 21, "(anonymous namespace)") == 0) {
        paren = text.find('(', paren + 21);
    }
    return text.substr(start, paren == std::string_view::npos ? std::string_view::npos : paren - start);
}
}  // namespace

std::string test_name_from(const char* pretty_function, const char* identifier) {
    std::string_view text(pretty_function);
    // A tag type's name, when the spelling has one, is preferred over the function's name.
    std::string_view qualified = tag_type_name(text).value_or(function_name(text));
    std::string name;
    std::size_t pos = 0;
    while (true) {
        std::size_t sep = qualified.find("::", pos);
        if (sep == std::string_view::npos) break;  // the last component is the generated tag or function
        std::string_view component = qualified.substr(pos, sep - pos);
        // Every component but the last is kept except empty ones and anonymous namespaces, so
        // "a::{anonymous}::Tag" with identifier "t" gives "a::t".
        if (!component.empty() && !is_anonymous(component)) {
            name.append(component);
            name.append("::");
        }
        pos = sep + 2;
    }
    name.append(identifier);
    return name;
}

void keep_attributes(AttributeList& list, std::initializer_list<Attribute> attributes) { list = attributes; }

// Each record writes its own address into the current tail link and makes its m_next the new tail,
// so the list is in construction order; the list keeps only pointers, so records must outlive
// every walk of it.
Registrar::Registrar(Describe describe, std::uint32_t identifier_hash) noexcept
    : m_describe(describe), m_identifier_hash(identifier_hash) {
    *g_record_tail = this;
    g_record_tail = &m_next;
}

const Registrar* Registrar::first() noexcept { return g_first_record; }

std::string registration_name(const Registration& registration) {
    return test_name_from(registration.spelled_name, registration.identifier);
}

TestDescAndFn registry_entry(const Registrar& record, std::string_view name) {
    AttributeList attributes;
    Registration registration = record.describe(&attributes);
    // A registration with no test function is taken as a benchmark.
    TestFn body = registration.test ? TestFn::static_test(registration.test) : TestFn::static_bench(registration.bench);
    return make_registry_entry(name, registration.where, std::move(body), attributes);
}

std::optional<TestDescAndFn> find_registered_test(std::string_view name, std::size_t same_name_index) {
    // The identifier is the name's last component, or its last two for a fixture's test
    // ("Fixture::test"); only records with one of those hashes are looked at closer.
    std::size_t last = name.rfind("::");
    std::string_view identifier = last == std::string_view::npos ? name : name.substr(last + 2);
    // before finds the second-last separator; with a single component, or a name that starts with
    // "::", the fixture identifier is the whole name. E.g. "ns::Fix::t" gives identifier "t" and
    // fixture identifier "Fix::t".
    std::size_t before = last == std::string_view::npos || last == 0 ? std::string_view::npos : name.rfind("::", last - 1);
    std::string_view fixture_identifier = before == std::string_view::npos ? name : name.substr(before + 2);
    std::uint32_t hash = identifier_hash(std::string(identifier).c_str());
    std::uint32_t fixture_hash = identifier_hash(std::string(fixture_identifier).c_str());
    std::size_t seen = 0;
    for (const Registrar* record = Registrar::first(); record; record = record->next()) {
        // The hashes only filter cheaply; the full name is compared next.
        if (record->identifier_hash() != hash && record->identifier_hash() != fixture_hash) continue;
        // seen counts only records whose name matches, so the index is the rank among static
        // records of that name, with the first match at 0 thanks to the post-increment.
        if (registration_name(record->describe()) != name || seen++ != same_name_index) continue;
        // The name is copied into the arena because the descriptor keeps it as program-long text
        // and the caller's view may not last that long.
        TestDescAndFn found = registry_entry(*record, name_arena().keep(name));
        found.descriptor.same_name_index = same_name_index;
        return found;
    }
    return std::nullopt;
}

TestDescAndFn make_registry_entry(std::string_view name, SourceLocation where, TestFn body,
                                  const std::vector<Attribute>& attributes) {
    TestDesc desc;
    desc.name = TestName::static_name(name);
    desc.source_path = where.file;
    // Only one location is known, so start and end are the same point.
    desc.start_line = desc.end_line = where.line;
    desc.start_col = desc.end_col = where.column;
    // Attributes apply in order, so a later attribute of the same kind replaces the value an
    // earlier one set.
    for (const Attribute& attribute : attributes) {
        switch (attribute.what) {
            case Attribute::Kind::Ignore:
                desc.ignore = true;
                desc.ignore_message = attribute.text;
                break;
            case Attribute::Kind::ShouldPanic:
                desc.should_panic = attribute.text ? ShouldPanic::with_message(*attribute.text) : ShouldPanic::any();
                break;
            case Attribute::Kind::SetKind: desc.test_kind = attribute.test_kind; break;
            case Attribute::Kind::Retries: desc.retries = attribute.count; break;
            case Attribute::Kind::Timeout: desc.timeout = attribute.limit; break;
        }
    }
    return TestDescAndFn{std::move(desc), std::move(body)};
}

void add_registry_entry(std::string name, SourceLocation where, TestFn body, const std::vector<Attribute>& attributes) {
    // The name is copied into the arena first, since the entry keeps only a view of it.
    registry().push_back(make_registry_entry(name_arena().keep(name), where, std::move(body), attributes));
}

}  // namespace detail
}  // namespace quarv
