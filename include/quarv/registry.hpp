// Defining and registering tests and benchmarks.
//
//   namespace parser {
//   QUARV_TEST(reads_empty_input) { quarv::assert_eq(parse("").size(), 0u); }
//   QUARV_TEST(rejects_garbage, quarv::should_panic("unexpected byte")) { parse("\xff"); }
//   QUARV_TEST(finishes_soon, quarv::timeout(std::chrono::seconds(5))) { wait_for_reply(); }
//   QUARV_BENCH(parses_big_input, b) { b.iter([] { return parse(big_input); }); }
//   }
//
// A test is named after its enclosing named namespaces joined with "::" and its
// identifier ("parser::reads_empty_input"); anonymous namespaces add nothing. Its
// descriptor records the source file (__FILE__ as the compiler spells it) and the line and
// column of the macro invocation as both the start and the end of its span: the compiler
// offers no position for the end of the body.
//
// A body either returns nothing (it fails by throwing) or returns quarv::Result.
// Registration happens during static initialisation and works across translation units.
// Tests in a static library are only registered when the linker keeps their object
// files: link such libraries with $<LINK_LIBRARY:WHOLE_ARCHIVE,lib> or as object libraries.
#pragma once

#include "quarv/language_check.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarv/source_location.hpp"
#include "quarv/test_desc.hpp"

namespace quarv {

// Attributes accepted after the identifier of QUARV_TEST / QUARV_BENCH.
struct Attribute {
    enum class Kind { Ignore, ShouldPanic, SetKind, Timeout, Retries } what;
    std::optional<std::string> text;
    TestKind test_kind = TestKind::Unit;
    std::chrono::nanoseconds limit{0};
    std::uint32_t count = 0;
};

inline Attribute ignore() { return {Attribute::Kind::Ignore, std::nullopt}; }
inline Attribute ignore(std::string reason) { return {Attribute::Kind::Ignore, std::move(reason)}; }
inline Attribute should_panic() { return {Attribute::Kind::ShouldPanic, std::nullopt}; }
inline Attribute should_panic(std::string expected) { return {Attribute::Kind::ShouldPanic, std::move(expected)}; }
inline Attribute kind(TestKind k) { return {Attribute::Kind::SetKind, std::nullopt, k}; }
// A hard time limit for this test (any duration type: std::chrono::seconds(5), 250ms, ...).
// Past it the test is reported failed: in the isolating mode its child is killed; in
// process it is given up on and its thread left running. Overrides QUARV_TEST_TIMEOUT.
template <class Rep, class Period>
Attribute timeout(std::chrono::duration<Rep, Period> limit) {
    return {Attribute::Kind::Timeout, std::nullopt, TestKind::Unit,
            std::chrono::ceil<std::chrono::nanoseconds>(limit)};
}
// A failed run is repeated up to n more times, each as a fresh test; a later pass counts
// as passed and is reported as flaky. Overrides QUARV_TEST_RETRIES for this test
// (retries(0) never repeats it).
inline Attribute retries(std::uint32_t n) { return {Attribute::Kind::Retries, std::nullopt, TestKind::Unit, std::chrono::nanoseconds{0}, n}; }

// Entries added to the registry by hand, and by the registration helpers that build
// their entries at run time (typed tests, table-driven cases, quarv::register_test), in
// the order they were added. Tests of QUARV_TEST, QUARV_BENCH and QUARV_TEST_F are not
// in it: they register compact static records that cost nothing until the run starts.
std::vector<TestDescAndFn>& registry();
// Every registered test and benchmark, sorted by name (byte order, stable), as handed to
// the runner. Same-named tests keep registration order: first the static records, then
// the entries of registry(). Table-driven cases and typed tests join when this first runs.
std::vector<TestDescAndFn> sorted_registry();
namespace detail {

// The qualified name of the function that the registration macros define next to a
// test, as __PRETTY_FUNCTION__ spells it. The return type is this one-word struct, so
// the function's qualified name starts after the first space.
struct QualifiedFunctionName {
    const char* text;
};

// The spelling of T inside __PRETTY_FUNCTION__: "... qualified_tag_name() [with T = a::b::Tag]"
// (g++) or "... [T = a::b::Tag]" (clang). The registration macros pass a tag type declared
// in an anonymous namespace beside the test: for such a type both compilers spell every
// enclosing namespace, inline namespaces included, so a test's name is the same with both.
template <class T>
const char* qualified_tag_name() {
    return __PRETTY_FUNCTION__;
}

// Builds the test's name from the enclosing namespaces found in a spelled name: the type
// in a qualified_tag_name() text, or else the function in a QualifiedFunctionName text.
// Anonymous namespaces are left out; inline namespaces stay.
std::string test_name_from(const char* pretty_function, const char* identifier);

// The one place where entries enter the registry: builds the descriptor from the name,
// the position and the attributes, and appends the entry.
void add_registry_entry(std::string name, SourceLocation where, TestFn body, const std::vector<Attribute>& attributes);

// Runs `expand` once when the registry is first read (sorted_registry), after static
// initialisation and the program's own registrations. Table-driven tests expand this way,
// so their tables may come from anywhere in the program; typed tests do too, so that
// static initialisation builds none of their names.
void defer_registration(std::function<void()> expand);

// The attributes of one registration, built when the runner starts.
using AttributeList = std::vector<Attribute>;

// Stores the attributes written after a test's identifier. Out of line, so that each
// registration compiles to a call.
void keep_attributes(AttributeList& list, std::initializer_list<Attribute> attributes);

// What one QUARV_TEST, QUARV_BENCH or QUARV_TEST_F registers: pointers to literals and
// functions. The runner builds the name from `spelled_name` (a __PRETTY_FUNCTION__ text
// that spells the test's namespaces) and `identifier`. Exactly one of `test` and `bench`
// is set.
struct Registration {
    const char* spelled_name;
    const char* identifier;
    SourceLocation where;
    StaticTestFn test;
    StaticBenchFn bench;
};

// A hash of a test's identifier, computed while compiling, that lets a child process
// skip every record but its own without looking at the records' texts.
constexpr std::uint32_t identifier_hash(const char* text) noexcept {
    std::uint32_t hash = 2166136261u;
    for (; *text != '\0'; ++text) hash = (hash ^ static_cast<unsigned char>(*text)) * 16777619u;
    return hash;
}

// The static record of one registration: a function that returns it (and, when given a
// list, stores the test's attributes there), a link to the next record and the hash of
// the identifier. Registration allocates nothing and builds no string; a record takes
// three words and its code a few instructions, so even a child process that runs one
// test of a large suite starts quickly. One generated function per registration keeps
// the cost of compiling many tests low.
class Registrar {
public:
    using Describe = Registration (*)(AttributeList* attributes);

