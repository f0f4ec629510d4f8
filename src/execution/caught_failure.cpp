/*
 * Classifies the exception currently being handled by rethrowing it and catching it by type:
 * Panic, std::exception, std::string, C string, then anything else. Each type yields a failure
 * payload and the text a report shows. report_current_exception adds a location, writes the
 * report, and returns the payload.
 */
#include "execution/caught_failure.hpp"

#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>
#include <cxxabi.h>

#include "platform/capture.hpp"
#include "platform/panic_report.hpp"
#include "quarv/assert.hpp"

namespace quarv::detail {

namespace {

// Names the exception's type through the Itanium C++ ABI. It demangles when that succeeds (status
// 0) and otherwise uses the raw name. std::free releases the buffer that __cxa_demangle allocated.
std::string thrown_type_name() {
    std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) return "<unknown>";
    int status = 0;
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type->name();
    std::free(name);
    return text;
}

}  // namespace

CaughtException classify_current_exception() {
    CaughtException caught;
    try {
        // This only works while an exception is being handled. The first matching handler wins, so
        // the order of the catch clauses decides the classification.
        throw;
    } catch (const Panic& panic) {
        caught.payload = FailurePayload{true, panic.message(), {}};
        caught.location = source_position(panic.where().file, panic.where().line, panic.where().column);
        caught.shown = panic.message();
    } catch (const std::exception& error) {
        caught.payload = FailurePayload{true, error.what(), {}};
        caught.shown = thrown_type_name() + ": " + error.what();
    } catch (const std::string& text) {
        caught.payload = FailurePayload{true, text, {}};
        caught.shown = text;
    } catch (const char* text) {
        // A null C string becomes empty text.
        caught.payload = FailurePayload{true, text ? text : "", {}};
        caught.shown = caught.payload.text;
    } catch (...) {
        // A payload that is not text is marked false and carries only the thrown type's name.
        caught.payload = FailurePayload{false, {}, thrown_type_name()};
        caught.shown = "a value of type " + caught.payload.type_name + " was thrown";
    }
    return caught;
}

FailurePayload report_current_exception(const TestDesc& desc) {
    CaughtException caught = classify_current_exception();
    // A Panic's own position wins; otherwise the test's declared source position is used.
    std::string location =
        caught.location ? *caught.location : source_position(desc.source_path, desc.start_line, desc.start_col);
    write_runner_report(panic_report(location, caught.shown));
    return std::move(caught.payload);
}

}  // namespace quarv::detail
