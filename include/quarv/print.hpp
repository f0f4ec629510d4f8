// Printing values for failure messages: every assertion and check shows its operands
// through print_value, and so can your own helpers.
//
//   quarv::print_value(std::vector<int>{1, 2, 3});   // "[1, 2, 3]"
//   quarv::print_value(std::string("a\tb"));         // "\"a\\tb\"" (quoted, escaped)
//
// A type without operator<< is printed by a function `quarv_show` found by
// argument-dependent lookup (declare it in the type's namespace):
//
//   namespace geo { struct Point { int x, y; };
//   inline std::string quarv_show(const Point& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; } }
//
// The form is chosen at compile time, first match wins:
//  1. quarv_show(value), when one is found;
//  2. fixed forms for the standard types: bool, nullptr, characters ('a', '\n'), strings
//     and string views of char, char8_t, char16_t, char32_t and wchar_t (quoted, with
//     control bytes, quotes and invalid UTF-8 escaped), integers (signed char and
//     unsigned char print as numbers), floating point (the shortest text that reads back
//     to the same value), enums without operator<< (Type(value)), pointers to objects
//     (their address; pointers to functions and members by their type), smart pointers,
//     std::chrono::duration (with its unit), std::filesystem::path (quoted),
//     std::error_code (category:value and message);
//  3. operator<<;
//  4. std::optional, std::variant, ranges and containers ([1, 2, 3], sets as {1, 2}, maps
//     as {k: v}, past 32 elements elided with a count), std::pair and std::tuple ((1, "a"));
//  5. the type's name, as <value of type T>.
#pragma once

#include "quarv/language_check.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

