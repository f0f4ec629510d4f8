// Ending a test as ignored once it has started, when it finds it cannot run here.
//
//   QUARV_TEST(reads_the_device) {
//       if (!device_present()) quarv::skip("no device attached");   // ends the test here
//
// The test is reported as ignored with the reason ("ignored, no device attached"), in
// every output format and in the isolating mode too, and counts as ignored. A check that
// failed before the skip still fails the test. Call it on the test's own thread.
#pragma once

#include "quarv/language_check.hpp"

#include <string>

namespace quarv {
namespace detail {

// What skip() throws; the runner catches it. It derives from nothing, so a body's
// catch (const std::exception&) does not swallow it.
struct SkipRequest {
    std::string reason;
};

}  // namespace detail

[[noreturn]] void skip(std::string reason);

}  // namespace quarv
