/*
 * Turns environment lookups into a QuarvSettings record, with one reader per variable. Each reader
 * maps an unset value to the field's default and turns malformed text into a message that names
 * the variable and its accepted forms. read_quarv_settings calls the readers in a fixed order and
 * stops at the first error, so a run reports only one malformed variable. The path and filter
 * readers never fail: they keep any set, non-empty bytes as they are. Every reader reads only
 * through the EnvLookup it is given.
 */
#include "cli/quarv_settings.hpp"

#include <cstdint>
#include <string_view>

#include "cli/number_parse.hpp"

namespace quarv::detail {

namespace {

// QUARV_ISOLATION: unset, empty or "fork" keep the fork server; "exec" re-executes.
Expected<bool, std::string> read_isolation_exec(const EnvLookup& env) {
    EnvValue value = env("QUARV_ISOLATION");
    // Any other text is an error rather than a quiet fallback to the default, including case
    // variants such as `Fork`.
    if (!value.is_set() || value.value.empty() || value.value == "fork") return false;
    if (value.value == "exec") return true;
    return unexpected("QUARV_ISOLATION is `" + utf8_lossy(value.value) + "`, should be `fork` or `exec`.");
}

// A path from the environment: set and not empty (the bytes are kept whatever their
// encoding, as paths may be any bytes).
std::optional<std::string> path_from(const EnvLookup& env, const char* name) {
    EnvValue value = env(name);
    if (!value.is_set() || value.value.empty()) return std::nullopt;
    return value.value;
}

// QUARV_JUNIT_FILE wins over Bazel's XML_OUTPUT_FILE, so a user can redirect the report
// of a test that Bazel runs.
std::optional<std::string> read_junit_file(const EnvLookup& env) {
    // path_from returns nothing for a set but empty QUARV_JUNIT_FILE, so that case falls through
    // to XML_OUTPUT_FILE instead of turning the report off.
    if (auto path = path_from(env, "QUARV_JUNIT_FILE")) return path;
    return path_from(env, "XML_OUTPUT_FILE");
}

std::optional<std::string> read_json_file(const EnvLookup& env) { return path_from(env, "QUARV_JSON_FILE"); }

// Retries are few by nature; a thousand is a generous ceiling that still catches typos
// such as a timestamp pasted into the variable.
constexpr std::uint32_t max_retries = 1000;

Expected<std::uint32_t, std::string> read_test_retries(const EnvLookup& env) {
    EnvValue value = env("QUARV_TEST_RETRIES");
    // Only an unset variable means no retries. A set value must pass is_text and then
    // parse_unsigned with max_retries as its bound; anything else falls through to the error
    // below.
    if (!value.is_set()) return std::uint32_t{0};
    if (value.is_text()) {
        auto parsed = parse_unsigned(value.value, max_retries);
        if (parsed) return static_cast<std::uint32_t>(*parsed);
    }
    return unexpected("QUARV_TEST_RETRIES is `" + value.value + "`, should be an integer from 0 to " +
                      std::to_string(max_retries) + ".");
}

// Any non-empty value counts, as the common convention says.
bool read_no_color(const EnvLookup& env) {
    EnvValue value = env("NO_COLOR");
    return value.is_set() && !value.value.empty();
}

std::optional<std::string> read_bazel_test_filter(const EnvLookup& env) {
    EnvValue value = env("TESTBRIDGE_TEST_ONLY");
    if (!value.is_set() || value.value.empty()) return std::nullopt;
    return value.value;
}

std::optional<std::string> read_premature_exit_file(const EnvLookup& env) {
    return path_from(env, "TEST_PREMATURE_EXIT_FILE");
}

// QUARV_CTEST_EXACT: unset, "1" or "percent".
Expected<QuarvSettings::CtestExact, std::string> read_ctest_exact(const EnvLookup& env) {
    EnvValue value = env("QUARV_CTEST_EXACT");
    // Unlike QUARV_ISOLATION, a set but empty value is not treated as unset: it matches neither
    // accepted spelling and is an error.
    if (!value.is_set()) return QuarvSettings::CtestExact::Off;
    if (value.value == "1") return QuarvSettings::CtestExact::AsGiven;
    if (value.value == "percent") return QuarvSettings::CtestExact::PercentEscaped;
    return unexpected("QUARV_CTEST_EXACT is `" + utf8_lossy(value.value) + "`, should be `1` or `percent`");
}

// QUARV_TEST_TIMEOUT: decimal seconds ("2", "0.5", "1.25"), above zero and at most a year.
Expected<std::optional<std::chrono::nanoseconds>, std::string> read_test_timeout(const EnvLookup& env) {
    EnvValue value = env("QUARV_TEST_TIMEOUT");
    if (!value.is_set()) return std::optional<std::chrono::nanoseconds>();
    const std::string& text = value.value;
    auto invalid = [&] {
        return unexpected("QUARV_TEST_TIMEOUT is `" + utf8_lossy(text) +
                          "`, should be a positive number of seconds (like 30 or 0.5)");
    };
    std::size_t dot = text.find('.');
    std::string_view whole = std::string_view(text).substr(0, dot);
    std::string_view fraction = dot == std::string::npos ? std::string_view() : std::string_view(text).substr(dot + 1);
    auto digits_only = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // These shapes are rejected: an empty value or a lone ".", any sign, space, exponent or second
    // dot (all caught by digits_only), a trailing dot as in "5.", and more than eight whole
    // digits. The digit limit keeps whole * 1000000000 below the int64 limit. A leading dot, as in
    // ".5", is accepted.
    if ((whole.empty() && fraction.empty()) || !digits_only(whole) || !digits_only(fraction) ||
        (dot != std::string::npos && fraction.empty()) || whole.size() > 8) {
        return invalid();
    }
    std::int64_t nanos = 0;
    for (char digit : whole) nanos = nanos * 10 + (digit - '0');
    nanos *= 1000000000;
    // Fraction digits are added from tenths of a second down. For "1.25", the whole part gives
    // 1000000000, then 2 * 100000000 and 5 * 10000000 are added, for 1250000000 ns. From the tenth
    // fraction digit on, scale is 0, so digits finer than a nanosecond are dropped.
    std::int64_t scale = 100000000;
    for (char digit : fraction) {
        nanos += (digit - '0') * scale;
        scale /= 10;
    }
    // The upper bound is 366 days, or 31622400 s. A zero fails as not positive, whether written as
    // "0" or as "0.0000000001" after the truncation above.
    if (nanos <= 0 || nanos > std::int64_t(366) * 24 * 3600 * 1000000000) return invalid();
    return std::optional<std::chrono::nanoseconds>(std::chrono::nanoseconds(nanos));
}

}  // namespace

Expected<QuarvSettings, std::string> read_quarv_settings(const EnvLookup& env) {
    QuarvSettings settings;
    auto isolation_exec = read_isolation_exec(env);
    if (!isolation_exec) return unexpected(std::move(isolation_exec).error());
    settings.isolation_exec = *isolation_exec;
    settings.junit_file = read_junit_file(env);
    settings.json_file = read_json_file(env);
    auto retries = read_test_retries(env);
    if (!retries) return unexpected(std::move(retries).error());
    settings.test_retries = *retries;
    settings.no_color = read_no_color(env);
    settings.bazel_test_filter = read_bazel_test_filter(env);
    settings.premature_exit_file = read_premature_exit_file(env);
    auto ctest_exact = read_ctest_exact(env);
    if (!ctest_exact) return unexpected(std::move(ctest_exact).error());
    settings.ctest_exact = *ctest_exact;
    auto test_timeout = read_test_timeout(env);
    if (!test_timeout) return unexpected(std::move(test_timeout).error());
    settings.test_timeout = *test_timeout;
    return settings;
}

}  // namespace quarv::detail
