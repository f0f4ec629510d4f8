// How a child tells its parent that its test skipped itself (quarv::skip).
//
// The child writes a skip record as the last bytes of its standard error and exits with
// child_skip_code. The record is "\nquarv-skip {n}:{reason}\n", with n the reason's length
// in bytes, so any reason (line feeds included) travels intact and a record can be told
// from text that merely looks like one. The parent takes a test as skipped only when the
// exit code and a complete record at the very end of standard error agree, and removes
// the record from the captured output. When standard error is not captured (no capture
// in the parent) the record shows on the terminal and the exit code alone decides; the
// reason is then unknown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarv::detail {

// The exit code of a child whose test skipped itself.
inline constexpr int child_skip_code = 51;

std::string skip_record(std::string_view reason);

// Removes a complete skip record from the end of `stderr_bytes` and returns its reason;
// nothing (and `stderr_bytes` unchanged) when the bytes do not end with one.
std::optional<std::string> take_skip_record(std::string& stderr_bytes);

}  // namespace quarv::detail
