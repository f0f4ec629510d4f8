/*
 * Converts test names to and from a percent form in which only '%' and bytes outside well-formed
 * UTF-8 are escaped, so valid text stays readable. Escaping writes upper-case hex digits, while
 * unescaping accepts either case.
 */
#include "model/name_escape.hpp"

#include "platform/utf8.hpp"

namespace quarv::detail {

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string percent_escape_name(std::string_view name) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        char32_t code_point = 0;
        std::size_t length = decode_utf8(name, code_point);
        // A zero length marks a byte that starts no well-formed sequence; only that one byte is
        // escaped, and decoding resumes at the byte after it.
        if (length == 0 || name.front() == '%') {
            auto byte = static_cast<unsigned char>(name.front());
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
            length = 1;
        } else {
            out.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
    return out;
}

std::optional<std::string> percent_unescape_name(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Fewer than two characters after the '%' means a cut-off escape, such as a trailing "%F".
        if (text.size() - i < 3) return std::nullopt;
        int high = hex_value(text[i + 1]);
        int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%FF" gives 15 * 16 + 15 = 255; i then skips the two digits.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

}  // namespace quarv::detail
