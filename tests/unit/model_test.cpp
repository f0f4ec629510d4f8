// The test model: names, padding, mode words, registration names.
#include <quarv/quarv.hpp>

#include <algorithm>

#include "model/registry_lookup.hpp"
#include "quarv/registry.hpp"

namespace model {

QUARV_TEST(padded_name_fills_by_bytes) {
    quarv::TestDesc desc = quarv::TestDesc::named("ab");
    quarv::assert_eq(desc.padded_name(10, quarv::NamePadding::PadRight), std::string("ab        "));
    quarv::assert_eq(desc.padded_name(10, quarv::NamePadding::NoPadding), std::string("ab"));
    quarv::assert_eq(desc.padded_name(1, quarv::NamePadding::PadRight), std::string("ab"));
    quarv::TestDesc wide = quarv::TestDesc::named("\xc3\xa9t\xc3\xa9");  // 5 bytes, 3 characters
    quarv::assert_eq(wide.padded_name(6, quarv::NamePadding::PadRight), std::string("\xc3\xa9t\xc3\xa9 "));
}

QUARV_TEST(with_padding_keeps_static_text_borrowed) {
    quarv::TestName name = quarv::TestName::static_name("static::text");
    quarv::TestName aligned = name.with_padding(quarv::NamePadding::PadRight).with_padding(quarv::NamePadding::NoPadding);
    quarv::assert_true(aligned.borrows_static_text());
    quarv::assert_true(aligned.as_slice().data() == name.as_slice().data());
    quarv::assert_true(aligned.padding() == quarv::NamePadding::NoPadding);
    quarv::assert_true(aligned.kind() == quarv::TestName::Kind::AlignedName);
    quarv::assert_true(!quarv::TestName::dynamic_name("x").with_padding(quarv::NamePadding::PadRight).borrows_static_text());
}

QUARV_TEST(test_mode_words_in_priority_order) {
    quarv::TestDesc desc = quarv::TestDesc::named("t");
    quarv::assert_true(!desc.test_mode().has_value());
    desc.compile_only = true;
    quarv::assert_eq(*desc.test_mode(), std::string_view("compile"));
    desc.compile_fail = true;
    quarv::assert_eq(*desc.test_mode(), std::string_view("compile fail"));
    desc.should_panic = quarv::ShouldPanic::any();
    quarv::assert_eq(*desc.test_mode(), std::string_view("should panic"));
    desc.ignore = true;
    quarv::assert_true(!desc.test_mode().has_value());
}

QUARV_TEST(names_come_from_named_namespaces) {
    struct Case {
        const char* pretty;
        const char* expected;
    };
    const Case cases[] = {
        {"quarv::detail::QualifiedFunctionName parser::quarv_test_where_x()", "parser::x"},
        {"quarv::detail::QualifiedFunctionName quarv_test_where_x()", "x"},
        {"quarv::detail::QualifiedFunctionName a::{anonymous}::b::quarv_test_where_x()", "a::b::x"},
        {"quarv::detail::QualifiedFunctionName a::(anonymous namespace)::b::quarv_test_where_x()", "a::b::x"},
        {"quarv::detail::QualifiedFunctionName (anonymous namespace)::quarv_test_where_x()", "x"},
        // The tag types of the registration macros, as g++ and clang spell them.
        {"const char* quarv::detail::qualified_tag_name() [with T = ids::v2::{anonymous}::quarv_test_tag_x]",
         "ids::v2::x"},
        {"const char *quarv::detail::qualified_tag_name() [T = ids::v2::(anonymous namespace)::quarv_test_tag_x]",
         "ids::v2::x"},
        {"const char* quarv::detail::qualified_tag_name() [with T = {anonymous}::quarv_test_tag_x]", "x"},
        {"const char *quarv::detail::qualified_tag_name() [T = (anonymous namespace)::quarv_test_tag_x]", "x"},
    };
    for (const Case& c : cases) quarv::assert_eq(quarv::detail::test_name_from(c.pretty, "x"), std::string(c.expected));
}

}  // namespace model

