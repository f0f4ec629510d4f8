// Messages of the exception assertions. The exception being handled is named by its
// dynamic type, and shown with what() (or a quarv::Panic's message) when it has one.
#include "quarv/exceptions.hpp"

#include <cxxabi.h>

#include "quarv/assert.hpp"
#include "quarv/print.hpp"

namespace quarv::detail {

namespace {

// "`type` was thrown" for the exception being handled, followed by a line with its text
// when it has one.
std::string describe_current_exception() {
    std::type_info* type = abi::__cxa_current_exception_type();
    std::string text = "`" + (type ? type_name(*type) : std::string("<unknown>")) + "` was thrown";
    try {
        throw;
    } catch (const Panic& panic) {
        text += "\n  message: " + print_text(panic.message());
    } catch (const std::exception& error) {
        text += "\n  what(): " + print_text(error.what());
    } catch (...) {
    }
    return text;
}

}  // namespace

std::string nothing_thrown_message(const std::type_info* expected) {
    if (expected == nullptr) return "expected an exception, but nothing was thrown";
    return "expected an exception of type `" + type_name(*expected) + "`, but nothing was thrown";
}

std::string wrong_exception_message(const std::type_info& expected) {
    return "expected an exception of type `" + type_name(expected) + "`, but " + describe_current_exception();
}

std::string wrong_text_message(const std::type_info& expected, const char* what, std::string_view substring) {
    return "expected an exception of type `" + type_name(expected) + "` whose what() contains " +
           print_text(substring) + "\n  what(): " + print_text(what);
}

std::string unexpected_exception_message() { return "expected no exception, but " + describe_current_exception(); }

}  // namespace quarv::detail
