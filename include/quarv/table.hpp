// Table-driven tests: one test per element of a range.
//
//   static const std::vector<std::pair<std::string, int>> numbers = {{"1", 1}, {"-2", -2}};
//   QUARV_TEST_CASES(parses, numbers, row) { quarv::assert_eq(parse(row.first), row.second); }
//
// `cases` is any range: a variable, an array, or a call returning a container. It is
// evaluated once, when the registry is first read (after static initialisation, so the
// table may live in another file), and must give the same elements in every start of the
// program. Each element becomes an ordinary test named "<test name>::<label>", where the
// label is, in order of preference: the text given with quarv::named("label", value); the
// element's printed value when it has one of at most 40 bytes without control characters
// or "::"; otherwise its index, zero-padded to the width of the largest index. When those
// labels are not already in strictly increasing byte order, every label is prefixed with
// "#<padded index> " ("parses::#0 1", "parses::#1 -2"), so names are unique and sorting
// by name keeps the table order. Attributes apply to every case.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarv/assert.hpp"
#include "quarv/registry.hpp"

namespace quarv {

// A table element with an explicit label. A table of Named<T> may mix labelled and plain
// values: a plain T converts to a Named<T> without a label.
template <class T>
struct Named {
    Named(T plain) : label(), value(std::move(plain)) {}  // NOLINT: implicit on purpose
    Named(std::string text, T labelled) : label(std::move(text)), value(std::move(labelled)) {}
    std::optional<std::string> label;
    T value;
};

template <class T>
Named<std::decay_t<T>> named(std::string label, T&& value) {
    return Named<std::decay_t<T>>(std::move(label), std::forward<T>(value));
}

namespace detail {

// The text a table case is labelled with, when the value has an obvious one: strings as
// they are, characters, booleans, numbers, and types that can be written to a stream.
template <class T>
std::optional<std::string> case_label_text(const T& value) {
    if constexpr (std::is_pointer_v<T> && std::is_convertible_v<const T&, std::string_view>) {
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return std::string(value ? "true" : "false");
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_arithmetic_v<T> || IsStreamable<T>::value) {
        std::ostringstream out;
        out << value;
        return out.str();
    } else {
        return std::nullopt;
    }
}

template <class E>
struct CaseTraits {
    using Param = E;
    static const E& value(const E& element) { return element; }
    static std::optional<std::string> label(const E& element) { return case_label_text(element); }
    static constexpr bool is_explicit = false;
};

template <class T>
struct CaseTraits<Named<T>> {
    using Param = T;
    static const T& value(const Named<T>& element) { return element.value; }
    static std::optional<std::string> label(const Named<T>& element) {
        return element.label ? element.label : case_label_text(element.value);
    }
    static constexpr bool is_explicit = true;
};

template <class R>
using CaseElement = std::decay_t<decltype(*std::begin(std::declval<std::remove_reference_t<R>&>()))>;

// What the body of a table test sees: the element, or the value inside a Named element.
template <class R>
using CaseParam = typename CaseTraits<CaseElement<R>>::Param;

// One element of a table: its label candidate and its body.
struct TableCase {
    std::optional<std::string> label;
    bool explicit_label = false;
    DynamicTestFn body;
};

// The final labels of a table's cases, in table order (see the header comment).
std::vector<std::string> table_case_labels(const std::vector<TableCase>& cases);

// The table for as long as its cases may run: a table that is a variable is referred
// to, one that a function returned is kept alive by `owner`.
template <class Table>
struct HeldTable {
    std::shared_ptr<const void> owner;
    const Table* table;
};

template <class R>
HeldTable<std::remove_const_t<std::remove_reference_t<R>>> hold_table(R&& table) {
    using Table = std::remove_const_t<std::remove_reference_t<R>>;
    if constexpr (std::is_lvalue_reference_v<R>) {
        return {nullptr, &table};
    } else {
        auto owned = std::make_shared<const Table>(std::move(table));
        const Table* pointer = owned.get();
        return {std::move(owned), pointer};
    }
}

// Evaluates the table and makes one case per element, each calling `thunk` with its element.
template <class Make, class Param>
std::function<std::vector<TableCase>()> table_source(Make make, Result (*thunk)(const Param&)) {
    return [make, thunk] {
        auto held = hold_table(make());
        using Element = CaseElement<const std::remove_pointer_t<decltype(held.table)>>;
        std::vector<TableCase> cases;
        std::size_t index = 0;
        for (const auto& element : *held.table) {
            cases.push_back(TableCase{CaseTraits<Element>::label(element), CaseTraits<Element>::is_explicit,
                                      [held, index, thunk]() -> Result {
                                          auto at = std::begin(*held.table);
                                          std::advance(at, static_cast<std::ptrdiff_t>(index));
                                          return thunk(CaseTraits<Element>::value(*at));
                                      }});
            ++index;
        }
        return cases;
    };
}

struct TableRegistrar {
    TableRegistrar(std::function<std::vector<TableCase>()> source, const char* pretty_function,
                   const char* identifier, SourceLocation where, std::initializer_list<Attribute> attributes);
};

}  // namespace detail
}  // namespace quarv

