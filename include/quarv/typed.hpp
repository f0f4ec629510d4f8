// Typed tests: one body compiled once per type.
//
//   QUARV_TEST_TYPES(roundtrips, T, int, std::string) {
//       quarv::assert_eq(decode<T>(encode(T{})), T{}); }
//
// Each type gives an ordinary test named "<test name>::<type as spelled>", the type as
// written in the list ("parser::roundtrips::int", "parser::roundtrips::std::string"), so
// "roundtrips::" selects every type and "--exact parser::roundtrips::int" exactly one. A
// type written twice gets "#2", "#3", ... after its second and later spellings. A typed
// name that equals another test's name (a contrived namespace of the same spelling) is
// reported at start-up like every repeated name. The list of types takes every remaining
// argument, so typed tests take no attributes.
#pragma once

#include "quarv/language_check.hpp"

#include <vector>

#include "quarv/registry.hpp"

namespace quarv {
namespace detail {

template <class T>
struct TypeTag {
    using type = T;
};

// The body's instantiation for each type, in list order.
template <class... Types, class Make>
std::vector<StaticTestFn> typed_bodies(Make make) {
    return {make(TypeTag<Types>{})...};
}

struct TypedRegistrar {
    // `spelled_types` is the list of types as written, separated by top-level commas.
    TypedRegistrar(const char* pretty_function, const char* identifier, const char* spelled_types, SourceLocation where,
                   const std::vector<StaticTestFn>& bodies);
};

// The type names in a comma-separated list, split at commas outside brackets and trimmed.
std::vector<std::string> split_type_list(const char* spelled_types);

}  // namespace detail
}  // namespace quarv

#define QUARV_TEST_TYPES(identifier, T, ...)                                                                 \
    template <class T>                                                                                       \
    static auto QUARV_DETAIL_CAT(quarv_typed_body_, identifier)(::quarv::detail::BodyTag);                   \
    template <class QuarvType>                                                                               \
    static ::quarv::Result QUARV_DETAIL_CAT(quarv_typed_thunk_, identifier)() {                              \
        using QuarvReturn =                                                                                  \
            decltype(QUARV_DETAIL_CAT(quarv_typed_body_, identifier)<QuarvType>(::quarv::detail::BodyTag{})); \
        if constexpr (::std::is_void_v<QuarvReturn>) {                                                       \
            QUARV_DETAIL_CAT(quarv_typed_body_, identifier)<QuarvType>(::quarv::detail::BodyTag{});          \
            return ::quarv::ok();                                                                            \
        } else {                                                                                             \
            return QUARV_DETAIL_CAT(quarv_typed_body_, identifier)<QuarvType>(::quarv::detail::BodyTag{});   \
        }                                                                                                    \
    }                                                                                                        \
    namespace {                                                                                              \
    struct QUARV_DETAIL_CAT(quarv_typed_tag_, identifier);                                                   \
    }                                                                                                        \
    static ::quarv::detail::QualifiedFunctionName QUARV_DETAIL_CAT(quarv_typed_where_, identifier)() {       \
        return {::quarv::detail::qualified_tag_name<QUARV_DETAIL_CAT(quarv_typed_tag_, identifier)>()};      \
    }                                                                                                        \
    [[maybe_unused]] static const ::quarv::detail::TypedRegistrar QUARV_DETAIL_CAT(quarv_typed_registrar_,   \
                                                                                   identifier){              \
        QUARV_DETAIL_CAT(quarv_typed_where_, identifier)().text, #identifier, #__VA_ARGS__,                  \
        ::quarv::SourceLocation::current(),                                                                  \
        ::quarv::detail::typed_bodies<__VA_ARGS__>([](auto quarv_tag) -> ::quarv::StaticTestFn {             \
            return &QUARV_DETAIL_CAT(quarv_typed_thunk_, identifier)<typename decltype(quarv_tag)::type>;    \
        })};                                                                                                 \
    template <class T>                                                                                       \
    static auto QUARV_DETAIL_CAT(quarv_typed_body_, identifier)(::quarv::detail::BodyTag)
