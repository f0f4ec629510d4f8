// parse_opts: the command line of this process, with its side effects (help screen,
// log-file warning, fatal stop).
#include "cli/parse_opts.hpp"

#include <cstdio>

#include "cli/parse_opts_impl.hpp"
#include "cli/usage.hpp"
#include "model/name_escape.hpp"
#include "platform/fatal.hpp"

namespace quarv::detail {

OptionsResult parse_opts(const std::vector<std::string>& args) {
    CommandLineResult result = interpret_command_line(args, process_env());
    if (std::holds_alternative<OptionsHelp>(result)) {
        usage(program_name(args), optgroups());
        return OptionsHelp{};
    }
    if (auto* failure = std::get_if<OptionsInvalid>(&result)) return std::move(*failure);
    if (auto* fatal = std::get_if<OptionsFatal>(&result)) fatal_error(std::move(fatal->message));

    TestOpts opts = std::get<TestOpts>(std::move(result));
    auto settings = read_quarv_settings(process_env());
    if (!settings) return OptionsInvalid{std::move(settings).error()};
    opts.settings = std::move(settings).value();
    if (opts.settings.ctest_exact == QuarvSettings::CtestExact::PercentEscaped) {
        for (std::string& filter : opts.filters) {
            auto name = percent_unescape_name(filter);
            if (!name) return OptionsInvalid{"`" + filter + "` is not a percent-escaped test name (QUARV_CTEST_EXACT is `percent`)"};
            filter = std::move(*name);
        }
    }
    // Bazel passes `--test_filter` in the environment; it selects like a free argument.
    if (opts.settings.bazel_test_filter) opts.filters.push_back(*opts.settings.bazel_test_filter);
    if (opts.logfile) {
        // Deprecated but still honoured; a failed write of the warning is ignored.
        std::fputs("warning: `--logfile` is deprecated", stderr);
        std::fflush(stderr);
    }
    return opts;
}

}  // namespace quarv::detail
