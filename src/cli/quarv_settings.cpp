#include "cli/quarv_settings.hpp"

namespace quarv::detail {

namespace {

// QUARV_CTEST_EXACT: unset, "1" or "percent".
Expected<QuarvSettings::CtestExact, std::string> read_ctest_exact(const EnvLookup& env) {
    EnvValue value = env("QUARV_CTEST_EXACT");
    if (!value.is_set()) return QuarvSettings::CtestExact::Off;
    if (value.value == "1") return QuarvSettings::CtestExact::AsGiven;
    if (value.value == "percent") return QuarvSettings::CtestExact::PercentEscaped;
    return unexpected("QUARV_CTEST_EXACT is `" + utf8_lossy(value.value) + "`, should be `1` or `percent`");
}

}  // namespace

Expected<QuarvSettings, std::string> read_quarv_settings(const EnvLookup& env) {
    QuarvSettings settings;
    auto ctest_exact = read_ctest_exact(env);
    if (!ctest_exact) return unexpected(std::move(ctest_exact).error());
    settings.ctest_exact = *ctest_exact;
    return settings;
}

}  // namespace quarv::detail
