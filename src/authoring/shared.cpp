/*
 * Reports a shared value that could not be constructed as a panic, naming its type as parsed from
 * a compiler's function-signature text. describe_current_exception gives the shown text of the
 * exception being handled.
 */
#include "quarv/shared.hpp"

#include <string_view>

#include "execution/caught_failure.hpp"
#include "quarv/assert.hpp"

namespace quarv::detail {

namespace {

// The T of "... shared_type_name() [with T = Corpus]" (g++) or "[T = Corpus]" (clang).
std::string type_from_function_name(std::string_view text) {
    std::size_t start = text.find("T = ");
    if (start == std::string_view::npos) return "T";
    start += 4;
    // In "[with T = Corpus; U = int]" the name stops at ';', giving Corpus; without "T = " the
    // result is plain T.
    std::size_t end = text.find_first_of(";]", start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace

std::string describe_current_exception() { return classify_current_exception().shown; }

void fail_shared_construction(const char* type_function, const std::string& reason, SourceLocation where) {
    panic("quarv::shared<" + type_from_function_name(type_function) + ">() could not be constructed: " + reason, where);
}

}  // namespace quarv::detail
