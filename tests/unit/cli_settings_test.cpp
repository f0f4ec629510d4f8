// The QUARV_* settings record and the escaped test names that CTest hands back.
#include <quarv/quarv.hpp>

#include "cli/quarv_settings.hpp"
#include "cli_fake_env.hpp"
#include "model/name_escape.hpp"

namespace cli_settings {

using quarv::detail::QuarvSettings;

QUARV_TEST(ctest_exact_values) {
    struct Case {
        const char* value;  // null: unset
        std::optional<QuarvSettings::CtestExact> expected;  // none: an error
    };
    const Case cases[] = {
        {nullptr, QuarvSettings::CtestExact::Off},
        {"1", QuarvSettings::CtestExact::AsGiven},
        {"percent", QuarvSettings::CtestExact::PercentEscaped},
        {"", std::nullopt},
        {"yes", std::nullopt},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> vars;
        if (c.value) vars["QUARV_CTEST_EXACT"] = c.value;
        auto settings = quarv::detail::read_quarv_settings(cli_testing::fake_env(vars));
        quarv::assert_eq(settings.has_value(), c.expected.has_value());
        if (settings) {
            quarv::assert_true(settings->ctest_exact == *c.expected);
        } else {
            quarv::assert_true(settings.error().find("QUARV_CTEST_EXACT is `") == 0, settings.error());
        }
    }
}

// Escaped names are valid UTF-8 and decode to the same bytes; valid text without '%' is
// left as it is.
QUARV_TEST(escaped_names_round_trip) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain::name", "plain::name"},
        {"caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},
        {"bad\xff" "byte", "bad%FFbyte"},
        {"100%", "100%25"},
        {"%FF", "%25FF"},
        {"\xc3(\xed\xa0\x80", "%C3(%ED%A0%80"},
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
    };
    for (const auto& [name, escaped] : cases) {
        quarv::assert_eq(quarv::detail::percent_escape_name(name), escaped);
        quarv::assert_true(quarv::detail::percent_unescape_name(escaped) == name, escaped);
    }
    for (const char* malformed : {"%", "%F", "%GG", "a%1"}) {
        quarv::assert_true(!quarv::detail::percent_unescape_name(malformed), malformed);
    }
}

}  // namespace cli_settings
