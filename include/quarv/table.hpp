// Table-driven tests: one test per element of a range.
//
//   static const std::vector<std::pair<std::string, int>> numbers = {{"1", 1}, {"-2", -2}};
//   QUARV_TEST_CASES(parses, numbers, row) { quarv::assert_eq(parse(row.first), row.second); }
//
// `cases` is any range: a variable, an array, or a call returning a container. It is
// evaluated once, when the registry is first read (after static initialisation, so the
// table may live in another file), and must give the same elements in every start of the
// program. Each element becomes an ordinary test named "<test name>::<label>", where the
// label is, in order of preference: the text given with quarv::named("label", value), of
// any length; the element's printed value when it has one of at most 40 bytes; otherwise
// its index, zero-padded to the width of the largest index. A label must be valid UTF-8
// without control characters or "::" (which would read as one more level of the name);
// one that is not is replaced by the index too. When those
// labels are not already in strictly increasing byte order, every label is prefixed with
// "#<padded index> " ("parses::#0 1", "parses::#1 -2"), so names are unique and sorting
// by name keeps the table order. Attributes apply to every case.
#pragma once

#include "quarv/language_check.hpp"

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
    // named("empty", "") in a table of Named<std::string>.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U, T>>>
    Named(Named<U> other) : label(std::move(other.label)), value(std::move(other.value)) {}  // NOLINT: implicit
    std::optional<std::string> label;
    T value;
};

template <class T>
Named<std::decay_t<T>> named(std::string label, T&& value) {
    return Named<std::decay_t<T>>(std::move(label), std::forward<T>(value));
}

namespace detail {

// The text a table case is labelled with, when the value has an obvious one: strings as
// they are (unquoted, so a label reads as the text itself), characters, booleans,
// numbers, and types that can be written to a stream. The one place that turns a table
// element into its label.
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

// One element's label candidate: the printed value, or the text given with named().
struct CaseLabel {
    std::optional<std::string> text;
    bool explicit_label = false;
};

// The final labels of a table's cases, in table order (see the header comment).
std::vector<std::string> table_case_labels(const std::vector<CaseLabel>& labels);

// A table as its cases reach it: a table that is a variable is referred to; one that a
// function returned is kept alive by `owner`.
struct TableView {
    std::shared_ptr<const void> owner;
    const void* table = nullptr;
};

template <class R>
TableView view_table(R&& table) {
    if constexpr (std::is_lvalue_reference_v<R>) {
        return {nullptr, &table};
    } else {
        auto owned = std::make_shared<const std::remove_reference_t<R>>(std::move(table));
        const void* pointer = owned.get();
        return {std::move(owned), pointer};
    }
}

// The label candidates of every element of the table at `table`.
template <class Table>
std::vector<CaseLabel> table_labels(const void* table) {
    using Traits = CaseTraits<CaseElement<Table>>;
    std::vector<CaseLabel> labels;
    for (const auto& element : *static_cast<const Table*>(table)) {
        labels.push_back(CaseLabel{Traits::label(element), Traits::is_explicit});
    }
    return labels;
}

// Runs the body `Thunk` with element `index` of the table at `table`.
template <class Table, auto Thunk>
Result run_table_case(const void* table, std::size_t index) {
    auto at = std::begin(*static_cast<const Table*>(table));
    std::advance(at, static_cast<std::ptrdiff_t>(index));
    return Thunk(CaseTraits<CaseElement<Table>>::value(*at));
}

// Plain function pointers only, so that each table instantiates little.
struct TableRegistrar {
    TableRegistrar(TableView (*view)(), std::vector<CaseLabel> (*labels)(const void*),
                   Result (*run)(const void*, std::size_t), const char* pretty_function, const char* identifier,
                   SourceLocation where, std::initializer_list<Attribute> attributes);
};

}  // namespace detail
}  // namespace quarv

#define QUARV_TEST_CASES(identifier, cases, param, ...)                                                      \
    using QUARV_DETAIL_CAT(quarv_cases_table_, identifier) =                                                 \
        ::std::remove_cv_t<::std::remove_reference_t<decltype((cases))>>;                                    \
    using QUARV_DETAIL_CAT(quarv_cases_param_, identifier) =                                                 \
        ::quarv::detail::CaseParam<QUARV_DETAIL_CAT(quarv_cases_table_, identifier)>;                        \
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
    static ::quarv::detail::TableView QUARV_DETAIL_CAT(quarv_cases_view_, identifier)() {                    \
        return ::quarv::detail::view_table(cases);                                                           \
    }                                                                                                        \
    namespace {                                                                                              \
    struct QUARV_DETAIL_CAT(quarv_cases_tag_, identifier);                                                   \
    }                                                                                                        \
    static ::quarv::detail::QualifiedFunctionName QUARV_DETAIL_CAT(quarv_cases_where_, identifier)() {       \
        return {::quarv::detail::qualified_tag_name<QUARV_DETAIL_CAT(quarv_cases_tag_, identifier)>()};      \
    }                                                                                                        \
    [[maybe_unused]] static const ::quarv::detail::TableRegistrar QUARV_DETAIL_CAT(quarv_cases_registrar_,   \
                                                                                   identifier){              \
        &QUARV_DETAIL_CAT(quarv_cases_view_, identifier),                                                    \
        &::quarv::detail::table_labels<QUARV_DETAIL_CAT(quarv_cases_table_, identifier)>,                    \
        &::quarv::detail::run_table_case<QUARV_DETAIL_CAT(quarv_cases_table_, identifier),                   \
                                         &QUARV_DETAIL_CAT(quarv_cases_thunk_, identifier) <>>,              \
        QUARV_DETAIL_CAT(quarv_cases_where_, identifier)().text, #identifier,                                \
        ::quarv::SourceLocation::current(), {__VA_ARGS__}};                                                  \
    static auto QUARV_DETAIL_CAT(quarv_cases_body_, identifier)(                                             \
        ::quarv::detail::BodyTag, [[maybe_unused]] const QUARV_DETAIL_CAT(quarv_cases_param_, identifier) & param)
