/*
 * Maps a test's kind to its warn and critical thresholds and renders durations as seconds text:
 * fixed decimals for measured times, and fractions without trailing zeros for hard limits.
 */
#include "execution/time_options.hpp"

#include <cstdio>

namespace quarv::detail {

namespace {
std::string seconds_text(Duration d, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*fs", decimals, d.as_secs_f64());
    return buffer;
}

// Tests of unknown kind warn at long_running_secs (60s) and turn critical at twice that (120s).
const TimeThreshold unknown_limits{Duration{long_running_secs, 0}, Duration{2 * long_running_secs, 0}};

const TimeThreshold& limits_for(const TestTimeOptions& options, const TestDesc& desc) {
    switch (desc.test_kind) {
        case TestKind::Unit: return options.unit_limits;
        case TestKind::Integration: return options.integration_limits;
        case TestKind::Doc: return options.doctest_limits;
        case TestKind::Unknown: return unknown_limits;
    }
    return unknown_limits;
}
}  // namespace

Duration TestTimeOptions::warn_time(const TestDesc& desc) const { return limits_for(*this, desc).warn_at; }
Duration TestTimeOptions::critical_time(const TestDesc& desc) const { return limits_for(*this, desc).critical_at; }

std::string limit_text(std::chrono::nanoseconds limit) {
    std::string text = std::to_string(limit.count() / 1000000000);
    // Adding one second before printing keeps the nine-digit zero padding, and substr(1) drops the
    // leading 1: 1500000000ns gives "1" and "500000000", which is trimmed to "1.5s".
    std::string fraction = std::to_string(limit.count() % 1000000000 + 1000000000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return text + "s";
}

std::string TestExecTime::to_string() const { return seconds_text(duration, 3); }
std::string TestSuiteExecTime::to_string() const { return seconds_text(duration, 2); }

}  // namespace quarv::detail
