#include "cli/quarv_settings.hpp"

#include <cstdint>
#include <string_view>

namespace quarv::detail {

namespace {

// QUARV_ISOLATION: unset, empty or "fork" keep the fork server; "exec" re-executes.
Expected<bool, std::string> read_isolation_exec(const EnvLookup& env) {
    EnvValue value = env("QUARV_ISOLATION");
    if (!value.is_set() || value.value.empty() || value.value == "fork") return false;
    if (value.value == "exec") return true;
    return unexpected("QUARV_ISOLATION is `" + utf8_lossy(value.value) + "`, should be `fork` or `exec`.");
}

// QUARV_CTEST_EXACT: unset, "1" or "percent".
Expected<QuarvSettings::CtestExact, std::string> read_ctest_exact(const EnvLookup& env) {
    EnvValue value = env("QUARV_CTEST_EXACT");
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
    if ((whole.empty() && fraction.empty()) || !digits_only(whole) || !digits_only(fraction) ||
        (dot != std::string::npos && fraction.empty()) || whole.size() > 8) {
        return invalid();
    }
    std::int64_t nanos = 0;
    for (char digit : whole) nanos = nanos * 10 + (digit - '0');
    nanos *= 1000000000;
    std::int64_t scale = 100000000;
    for (char digit : fraction) {
        nanos += (digit - '0') * scale;
        scale /= 10;
    }
    if (nanos <= 0 || nanos > std::int64_t(366) * 24 * 3600 * 1000000000) return invalid();
    return std::optional<std::chrono::nanoseconds>(std::chrono::nanoseconds(nanos));
}

}  // namespace

Expected<QuarvSettings, std::string> read_quarv_settings(const EnvLookup& env) {
    QuarvSettings settings;
    auto isolation_exec = read_isolation_exec(env);
    if (!isolation_exec) return unexpected(std::move(isolation_exec).error());
    settings.isolation_exec = *isolation_exec;
    auto ctest_exact = read_ctest_exact(env);
    if (!ctest_exact) return unexpected(std::move(ctest_exact).error());
    settings.ctest_exact = *ctest_exact;
    auto test_timeout = read_test_timeout(env);
    if (!test_timeout) return unexpected(std::move(test_timeout).error());
    settings.test_timeout = *test_timeout;
    return settings;
}

}  // namespace quarv::detail
