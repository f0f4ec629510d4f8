// Why a test failed, in the words a CI report shows: a short message and the full text.
//
//   FailureText why = describe_failure(result, completed.failure_text, completed.captured_output);
//   write("<failure message=\"" + escape(why.message) + "\">" + escape(why.full) + "</failure>");
#pragma once

#include <string>
#include <string_view>

#include "model/test_result.hpp"

namespace quarv::detail {

struct FailureText {
    std::string message;  // the failure in short: the panic or assertion text, the returned failure's text, ...
    std::string full;     // the whole report: with the panic's position and every line of the message
    std::string type;     // "assert" or "timeout"
    bool operator==(const FailureText&) const = default;
};

// Describes a failed outcome. `failure_text` is what the body threw or returned (empty
// when unknown: a child process, or capture off); `captured_output` is searched for the
// last failure report ("thread '...' panicked at ...:") when the text is unknown and to
// give the full text its position.
FailureText describe_failure(const TestResult& outcome, std::string_view failure_text, std::string_view captured_output);

}  // namespace quarv::detail