    Registrar(Describe describe, std::uint32_t identifier_hash) noexcept;
    Registrar(const Registrar&) = delete;
    Registrar& operator=(const Registrar&) = delete;

    // The records in registration order.
    static const Registrar* first() noexcept;
    const Registrar* next() const noexcept { return m_next; }
    std::uint32_t identifier_hash() const noexcept { return m_identifier_hash; }
    Registration describe(AttributeList* attributes = nullptr) const { return m_describe(attributes); }

private:
    Describe m_describe;
    // Set once, by the next record to register; the records themselves are const.
    mutable const Registrar* m_next = nullptr;
    std::uint32_t m_identifier_hash;
};

// The registration thunks call bodies through this tag so that the call is resolved
// only when the thunk is instantiated, after the body (with its deduced return type)
// has been defined.
struct BodyTag {};
template <class T>
constexpr T dependent_tag() { return T{}; }

}  // namespace detail
}  // namespace quarv

#define QUARV_DETAIL_CAT2(a, b) a##b
#define QUARV_DETAIL_CAT(a, b) QUARV_DETAIL_CAT2(a, b)

// The attributes are optional. The public macros append an empty argument so that a
// bare QUARV_TEST(name) still passes one argument to the "..." (C++17 requires one);
// the trailing comma it leaves in the attribute list is allowed in a braced list.
#define QUARV_TEST(...) QUARV_DETAIL_TEST(__VA_ARGS__, )
#define QUARV_BENCH(...) QUARV_DETAIL_BENCH(__VA_ARGS__, )

