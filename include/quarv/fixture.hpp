// Fixtures: a test body that runs as a member of a fresh object of a class derived from
// the fixture, so its members are used directly.
//
//   struct Database { Database() { open(); } ~Database() noexcept(false) { close(); } Handle db; };
//   QUARV_TEST_F(Database, inserts) { db.insert(1); quarv::assert_eq(db.count(), 1); }
//
// Construction is the set-up and destruction the tear-down; a failure in either fails
// the test with its report. A destructor can only fail the test by throwing when it is
// declared noexcept(false) (otherwise a throw ends the process); when the body has
// already failed, a failing tear-down is not reported on top. A test with sections gets
// a fresh fixture for each section. The test is named "<namespaces>::<Fixture>::<identifier>",
// the fixture as spelled in the macro. Attributes follow the identifier.
#pragma once

#include "quarv/language_check.hpp"

#include <type_traits>

#include "quarv/registry.hpp"

namespace quarv {
namespace detail {

// Sets up a fresh `Derived`, runs its body, and tears it down.
// Sets up a fresh `Derived`, runs its body, and tears it down. The object is deleted
// by hand because the standard owners (optional, unique_ptr) destroy in noexcept
// functions, where a tear-down that throws would end the process.
template <class Derived, class Tag>
Result run_fixture() {
    Derived* object = new Derived();
    Result result;
    try {
        using Return = decltype(object->quarv_fixture_body(dependent_tag<Tag>()));
        if constexpr (std::is_void_v<Return>) {
            object->quarv_fixture_body(dependent_tag<Tag>());
        } else {
            result = object->quarv_fixture_body(dependent_tag<Tag>());
        }
    } catch (...) {
        try {
            delete object;
        } catch (...) {
        }
        throw;
    }
    delete object;
    return result;
}

}  // namespace detail
}  // namespace quarv

#define QUARV_DETAIL_FIXTURE_CLASS(identifier) QUARV_DETAIL_CAT(QUARV_DETAIL_CAT(quarv_fixture_, identifier), __LINE__)

// The attributes are optional; the empty argument appended keeps a call without them
// valid C++17 (see QUARV_TEST).
#define QUARV_TEST_F(...) QUARV_DETAIL_TEST_F(__VA_ARGS__, )
#define QUARV_DETAIL_TEST_F(Fixture, identifier, ...)                                                        \
    namespace {                                                                                              \
    struct QUARV_DETAIL_FIXTURE_CLASS(identifier) : Fixture {                                                \
        auto quarv_fixture_body(::quarv::detail::BodyTag);                                                   \
    };                                                                                                       \
    template <class QuarvTag = ::quarv::detail::BodyTag>                                                     \
    ::quarv::Result QUARV_DETAIL_CAT(quarv_fixture_thunk_, identifier)() {                                   \
        return ::quarv::detail::run_fixture<QUARV_DETAIL_FIXTURE_CLASS(identifier), QuarvTag>();             \
    }                                                                                                        \
    }                                                                                                        \
    namespace {                                                                                              \
    struct QUARV_DETAIL_CAT(quarv_fixture_tag_, identifier);                                                 \
    }                                                                                                        \
    static ::quarv::detail::Registration QUARV_DETAIL_CAT(quarv_fixture_registration_, identifier)(          \
        ::quarv::detail::AttributeList* quarv_list) {                                                        \
        if (quarv_list) ::quarv::detail::keep_attributes(*quarv_list, {__VA_ARGS__});                        \
        return {::quarv::detail::qualified_tag_name<QUARV_DETAIL_CAT(quarv_fixture_tag_, identifier)>(),     \
                #Fixture "::" #identifier, ::quarv::SourceLocation::current(),                               \
                &QUARV_DETAIL_CAT(quarv_fixture_thunk_, identifier) <>, nullptr};                            \
    }                                                                                                        \
    [[maybe_unused]] static const ::quarv::detail::Registrar QUARV_DETAIL_CAT(quarv_fixture_registrar_,      \
                                                                              identifier){                   \
        &QUARV_DETAIL_CAT(quarv_fixture_registration_, identifier),                                          \
        ::std::integral_constant<::std::uint32_t, ::quarv::detail::identifier_hash(#Fixture "::" #identifier)>::value}; \
    auto QUARV_DETAIL_FIXTURE_CLASS(identifier)::quarv_fixture_body(::quarv::detail::BodyTag)
