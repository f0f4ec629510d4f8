/*
 * Expands a parameterized capability string into output bytes with a small stack machine. expand
 * reads the bytes once, and a State value says how the next byte is read. Parameters, variables
 * and literals are pushed onto a stack, operators pop and push it, and conditionals are handled by
 * skipping bytes. Numbers are turned into text by format, which builds decimal, octal or hex text
 * from a Flags value and pads it to the width. Variable writes go to the caller's Variables
 * object, so they outlive the call. Every error comes back as a message string in the Expected,
 * with nothing thrown.
 */
#include "term/parm.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/utf8.hpp"
#include "platform/text_concat.hpp"

namespace quarv::detail::term {
namespace {

using ExpandResult = Expected<std::string, std::string>;

// Phases of a %[flags][width][.precision] spec: flags are accepted only in FlagsPhase, and a
// second '.' is rejected once PrecisionPhase is reached.
enum class FormatState { FlagsPhase, WidthPhase, PrecisionPhase };

// Each state is a way of reading the next byte; the Skip states pass over a conditional branch
// that is not taken, and their Percent variants remember that the previous byte was '%'.
enum class State {
    Plain,
    AfterPercent,
    StoreVar,
    LoadVar,
    ParamDigit,
    CharLiteral,
    CharQuote,
    IntLiteral,
    FormatSpec,
    SkipToElse,
    SkipToElsePercent,
    SkipToEnd,
    SkipToEndPercent,
};

// Wraps a literal message as the error arm, so each failure is one short return.
Unexpected<std::string> fail(const char* message) { return unexpected(std::string(message)); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// 's' counts as a conversion so that it reaches format, which rejects it for FormatOp::Str.
bool is_format_conversion(char c) { return c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 's'; }

FormatOp format_op_from_char(char c) {
    switch (c) {
        case 'd': return FormatOp::Dec;
        case 'o': return FormatOp::Oct;
        case 'x': return FormatOp::HexLower;
        case 'X': return FormatOp::HexUpper;
        default: return FormatOp::Str;
    }
}

// Keeps only the low 32 bits of a 64-bit result, so arithmetic wraps instead of overflowing:
// 0x7FFFFFFF + 1 becomes the pattern 0x80000000.
Param wrap(std::int64_t value) { return static_cast<Param>(static_cast<std::uint32_t>(value)); }

// The operator bytes that pop two values: 'm' is remainder, and 'A' and 'O' are logical and and
// or.
constexpr std::string_view kBinaryOps = "+-*/m&|^=<>AO";

// Applies the binary operator `c` (one of kBinaryOps) to x and y.
Param apply_binary(char c, Param x, Param y) {
    // The minimum value divided by -1 has no representable result; '/' then returns x unchanged,
    // 'm' returns 0, and a zero divisor gives 0 for both instead of trapping.
    const bool division_overflow = x == std::numeric_limits<Param>::min() && y == -1;
    switch (c) {
        // Widened to 64 bits so that the sum, difference or product is exact before wrap truncates
        // it.
        case '+': return wrap(std::int64_t{x} + y);
        case '-': return wrap(std::int64_t{x} - y);
        case '*': return wrap(std::int64_t{x} * y);
        case '/': return y == 0 ? 0 : division_overflow ? x : x / y;
        case 'm': return y == 0 || division_overflow ? 0 : x % y;
        case '&': return x & y;
        case '|': return x | y;
        case '^': return x ^ y;
        // Comparisons and logical operators push 1 or 0.
        case '=': return x == y;
        case '<': return x < y;
        case '>': return x > y;
        // Only positive values count as true here, so a negative operand acts as false.
        case 'A': return x > 0 && y > 0;
        default: return x > 0 || y > 0;  // O
    }
}

// Digits of `magnitude` in `base`, zero-padded on the left to at least `min_digits`.
std::string digits(std::uint64_t magnitude, unsigned base, bool upper, std::size_t min_digits) {
    // The alphabet covers bases up to 16, which is the largest base this file passes.
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // A do-while, so that a magnitude of zero still yields one "0" digit.
    do {
        out.push_back(alphabet[magnitude % base]);
        magnitude /= base;
    } while (magnitude != 0);
    // Digits are collected least significant first, so the zeros are appended before the reverse
    // moves them to the front: 5 with min_digits 3 goes "5", "500", "005".
    if (out.size() < min_digits) out.append(min_digits - out.size(), '0');
    std::reverse(out.begin(), out.end());
    return out;
}

// Appends `value` formatted by `c` (one of d o x X s) to `out`.
bool append_formatted(std::string& out, Param value, char c, const Flags& flags, std::string& error) {
    // Failures from format (an oversized field, or %s) are moved into `error` so that the caller
    // can return them.
    ExpandResult text = format(value, format_op_from_char(c), flags);
    if (!text) {
        error = std::move(text).error();
        return false;
    }
    out += *text;
    return true;
}

}  // namespace

Expected<std::string, std::string> format(Param value, FormatOp op, const Flags& flags) {
    // Checked before any text is built, so no digit or padding string grows past kMaxFormatField.
    if (flags.width > kMaxFormatField) return fail("format width overflow");
    if (flags.precision > kMaxFormatField) return fail("format precision overflow");

    // Octal and hex print the raw 32-bit pattern, so -1 prints as ffffffff under %x.
    const auto pattern = static_cast<std::uint32_t>(value);
    // Negated in 64 bits, so the magnitude of the minimum value does not overflow.
    const std::uint64_t magnitude = value < 0 ? -std::int64_t{value} : std::int64_t{value};
    std::string text;
    switch (op) {
        case FormatOp::Dec:
            if (flags.plus_sign) {
                // The sign counts towards the precision: %:+.3d of 5 is "+05".
                text = concat({value < 0 ? "-" : "+", digits(magnitude, 10, false, flags.precision == 0 ? 0 : flags.precision - 1)});
            } else if (value < 0) {
                // The '-' adds one character to the precision-wide digits, so the sum is checked
                // against the same limit.
                if (flags.precision + 1 > kMaxFormatField) return fail("format precision overflow");
                // Zero-padded to precision + 1 characters including the sign.
                text = concat({"-", digits(magnitude, 10, false, flags.precision)});
            } else if (flags.space_sign) {
                // A space sign is only used for non-negative values and only when '+' is absent,
                // because the '+' branch is tested first.
                text = concat({" ", digits(magnitude, 10, false, flags.precision)});
            } else {
                text = digits(magnitude, 10, false, flags.precision);
            }
            break;
        case FormatOp::Oct:
            if (flags.alt_form) {
                // The alternate form's leading "0" counts towards the precision: %#.3o of 8 is "0"
                // followed by "10", giving "010".
                text = concat({"0", digits(pattern, 8, false, flags.precision == 0 ? 0 : flags.precision - 1)});
            } else {
                text = digits(pattern, 8, false, flags.precision);
            }
            break;
        case FormatOp::HexLower:
        case FormatOp::HexUpper: {
            const bool upper = op == FormatOp::HexUpper;
            text = digits(pattern, 16, upper, flags.precision);
            // The prefix is added after the zero padding and only for nonzero values, so %#.4x of
            // 255 is "0x00ff" and 0 stays "0000".
            if (flags.alt_form && value != 0) text.insert(0, upper ? "0X" : "0x");
            break;
        }
        case FormatOp::Str:
            // The stack holds only numbers, so %s can never succeed.
            return fail("non-number on stack with %s");
    }

    // The width counts the whole text, including sign and prefix; with left_justify the spaces go
    // on the right.
    if (flags.width > text.size()) {
        const std::size_t fill = flags.width - text.size();
        if (flags.left_justify) {
            text.append(fill, ' ');
        } else {
            text.insert(0, fill, ' ');
        }
    }
    return text;
}

// One pass over the capability bytes; the state says how the next byte is read. See the
// header for the decisions on division and field sizes.
Expected<std::string, std::string> expand(std::string_view cap, std::span<const Param> params, Variables& vars) {
    // Nine parameter slots for %p1 to %p9: missing ones are 0 and extras are dropped. The slots
    // are a copy because %i changes the first two.
    std::array<Param, 9> mparams{};
    std::copy_n(params.begin(), std::min(params.size(), mparams.size()), mparams.begin());

    std::string output;
    output.reserve(cap.size());
    std::vector<Param> stack;
    State state = State::Plain;
    Param int_value = 0;
    Flags flags;
    FormatState format_state = FormatState::FlagsPhase;
    // Counts the nested %? seen inside a skipped branch, so that an inner %; or %e does not end
    // the skip.
    std::size_t depth = 0;
    std::string error;

    // Returns false on an empty stack instead of reading past it; every caller turns that into
    // "stack is empty".
    auto pop = [&stack](Param& out) {
        if (stack.empty()) return false;
        out = stack.back();
        stack.pop_back();
        return true;
    };

    // If the bytes end partway through an escape, such as a trailing '%' or an open %{, the loop
    // just stops and the output so far is returned.
    for (const char c : cap) {
        switch (state) {
            case State::Plain:
                if (c == '%') {
                    state = State::AfterPercent;
                } else {
                    output.push_back(c);
                }
                break;

            case State::AfterPercent: {
                // Reset to Plain first; only the branches that start a multi-byte item set another
                // state.
                state = State::Plain;
                Param x = 0;
                Param y = 0;
                if (c == '%') {
                    output.push_back('%');
                } else if (c == 'c') {
                    if (!pop(x)) return fail("stack is empty");
                    // A zero value is written as byte 0x80 rather than NUL; other values give
                    // their low 8 bits.
                    output.push_back(x == 0 ? static_cast<char>(0x80) : static_cast<char>(x & 0xFF));
                } else if (c == 'p') {
                    state = State::ParamDigit;
                } else if (c == 'P') {
                    state = State::StoreVar;
                } else if (c == 'g') {
                    state = State::LoadVar;
                } else if (c == '\'') {
                    state = State::CharLiteral;
                } else if (c == '{') {
                    state = State::IntLiteral;
                    int_value = 0;
                } else if (c == 'l') {
                    // %l always fails, because no string can be on the stack.
                    return fail(stack.empty() ? "stack is empty" : "a non-str was used with %l");
                } else if (c == '!' || c == '~') {
                    if (!pop(x)) return fail("stack is empty");
                    // '!' yields 1 for any x <= 0, so negatives count as false; '~' is the bitwise
                    // complement.
                    stack.push_back(c == '!' ? Param{x <= 0} : ~x);
                } else if (c == 'i') {
                    // %i raises the first two parameters in place, so later %p1 and %p2 reads in
                    // the same string see the new values.
                    mparams[0] = wrap(std::int64_t{mparams[0]} + 1);
                    mparams[1] = wrap(std::int64_t{mparams[1]} + 1);
                } else if (is_format_conversion(c)) {
                    if (!pop(x)) return fail("stack is empty");
                    // A bare conversion uses default flags: %d of -5 is "-5".
                    if (!append_formatted(output, x, c, Flags{}, error)) return unexpected(std::move(error));
                } else if (c == ':' || c == '#' || c == ' ' || c == '.' || is_digit(c)) {
                    state = State::FormatSpec;
                    flags = Flags{};
                    format_state = FormatState::FlagsPhase;
                    if (c == '#') flags.alt_form = true;
                    if (c == ' ') flags.space_sign = true;
                    if (c == '.') format_state = FormatState::PrecisionPhase;
                    if (is_digit(c)) {
                        flags.width = static_cast<std::size_t>(c - '0');
                        format_state = FormatState::WidthPhase;
                    }
                } else if (c == '?' || c == ';') {
                    // Conditional brackets do nothing by themselves.
                } else if (c == 't') {
                    if (!pop(x)) return fail("stack is empty");
                    // A zero condition skips to the matching %e or %;, and a nonzero one carries
                    // on into the then part.
                    if (x == 0) {
                        state = State::SkipToElse;
                        depth = 0;
                    }
                } else if (c == 'e') {
                    // Reaching %e in Plain means the then part ran, so everything up to the
                    // matching %; is skipped.
                    state = State::SkipToEnd;
                    depth = 0;
                } else if (c != '\0' && kBinaryOps.find(c) != std::string_view::npos) {
                    // y is popped first because it is the top of the stack, so %p1%p2%- computes
                    // p1 minus p2.
                    if (!pop(y) || !pop(x)) return fail("stack is empty");
                    stack.push_back(apply_binary(c, x, y));
                } else {
                    // The message shows the offending byte, taken as an unsigned value and encoded
                    // as UTF-8.
                    return unexpected("unrecognized format option " + encode_utf8(static_cast<unsigned char>(c)));
                }
                break;
            }

            case State::ParamDigit:
                // Only '1' to '9' are valid, and they map to indexes 0 to 8 of mparams.
                if (c < '1' || c > '9') return fail("bad param number");
                stack.push_back(mparams[static_cast<std::size_t>(c - '1')]);
                state = State::Plain;
                break;

            case State::StoreVar: {
                Param value = 0;
                if (c >= 'A' && c <= 'Z') {
                    if (!pop(value)) return fail("stack is empty");
                    // Uppercase names pick the static slots and lowercase names the dynamic slots;
                    // both live in the caller's Variables.
                    vars.static_vars[static_cast<std::size_t>(c - 'A')] = value;
                } else if (c >= 'a' && c <= 'z') {
                    if (!pop(value)) return fail("stack is empty");
                    vars.dynamic_vars[static_cast<std::size_t>(c - 'a')] = value;
                } else {
                    return fail("bad variable name in %P");
                }
                state = State::Plain;
                break;
            }

            case State::LoadVar:
                if (c >= 'A' && c <= 'Z') {
                    stack.push_back(vars.static_vars[static_cast<std::size_t>(c - 'A')]);
                } else if (c >= 'a' && c <= 'z') {
                    stack.push_back(vars.dynamic_vars[static_cast<std::size_t>(c - 'a')]);
                } else {
                    return fail("bad variable name in %g");
                }
                state = State::Plain;
                break;

            case State::CharLiteral:
                // The character is pushed as its unsigned value from 0 to 255, and exactly one
                // byte may appear between the quotes.
                stack.push_back(static_cast<unsigned char>(c));
                state = State::CharQuote;
                break;

            case State::CharQuote:
                if (c != '\'') return fail("malformed character constant");
                state = State::Plain;
                break;

            case State::IntLiteral:
                if (c == '}') {
                    stack.push_back(int_value);
                    state = State::Plain;
                } else if (is_digit(c)) {
                    // The compiler's overflow builtins reject a literal that does not fit in
                    // Param. The literal has no sign, and %{} pushes 0.
                    if (__builtin_mul_overflow(int_value, 10, &int_value) ||
                        __builtin_add_overflow(int_value, c - '0', &int_value)) {
                        return fail("int constant too large");
                    }
                } else {
                    return fail("bad int constant");
                }
                break;

            case State::FormatSpec:
                if (is_format_conversion(c)) {
                    Param x = 0;
                    if (!pop(x)) return fail("stack is empty");
                    if (!append_formatted(output, x, c, flags, error)) return unexpected(std::move(error));
                    state = State::Plain;
                } else if (c == '#' || c == '-' || c == '+' || c == ' ') {
                    // Flags may only come before the width and the precision.
                    if (format_state != FormatState::FlagsPhase) return fail("invalid format specifier");
                    if (c == '#') flags.alt_form = true;
                    if (c == '-') flags.left_justify = true;
                    if (c == '+') flags.plus_sign = true;
                    if (c == ' ') flags.space_sign = true;
                } else if (c == '.') {
                    if (format_state == FormatState::PrecisionPhase) return fail("invalid format specifier");
                    format_state = FormatState::PrecisionPhase;
                } else if (is_digit(c)) {
                    const auto digit = static_cast<std::size_t>(c - '0');
                    if (format_state == FormatState::FlagsPhase) {
                        flags.width = digit;
                        format_state = FormatState::WidthPhase;
                    } else if (format_state == FormatState::WidthPhase) {
                        // The limit is checked after every digit, so the running value stays small
                        // and the next multiply cannot overflow.
                        flags.width = flags.width * 10 + digit;
                        if (flags.width > kMaxFormatField) return fail("format width overflow");
                    } else {
                        flags.precision = flags.precision * 10 + digit;
                        if (flags.precision > kMaxFormatField) return fail("format precision overflow");
                    }
                } else {
                    return fail("invalid format specifier");
                }
                break;

            case State::SkipToElse:
                // Bytes are discarded until a '%' shows that the next byte may matter.
                if (c == '%') state = State::SkipToElsePercent;
                break;

            case State::SkipToElsePercent:
                // %; at depth 0 ends the skip; at greater depth it closes a nested conditional.
                if (c == ';') {
                    if (depth == 0) {
                        state = State::Plain;
                    } else {
                        --depth;
                        state = State::SkipToElse;
                    }
                } else if (c == 'e' && depth == 0) {
                    state = State::Plain;
                } else if (c == '?') {
                    ++depth;
                    state = State::SkipToElse;
                } else {
                    state = State::SkipToElse;
                }
                break;

            case State::SkipToEnd:
                if (c == '%') state = State::SkipToEndPercent;
                break;

            case State::SkipToEndPercent:
                // Unlike the else skip, an %e never stops this skip; only the matching %; does.
                if (c == ';') {
                    if (depth == 0) {
                        state = State::Plain;
                    } else {
                        --depth;
                        state = State::SkipToEnd;
                    }
                } else if (c == '?') {
                    ++depth;
                    state = State::SkipToEnd;
                } else {
                    state = State::SkipToEnd;
                }
                break;
        }
    }
    return output;
}

}  // namespace quarv::detail::term
