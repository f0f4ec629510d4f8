// A test name as text that survives any channel (a JSON string, a command line written by
// a build system), for names that are not valid UTF-8. Every byte that is not part of a
// well-formed UTF-8 sequence, and every '%', is written "%XX" (two upper-case hex digits);
// everything else stays as it is. Decoding turns every "%XX" back into its byte.
//
//   percent_escape_name("bad\xff%")  == "bad%FF%25"
//   percent_unescape_name("bad%FF%25") == "bad\xff%"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarv::detail {

std::string percent_escape_name(std::string_view name);

// The bytes the escaped text stands for; nothing when a '%' is not followed by two hex digits.
std::optional<std::string> percent_unescape_name(std::string_view text);

}  // namespace quarv::detail