#define QUARV_TEST_CASES(identifier, cases, param, ...)                                                      \
    using QUARV_DETAIL_CAT(quarv_cases_param_, identifier) = ::quarv::detail::CaseParam<decltype((cases))>;  \
    static auto QUARV_DETAIL_CAT(quarv_cases_body_, identifier)(                                             \
        ::quarv::detail::BodyTag, const QUARV_DETAIL_CAT(quarv_cases_param_, identifier)&);                  \
    template <class QuarvTag = ::quarv::detail::BodyTag>                                                     \
    static ::quarv::Result QUARV_DETAIL_CAT(quarv_cases_thunk_, identifier)(                                 \
        const QUARV_DETAIL_CAT(quarv_cases_param_, identifier) & quarv_param) {                              \
        using QuarvReturn = decltype(QUARV_DETAIL_CAT(quarv_cases_body_, identifier)(                        \
            ::quarv::detail::dependent_tag<QuarvTag>(), quarv_param));                                       \
        if constexpr (::std::is_void_v<QuarvReturn>) {                                                       \
            QUARV_DETAIL_CAT(quarv_cases_body_, identifier)(::quarv::detail::dependent_tag<QuarvTag>(),      \
                                                            quarv_param);                                    \
            return ::quarv::ok();                                                                            \
        } else {                                                                                             \
            return QUARV_DETAIL_CAT(quarv_cases_body_, identifier)(::quarv::detail::dependent_tag<QuarvTag>(), \
                                                                   quarv_param);                             \
        }                                                                                                    \
    }                                                                                                        \
    static ::quarv::detail::QualifiedFunctionName QUARV_DETAIL_CAT(quarv_cases_where_, identifier)() {       \
        return {__PRETTY_FUNCTION__};                                                                        \
    }                                                                                                        \
    [[maybe_unused]] static const ::quarv::detail::TableRegistrar QUARV_DETAIL_CAT(quarv_cases_registrar_,   \
                                                                                   identifier){              \
        ::quarv::detail::table_source([]() -> decltype(auto) { return (cases); },                            \
                                      &QUARV_DETAIL_CAT(quarv_cases_thunk_, identifier) <>),                 \
        QUARV_DETAIL_CAT(quarv_cases_where_, identifier)().text, #identifier,                                \
        ::quarv::SourceLocation::current(), {__VA_ARGS__}};                                                  \
    static auto QUARV_DETAIL_CAT(quarv_cases_body_, identifier)(                                             \
        ::quarv::detail::BodyTag, [[maybe_unused]] const QUARV_DETAIL_CAT(quarv_cases_param_, identifier) & param)