namespace {
namespace model_anon {
QUARV_TEST(registered_name_skips_anonymous_namespace) {
    bool found = false;
    for (const quarv::TestDescAndFn& t : quarv::sorted_registry()) {
        if (t.descriptor.name.as_slice() == "model_anon::registered_name_skips_anonymous_namespace") found = true;
    }
    quarv::assert_true(found);
}

// A child looks its test up among the static records alone; what it finds must be the
// entry the runner builds for that test, and a name it cannot place is left to the full
// registry.
QUARV_TEST(static_record_lookup_matches_the_registry, quarv::ignore("looked up, never run")) {}
QUARV_TEST(static_record_lookup_finds_what_the_registry_holds) {
    const char* name = "model_anon::static_record_lookup_matches_the_registry";
    std::optional<quarv::TestDescAndFn> found = quarv::detail::find_registered_test(name, 0);
    quarv::assert_true(found.has_value());
    for (const quarv::TestDescAndFn& t : quarv::sorted_registry()) {
        if (t.descriptor.name.as_slice() != name) continue;
        quarv::assert_eq(found->descriptor.source_path, t.descriptor.source_path);
        quarv::assert_eq(found->descriptor.start_line, t.descriptor.start_line);
        quarv::assert_eq(found->descriptor.start_col, t.descriptor.start_col);
        quarv::assert_true(found->descriptor.ignore && found->descriptor.ignore_message == t.descriptor.ignore_message);
        quarv::assert_true(found->body.kind() == t.body.kind());
    }
    quarv::assert_eq(std::string(found->descriptor.name.as_slice()), std::string(name));
    // The same identifier under another namespace, a second same-named test, a table
    // case and a name that only ends like a test's are not static records of this name.
    const char* absent[] = {"other::static_record_lookup_matches_the_registry", "xstatic_record_lookup_matches_the_registry",
                            "matches_the_registry", "model_anon:static_record_lookup_matches_the_registry"};
    for (const char* other : absent) quarv::assert_true(!quarv::detail::find_registered_test(other, 0).has_value(), other);
    quarv::assert_true(!quarv::detail::find_registered_test(name, 1).has_value());
    // A fixture's test is found under its fixture-qualified name.
    auto fixture_test = quarv::detail::find_registered_test("model_ids::v2::Empty::fixture_with_its_inline_namespace", 0);
    quarv::assert_true(fixture_test.has_value());
}
}  // namespace model_anon
}  // namespace

// An inline namespace is part of a test's name, whichever compiler built it.
namespace model_ids {
inline namespace v2 {
QUARV_TEST(named_with_its_inline_namespace) {}
QUARV_TEST_TYPES(typed_with_its_inline_namespace, T, int) { quarv::assert_eq(T{}, 0); }
struct Empty {};
QUARV_TEST_F(Empty, fixture_with_its_inline_namespace) {}
}  // namespace v2

// Every registration macro names tests the same way, inline namespaces included.
QUARV_TEST(inline_namespaces_are_part_of_the_name) {
    std::vector<std::string> names;
    for (const quarv::TestDescAndFn& test : quarv::sorted_registry()) {
        std::string_view name = test.descriptor.name.as_slice();
        if (name.find("_with_its_inline_namespace") != std::string_view::npos) names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    quarv::assert_eq(names.size(), std::size_t{3});
    quarv::assert_eq(names[0], std::string("model_ids::v2::Empty::fixture_with_its_inline_namespace"));
    quarv::assert_eq(names[1], std::string("model_ids::v2::named_with_its_inline_namespace"));
    quarv::assert_true(names[2].rfind("model_ids::v2::typed_with_its_inline_namespace", 0) == 0, names[2]);
}
}  // namespace model_ids
