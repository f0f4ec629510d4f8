// Sections: blocks of one test body that each start from the same set-up.
//
//   QUARV_TEST(stack) { Stack s; s.push(1);
//       QUARV_SECTION("pop empties it") { s.pop(); quarv::assert_true(s.empty()); } }
//
// The body runs once per leaf section, each time from the top, entering one section per
// run and skipping the others; sections nest. A failure in one section (thrown or
// returned) is reported with the section's path ("in section \"pop empties it\"") in the
// test's output and does not stop the other sections; the test fails when any section
// failed. Sections are not tests of their own: they share the test's name, outcome and
// output. Outside a running test body (on a thread the body started, say) every section
// simply runs.
#pragma once

#include "quarv/language_check.hpp"

#include <string>
#include <string_view>

#include "quarv/source_location.hpp"

namespace quarv {
namespace detail {

// Decides at construction whether its section runs in this pass and, when it did,
// records at destruction whether the section finished or failed.
class SectionGuard {
public:
    SectionGuard(std::string_view name, SourceLocation where);
    ~SectionGuard();
    SectionGuard(const SectionGuard&) = delete;
    SectionGuard& operator=(const SectionGuard&) = delete;
    bool entered() const noexcept { return m_entered; }

private:
    bool m_entered = false;
    bool m_tracked = false;
    int m_exceptions = 0;
};

}  // namespace detail
}  // namespace quarv

#define QUARV_DETAIL_SECTION_CAT2(a, b) a##b
#define QUARV_DETAIL_SECTION_CAT(a, b) QUARV_DETAIL_SECTION_CAT2(a, b)
// The block is the else branch, so an `else` written after it cannot bind to the macro's `if`.
#define QUARV_SECTION(name)                                                                                  \
    if (const ::quarv::detail::SectionGuard QUARV_DETAIL_SECTION_CAT(quarv_section_, __LINE__){              \
            name, ::quarv::SourceLocation::current()};                                                       \
        !QUARV_DETAIL_SECTION_CAT(quarv_section_, __LINE__).entered()) {                                     \
    } else