#define QUARV_DETAIL_TEST(identifier, ...)                                                                   \
    static auto QUARV_DETAIL_CAT(quarv_test_body_, identifier)(::quarv::detail::BodyTag);                    \
    template <class QuarvTag = ::quarv::detail::BodyTag>                                                     \
    static ::quarv::Result QUARV_DETAIL_CAT(quarv_test_thunk_, identifier)() {                               \
        using QuarvReturn = decltype(QUARV_DETAIL_CAT(quarv_test_body_, identifier)(                         \
            ::quarv::detail::dependent_tag<QuarvTag>()));                                                    \
        if constexpr (::std::is_void_v<QuarvReturn>) {                                                       \
            QUARV_DETAIL_CAT(quarv_test_body_, identifier)(::quarv::detail::dependent_tag<QuarvTag>());      \
            return ::quarv::ok();                                                                            \
        } else {                                                                                             \
            return QUARV_DETAIL_CAT(quarv_test_body_, identifier)(::quarv::detail::dependent_tag<QuarvTag>()); \
        }                                                                                                    \
    }                                                                                                        \
    namespace {                                                                                              \
    struct QUARV_DETAIL_CAT(quarv_test_tag_, identifier);                                                    \
    }                                                                                                        \
    static ::quarv::detail::Registration QUARV_DETAIL_CAT(quarv_test_registration_, identifier)(             \
        ::quarv::detail::AttributeList* quarv_list) {                                                        \
        if (quarv_list) ::quarv::detail::keep_attributes(*quarv_list, {__VA_ARGS__});                        \
        return {::quarv::detail::qualified_tag_name<QUARV_DETAIL_CAT(quarv_test_tag_, identifier)>(),        \
                #identifier, ::quarv::SourceLocation::current(),                                             \
                &QUARV_DETAIL_CAT(quarv_test_thunk_, identifier) <>, nullptr};                               \
    }                                                                                                        \
    [[maybe_unused]] static const ::quarv::detail::Registrar QUARV_DETAIL_CAT(quarv_test_registrar_,         \
                                                                              identifier){                   \
        &QUARV_DETAIL_CAT(quarv_test_registration_, identifier),                                             \
        ::std::integral_constant<::std::uint32_t, ::quarv::detail::identifier_hash(#identifier)>::value};    \
    static auto QUARV_DETAIL_CAT(quarv_test_body_, identifier)(::quarv::detail::BodyTag)

#define QUARV_DETAIL_BENCH(identifier, bencher, ...)                                                          \
    static auto QUARV_DETAIL_CAT(quarv_bench_body_, identifier)(::quarv::detail::BodyTag, ::quarv::Bencher&); \
    template <class QuarvTag = ::quarv::detail::BodyTag>                                                     \
    static ::quarv::Result QUARV_DETAIL_CAT(quarv_bench_thunk_, identifier)(::quarv::Bencher & quarv_b) {     \
        using QuarvReturn = decltype(QUARV_DETAIL_CAT(quarv_bench_body_, identifier)(                        \
            ::quarv::detail::dependent_tag<QuarvTag>(), quarv_b));                                           \
        if constexpr (::std::is_void_v<QuarvReturn>) {                                                       \
            QUARV_DETAIL_CAT(quarv_bench_body_, identifier)(::quarv::detail::dependent_tag<QuarvTag>(),      \
                                                            quarv_b);                                        \
            return ::quarv::ok();                                                                            \
        } else {                                                                                             \
            return QUARV_DETAIL_CAT(quarv_bench_body_, identifier)(::quarv::detail::dependent_tag<QuarvTag>(), \
                                                                   quarv_b);                                 \
        }                                                                                                    \
    }                                                                                                        \
    namespace {                                                                                              \
    struct QUARV_DETAIL_CAT(quarv_bench_tag_, identifier);                                                    \
    }                                                                                                        \
    static ::quarv::detail::Registration QUARV_DETAIL_CAT(quarv_bench_registration_, identifier)(            \
        ::quarv::detail::AttributeList* quarv_list) {                                                        \
        if (quarv_list) ::quarv::detail::keep_attributes(*quarv_list, {__VA_ARGS__});                        \
        return {::quarv::detail::qualified_tag_name<QUARV_DETAIL_CAT(quarv_bench_tag_, identifier)>(),       \
                #identifier, ::quarv::SourceLocation::current(), nullptr,                                    \
                &QUARV_DETAIL_CAT(quarv_bench_thunk_, identifier) <>};                                       \
    }                                                                                                        \
    [[maybe_unused]] static const ::quarv::detail::Registrar QUARV_DETAIL_CAT(quarv_bench_registrar_,        \
                                                                              identifier){                   \
        &QUARV_DETAIL_CAT(quarv_bench_registration_, identifier),                                            \
        ::std::integral_constant<::std::uint32_t, ::quarv::detail::identifier_hash(#identifier)>::value};    \
    static auto QUARV_DETAIL_CAT(quarv_bench_body_, identifier)(::quarv::detail::BodyTag,                    \
                                                                ::quarv::Bencher & bencher)
