// The out-of-line half of the value printer: quoting and escaping text, characters,
// floating point in its shortest exact form, and type names.
#include "quarv/print.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <system_error>

#include "platform/utf8.hpp"

namespace quarv::detail {

namespace {

void append_hex(std::string& out, const char* format, unsigned value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

// Escapes one code point for a quoted text or character; `quote` is the quote in use.
void append_code_point(std::string& out, char32_t code, char quote) {
    // Backslash, tab, CR, LF and NUL get short escapes first, so none of them reaches the hex
    // branch below.
    switch (code) {
        case '\\': out += "\\\\"; return;
        case '\t': out += "\\t"; return;
        case '\r': out += "\\r"; return;
        case '\n': out += "\\n"; return;
        case '\0': out += "\\0"; return;
        default: break;
    }
    // Only the quote in use is escaped: a double quote in a character literal and a single quote
    // in a text print bare.
    if (code == static_cast<char32_t>(quote)) {
        out += '\\';
        out += quote;
        return;
    }
    bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
    bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (control || surrogate || code > 0x10FFFF) {
        append_hex(out, "\\u{%x}", static_cast<unsigned>(code));
        return;
    }
    out += encode_utf8(code);
}

template <class C>
std::string quote_code_points(const char* prefix, const C* data, std::size_t size) {
    std::string out = prefix;
    out += '"';
    for (std::size_t i = 0; i < size; ++i) {
        char32_t code = static_cast<char32_t>(data[i]);
        // Only 16-bit units are joined; with a 4-byte wchar_t each unit is taken as a code point.
        if constexpr (sizeof(C) == 2) {
            // A surrogate pair joins into one code point; a lone surrogate is escaped.
            bool high = code >= 0xD800 && code <= 0xDBFF;
            // E.g. 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both
            // units are consumed.
            if (high && i + 1 < size && data[i + 1] >= 0xDC00 && data[i + 1] <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(data[i + 1]) - 0xDC00);
                ++i;
            }
        }
        append_code_point(out, code, '"');
    }
    out += '"';
    return out;
}

template <class F>
std::string shortest(F value) {
    char buffer[128];
    // std::to_chars without a format writes the shortest text that reads back to the same value;
    // any error prints "?".
    std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (written.ec != std::errc()) return "?";
    return std::string(buffer, written.ptr);
}

}  // namespace

std::string print_text(std::string_view text) {
    std::string out = "\"";
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t code = 0;
        // decode_utf8 gives the byte length of the sequence at pos, or 0 when the bytes there are
        // not UTF-8.
        std::size_t length = decode_utf8(text.substr(pos), code);
        if (length == 0) {
            // Not UTF-8: the byte itself, as a hex escape.
            append_hex(out, "\\x%02X", static_cast<unsigned char>(text[pos]));
            ++pos;
            continue;
        }
        append_code_point(out, code, '"');
        pos += length;
    }
    out += '"';
    return out;
}

// Each prefix is the C++ literal prefix of its character type.
std::string print_text16(const char16_t* data, std::size_t size) { return quote_code_points("u", data, size); }
std::string print_text32(const char32_t* data, std::size_t size) { return quote_code_points("U", data, size); }
std::string print_wide_text(const wchar_t* data, std::size_t size) { return quote_code_points("L", data, size); }

std::string print_character(char32_t code) {
    std::string out = "'";
    append_code_point(out, code, '\'');
    out += '\'';
    return out;
}

std::string print_code_unit(unsigned char byte) {
    // A byte below 0x80 is an ASCII character on its own; a higher byte is shown as a '\xNN'
    // escape.
    if (byte < 0x80) return print_character(byte);
    std::string out = "'";
    append_hex(out, "\\x%02X", byte);
    out += '\'';
    return out;
}

std::string print_float(float value) { return shortest(value); }
std::string print_float(double value) { return shortest(value); }
std::string print_float(long double value) { return shortest(value); }

std::string print_pointer(const void* pointer) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return buffer;
}

std::string print_enum(const std::type_info& type, std::string underlying) {
    return type_name(type) + "(" + underlying + ")";
}

std::string print_duration(std::string count, std::intmax_t num, std::intmax_t den) {
    struct Unit {
        std::intmax_t num, den;
        const char* suffix;
    };
    // The standard ratios get a unit suffix, e.g. a count of 5 with ratio 1/1000 prints as 5ms.
    static constexpr Unit units[] = {{1, 1000000000, "ns"}, {1, 1000000, "us"}, {1, 1000, "ms"}, {1, 1, "s"},
                                     {60, 1, "min"},        {3600, 1, "h"},     {86400, 1, "d"}};
    for (const Unit& unit : units) {
        if (unit.num == num && unit.den == den) return count + unit.suffix;
    }
    // Any other ratio becomes a bracketed period in seconds, e.g. 1/30 gives 3[1/30]s and 2/1
    // gives 3[2]s.
    std::string suffix = "[" + std::to_string(num);
    if (den != 1) suffix += "/" + std::to_string(den);
    return count + suffix + "]s";
}

std::string print_error_code(const char* category, int value, const std::string& message) {
    return std::string(category) + ":" + std::to_string(value) + " (" + message + ")";
}

std::string type_name(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed name, hence std::free; on a nonzero status the mangled
    // name is kept.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type.name();
    std::free(name);
    return text;
}

std::string print_unprintable(const std::type_info& type) { return "<value of type " + type_name(type) + ">"; }

// E.g. items a, b, c with more = 2 and brackets give [a, b, c, ... (2 more)].
std::string join_printed(const std::string* items, std::size_t count, std::size_t more, char open, char close) {
    std::string out(1, open);
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) out += ", ";
        out += items[i];
    }
    if (more != 0) out += ", ... (" + std::to_string(more) + " more)";
    out += close;
    return out;
}

}  // namespace quarv::detail
