// Joining pieces of text into one string with a single allocation.
//
// Building a string as "literal" + std::string(...) inserts at the front of the
// temporary; g++ 12 inlines that path at -O2/-O3 and warns (-Wrestrict) about an overlap
// that cannot happen, which breaks builds with -Werror. Appending the pieces to a
// reserved string takes no such path and copies each byte once.
//
//   std::string line = concat({"-", digits(magnitude)});
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quarv::detail {

inline std::string concat(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (std::string_view piece : pieces) size += piece.size();
    std::string text;
    text.reserve(size);
    for (std::string_view piece : pieces) text.append(piece);
    return text;
}

}  // namespace quarv::detail
