// Source positions for failure reports and test descriptors.
//
//   void check(bool ok, quarv::SourceLocation where = quarv::SourceLocation::current());
//   check(x > 0);  // a failure names the caller's file, line and column
#pragma once

#include "quarv/language_check.hpp"

#include <cstdint>
#if !defined(__clang__) && __cplusplus >= 202002L
#include <source_location>
#endif

namespace quarv {

// A file, line and column captured at a call site. g++ 12 reports columns through
// std::source_location; clang 14 (with libstdc++ 12) lacks it, so the builtins are used
// there. Both fill the column of the expression that asks for the location. g++ offers
// neither in C++17, where the column is 0.
struct SourceLocation {
    const char* file = "";
    std::uint32_t line = 0;
    std::uint32_t column = 0;

#if defined(__clang__)
    static constexpr SourceLocation current(const char* at_file = __builtin_FILE(),
                                            std::uint32_t at_line = __builtin_LINE(),
                                            std::uint32_t at_column = __builtin_COLUMN()) noexcept {
        return SourceLocation{at_file, at_line, at_column};
    }
#elif __cplusplus >= 202002L
    static constexpr SourceLocation current(
        std::source_location where = std::source_location::current()) noexcept {
        return SourceLocation{where.file_name(), where.line(), where.column()};
    }
#else
    static constexpr SourceLocation current(const char* at_file = __builtin_FILE(),
                                            std::uint32_t at_line = static_cast<std::uint32_t>(__builtin_LINE())) noexcept {
        return SourceLocation{at_file, at_line, 0};
    }
#endif
};

}  // namespace quarv
