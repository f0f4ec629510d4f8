#include "cli/quarv_settings.hpp"

namespace quarv::detail {

namespace {

// QUARV_ISOLATION: unset, empty or "fork" keep the fork server; "exec" re-executes.
Expected<bool, std::string> read_isolation_exec(const EnvLookup& env) {
    EnvValue value = env("QUARV_ISOLATION");
    if (!value.is_set() || value.value.empty() || value.value == "fork") return false;
    if (value.value == "exec") return true;
    return unexpected("QUARV_ISOLATION is `" + value.value + "`, should be `fork` or `exec`.");
}

}  // namespace

Expected<QuarvSettings, std::string> read_quarv_settings(const EnvLookup& env) {
    QuarvSettings settings;
    auto isolation_exec = read_isolation_exec(env);
    if (!isolation_exec) return unexpected(std::move(isolation_exec).error());
    settings.isolation_exec = *isolation_exec;
    return settings;
}

}  // namespace quarv::detail
