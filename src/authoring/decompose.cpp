/*
 * Builds the failure message of a decomposed expression assertion or check: the expression, then a
 * value line when one was captured.
 */
#include "quarv/decompose.hpp"

namespace quarv::detail {

std::string expression_message(Mode mode, std::string_view expression, const std::string& value) {
    std::string message = mode == Mode::Assert ? "assertion `" : "check `";
    message += expression;
    message += "` failed";
    if (!value.empty()) {
        message += "\n value: ";
        message += value;
    }
    return message;
}

}  // namespace quarv::detail
