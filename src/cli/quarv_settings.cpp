#include "cli/quarv_settings.hpp"

#include "cli/number_parse.hpp"

namespace quarv::detail {

namespace {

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
    if (auto path = path_from(env, "QUARV_JUNIT_FILE")) return path;
    return path_from(env, "XML_OUTPUT_FILE");
}

std::optional<std::string> read_json_file(const EnvLookup& env) { return path_from(env, "QUARV_JSON_FILE"); }

// Retries are few by nature; a thousand is a generous ceiling that still catches typos
// such as a timestamp pasted into the variable.
constexpr std::uint32_t max_retries = 1000;

Expected<std::uint32_t, std::string> read_test_retries(const EnvLookup& env) {
    EnvValue value = env("QUARV_TEST_RETRIES");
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

}  // namespace

Expected<QuarvSettings, std::string> read_quarv_settings(const EnvLookup& env) {
    QuarvSettings settings;
    settings.junit_file = read_junit_file(env);
    settings.json_file = read_json_file(env);
    auto retries = read_test_retries(env);
    if (!retries) return unexpected(std::move(retries).error());
    settings.test_retries = *retries;
    settings.no_color = read_no_color(env);
    settings.bazel_test_filter = read_bazel_test_filter(env);
    settings.premature_exit_file = read_premature_exit_file(env);
    return settings;
}

}  // namespace quarv::detail