namespace quarv {

template <class T>
std::string print_value(const T& value);

namespace detail {

// The out-of-line pieces of the printer.
std::string print_text(std::string_view text);
std::string print_text16(const char16_t* data, std::size_t size);
std::string print_text32(const char32_t* data, std::size_t size);
std::string print_wide_text(const wchar_t* data, std::size_t size);
std::string print_character(char32_t code);
// A char: ASCII as itself, any other byte as '\x..'.
std::string print_code_unit(unsigned char byte);
std::string print_float(float value);
std::string print_float(double value);
std::string print_float(long double value);
std::string print_pointer(const void* pointer);
std::string print_enum(const std::type_info& type, std::string underlying);
std::string print_duration(std::string count, std::intmax_t num, std::intmax_t den);
std::string print_error_code(const char* category, int value, const std::string& message);
std::string print_unprintable(const std::type_info& type);
// The demangled name of a type.
std::string type_name(const std::type_info& type);
// "[a, b]" / "{a, b}" from printed elements; `more` elements were left out.
std::string join_printed(const std::string* items, std::size_t count, std::size_t more, char open, char close);

inline constexpr std::size_t max_printed_elements = 32;

template <class...>
using void_t = void;

template <class T, class = void>
struct HasShow : std::false_type {};
template <class T>
struct HasShow<T, void_t<decltype(quarv_show(std::declval<const T&>()))>> : std::true_type {};

template <class T, class = void>
struct HasStream : std::false_type {};
template <class T>
struct HasStream<T, void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>> : std::true_type {};

template <class T, class = void>
struct IsRange : std::false_type {};
template <class T>
struct IsRange<T, void_t<decltype(std::begin(std::declval<const T&>()) != std::end(std::declval<const T&>()))>>
    : std::true_type {};

template <class T, class = void>
struct IsTupleLike : std::false_type {};
template <class T>
struct IsTupleLike<T, void_t<decltype(std::tuple_size<T>::value)>> : std::true_type {};

template <class T, class = void>
struct IsMap : std::false_type {};
template <class T>
struct IsMap<T, void_t<typename T::key_type, typename T::mapped_type>> : std::true_type {};

template <class T, class = void>
struct IsSet : std::false_type {};
template <class T>
struct IsSet<T, void_t<typename T::key_type>> : std::true_type {};

template <class T, class = void>
struct IsDuration : std::false_type {};
template <class T>
struct IsDuration<T, void_t<typename T::rep, decltype(T::period::num), decltype(T::period::den),
                            decltype(std::declval<const T&>().count())>> : std::true_type {};

template <class T, class = void>
struct IsPath : std::false_type {};
template <class T>
struct IsPath<T, void_t<typename T::string_type, decltype(std::declval<const T&>().native()),
                        decltype(std::declval<const T&>().root_name()), decltype(std::declval<const T&>().stem())>>
    : std::true_type {};

template <class T, class = void>
struct IsErrorCode : std::false_type {};
template <class T>
struct IsErrorCode<T, void_t<decltype(std::declval<const T&>().category().name()),
                             decltype(std::declval<const T&>().value()), decltype(std::declval<const T&>().message())>>
    : std::true_type {};

template <class T, class = void>
struct IsSmartPointer : std::false_type {};
template <class T>
struct IsSmartPointer<T, void_t<typename T::element_type, decltype(std::declval<const T&>().get())>>
    : std::is_pointer<decltype(std::declval<const T&>().get())> {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVariant : std::false_type {};
template <class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

// Character types: their strings, views, pointers and arrays are text.
template <class C>
struct IsCharacter
    : std::bool_constant<std::is_same_v<C, char> || std::is_same_v<C, wchar_t> || std::is_same_v<C, char16_t> ||
                         std::is_same_v<C, char32_t>
#if defined(__cpp_char8_t)
                         || std::is_same_v<C, char8_t>
#endif
                         > {
};

template <class T>
struct TextOf {
    using Char = void;
};
template <class C, class Traits, class Alloc>
struct TextOf<std::basic_string<C, Traits, Alloc>> {
    using Char = C;
};
template <class C, class Traits>
struct TextOf<std::basic_string_view<C, Traits>> {
    using Char = C;
};
template <class C>
struct TextOf<C*> {
    using Char = std::conditional_t<IsCharacter<std::remove_const_t<C>>::value, std::remove_const_t<C>, void>;
};
template <class C, std::size_t N>
struct TextOf<C[N]> {
    using Char = std::conditional_t<IsCharacter<std::remove_const_t<C>>::value, std::remove_const_t<C>, void>;
};

template <class C>
std::string print_chars(const C* data, std::size_t size) {
    if constexpr (std::is_same_v<C, char>) {
        return print_text(std::string_view(data, size));
#if defined(__cpp_char8_t)
    } else if constexpr (std::is_same_v<C, char8_t>) {
        return print_text(std::string_view(reinterpret_cast<const char*>(data), size));
#endif
    } else if constexpr (std::is_same_v<C, char16_t>) {
        return print_text16(data, size);
    } else if constexpr (std::is_same_v<C, char32_t>) {
        return print_text32(data, size);
    } else {
        return print_wide_text(data, size);
    }
}

template <class T>
std::string print_as_text(const T& value) {
    using C = typename TextOf<T>::Char;
    if constexpr (std::is_pointer_v<T>) {
        if (value == nullptr) return "nullptr";
        return print_chars<C>(value, std::char_traits<C>::length(value));
    } else if constexpr (std::is_array_v<T>) {
        // A character array holds text up to its first NUL (a string literal's end).
        std::size_t size = 0;
        while (size < std::extent_v<T> && value[size] != C()) ++size;
        return print_chars<C>(value, size);
    } else {
        return print_chars<C>(value.data(), value.size());
    }
}

template <class T>
std::string print_range(const T& range) {
    std::string items[max_printed_elements];
    std::size_t count = 0;
    std::size_t more = 0;
    for (const auto& element : range) {
        if (count < max_printed_elements) {
            if constexpr (IsMap<T>::value) {
                items[count++] = print_value(element.first) + ": " + print_value(element.second);
            } else {
                items[count++] = print_value(element);
            }
        } else {
            ++more;
        }
    }
    bool braces = IsSet<T>::value;
    return join_printed(items, count, more, braces ? '{' : '[', braces ? '}' : ']');
}

template <class T, std::size_t... I>
std::string print_tuple(const T& value, std::index_sequence<I...>) {
    using std::get;
    std::string items[sizeof...(I) == 0 ? 1 : sizeof...(I)] = {print_value(get<I>(value))...};
    return join_printed(items, sizeof...(I), 0, '(', ')');
}

template <class T>
std::string print_integer(T value) {
    if constexpr (std::is_signed_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else {
        return std::to_string(static_cast<unsigned long long>(value));
    }
}

}  // namespace detail

// The text failure messages show for `value`; see the top of this header for the forms.
template <class T>
std::string print_value(const T& value) {
    using namespace detail;
    if constexpr (HasShow<T>::value) {
        return std::string(quarv_show(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return "nullptr";
    } else if constexpr (IsCharacter<T>::value) {
        if constexpr (sizeof(T) == 1) {
            return print_code_unit(static_cast<unsigned char>(value));
        } else {
            return print_character(static_cast<char32_t>(static_cast<std::make_unsigned_t<T>>(value)));
        }
    } else if constexpr (!std::is_void_v<typename TextOf<T>::Char>) {
        return print_as_text(value);
    } else if constexpr (std::is_integral_v<T>) {
        return print_integer(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return print_float(value);
    } else if constexpr (std::is_enum_v<T> && !(HasStream<T>::value && !std::is_convertible_v<T, int>)) {
        return print_enum(typeid(T), print_integer(static_cast<std::underlying_type_t<T>>(value)));
    } else if constexpr (std::is_pointer_v<T> && std::is_object_v<std::remove_pointer_t<T>>) {
        if (value == nullptr) return "nullptr";
        return print_pointer(const_cast<const void*>(static_cast<const volatile void*>(value)));
    } else if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T>) {
        // Pointers to functions and members have no address form (operator<< would show a bool).
        if (value == nullptr) return "nullptr";
        return print_unprintable(typeid(T));
    } else if constexpr (IsSmartPointer<T>::value) {
        return value.get() == nullptr ? std::string("nullptr") : print_pointer(static_cast<const void*>(value.get()));
    } else if constexpr (IsDuration<T>::value) {
        return print_duration(print_value(value.count()), static_cast<std::intmax_t>(T::period::num),
                              static_cast<std::intmax_t>(T::period::den));
    } else if constexpr (IsPath<T>::value) {
        return print_value(value.native());
    } else if constexpr (IsErrorCode<T>::value) {
        return print_error_code(value.category().name(), value.value(), value.message());
    } else if constexpr (HasStream<T>::value) {
        std::ostringstream out;
        out << value;
        return out.str();
    } else if constexpr (IsOptional<T>::value) {
        return value.has_value() ? "optional(" + print_value(*value) + ")" : std::string("nullopt");
    } else if constexpr (IsVariant<T>::value) {
        if (value.valueless_by_exception()) return "valueless variant";
        return std::visit([](const auto& held) { return print_value(held); }, value);
    } else if constexpr (IsRange<T>::value) {
        using Element = std::decay_t<decltype(*std::begin(value))>;
        if constexpr (std::is_same_v<Element, T>) {
            return print_unprintable(typeid(T));
        } else {
            return print_range(value);
        }
    } else if constexpr (IsTupleLike<T>::value) {
        return print_tuple(value, std::make_index_sequence<std::tuple_size<T>::value>());
    } else {
        return print_unprintable(typeid(T));
    }
}

}  // namespace quarv
