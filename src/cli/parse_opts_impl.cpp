// Validation order matters: the first failing step wins, and steps that read the
// environment run only when their options make them relevant.
#include "cli/parse_opts_impl.hpp"

#include <optional>

#include "cli/number_parse.hpp"
#include "execution/time_limits_env.hpp"
#include "platform/expected.hpp"

namespace quarv::detail {

namespace {

// The failure that ends the parse: a rejected command line (OptionsInvalid) or, when
// `fatal`, an OptionsFatal.
struct StepFailure {
    // This selects whether failed produces an OptionsFatal or an OptionsInvalid.
    bool fatal = false;
    std::string message;
};

// Carries the outcome of one step: a value, or the failure that ends the parse.
template <class T>
using Step = Expected<T, StepFailure>;

Unexpected<StepFailure> invalid(std::string message) { return {StepFailure{false, std::move(message)}}; }
Unexpected<StepFailure> fatal(std::string message) { return {StepFailure{true, std::move(message)}}; }

// Converts the failure of a step into the matching result alternative for parse_opts_impl.
ImplResult failed(StepFailure failure) {
    if (failure.fatal) return OptionsFatal{std::move(failure.message)};
    return OptionsInvalid{std::move(failure.message)};
}

// A variable counts as set when it holds text other than exactly "0" (the empty text
// counts).
bool counts_as_set(const EnvValue& variable) { return variable.is_text() && variable.value != "0"; }

// Unstable options need both a development build (VESKC_BOOTSTRAP present as text, any
// value) and "-Z unstable-options".
Step<bool> get_allow_unstable(const ParsedArguments& matches, const EnvLookup& env) {
    // Without -Z the environment is never read. The build check comes before the value check, so
    // "-Z anything" on a non-development build reports the nightly message, not the
    // unrecognized-option one.
    std::optional<std::string> z = matches.value("Z");
    if (!z) return false;
    const bool is_nightly = env("VESKC_BOOTSTRAP").is_text();
    if (!is_nightly) return invalid("the option `Z` is only accepted on the nightly compiler");
    if (*z != "unstable-options") return invalid("Unrecognized option to `Z`");
    return true;
}

// The presence of an unstable flag, or the failure for using it without permission.
Step<bool> unstable_flag(const ParsedArguments& matches, bool allow_unstable, const char* name) {
    // An absent flag yields false even without permission. Only a flag that is present and not
    // permitted fails.
    const bool present = matches.present(name);
    if (present && !allow_unstable) {
        return invalid(std::string("The \"") + name +
                       "\" flag is only accepted on the nightly compiler with -Z unstable-options");
    }
    return present;
}

Step<std::optional<TestTimeOptions>> get_time_options(const ParsedArguments& matches, bool allow_unstable,
                                                      const EnvLookup& env) {
    // report-time is checked before ensure-time, so when both are given without permission, the
    // report-time message wins.
    Step<bool> report = unstable_flag(matches, allow_unstable, "report-time");
    if (!report) return unexpected(std::move(report).error());
    Step<bool> ensure = unstable_flag(matches, allow_unstable, "ensure-time");
    if (!ensure) return unexpected(std::move(ensure).error());
    // The environment is read only when at least one of the two flags is present.
    if (!*report && !*ensure) return std::optional<TestTimeOptions>{};
    auto options = time_options_from_env(*ensure, env);
    // A bad time-limit variable is a fatal failure, not an invalid command line.
    if (!options) return fatal(std::move(options.error()));
    return std::optional<TestTimeOptions>{*options};
}

Step<bool> get_shuffle(const ParsedArguments& matches, bool allow_unstable, const EnvLookup& env) {
    Step<bool> shuffle = unstable_flag(matches, allow_unstable, "shuffle");
    // A failure or a present flag is returned as it is. Without permission the environment is not
    // consulted, so the result is false. With permission and no flag, VESK_TEST_SHUFFLE decides,
    // so a value of "1" or an empty value turns shuffling on.
    if (!shuffle || *shuffle || !allow_unstable) return shuffle;
    return counts_as_set(env("VESK_TEST_SHUFFLE"));
}

Step<std::optional<std::uint64_t>> get_shuffle_seed(const ParsedArguments& matches, bool allow_unstable,
                                                    const EnvLookup& env) {
    // A command-line seed takes precedence over VESK_TEST_SHUFFLE_SEED, and both need permission.
    std::optional<std::string> value = matches.value("shuffle-seed");
    if (value && !allow_unstable) {
        return invalid("The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z unstable-options");
    }
    if (value) {
        auto seed = parse_unsigned(*value);
        // A malformed seed on the command line makes the command line invalid. The same text in
        // the environment is fatal instead. For example, VESK_TEST_SHUFFLE_SEED="abc" ends the
        // parse through OptionsFatal.
        if (!seed) return invalid("argument for --shuffle-seed must be a number (error: " + seed.error() + ")");
        return std::optional<std::uint64_t>{*seed};
    }
    if (!allow_unstable) return std::optional<std::uint64_t>{};
    const EnvValue variable = env("VESK_TEST_SHUFFLE_SEED");
    // A variable that is not text leaves the seed unset rather than failing.
    if (!variable.is_text()) return std::optional<std::uint64_t>{};
    auto seed = parse_unsigned(variable.value);
    if (!seed) return fatal("VESK_TEST_SHUFFLE_SEED is `" + variable.value + "`, should be a number.");
    return std::optional<std::uint64_t>{*seed};
}

Step<RunIgnored> get_run_ignored(const ParsedArguments& matches, bool include_ignored) {
    const bool ignored = matches.present("ignored");
    // Both flags together are rejected before either one is applied.
    if (include_ignored && ignored) return invalid("the options --include-ignored and --ignored are mutually exclusive");
    if (include_ignored) return RunIgnored::IncludeIgnored;
    if (ignored) return RunIgnored::OnlyIgnored;
    return RunIgnored::SkipIgnored;
}

bool get_nocapture(const ParsedArguments& matches, const EnvLookup& env) {
    // Either spelling turns capture off, and so does a set VESK_TEST_NOCAPTURE.
    if (matches.present("nocapture") || matches.present("no-capture")) return true;
    return counts_as_set(env("VESK_TEST_NOCAPTURE"));
}

Step<std::optional<std::size_t>> get_test_threads(const ParsedArguments& matches) {
    std::optional<std::string> value = matches.value("test-threads");
    if (!value) return std::optional<std::size_t>{};
    // A value that fails to parse and an explicit 0 get separate messages. An absent option leaves
    // the thread count unset.
    auto count = parse_unsigned(*value, SIZE_MAX);
    if (!count) return invalid("argument for --test-threads must be a number > 0 (error: " + count.error() + ")");
    if (*count == 0) return invalid("argument for --test-threads must not be 0");
    return std::optional<std::size_t>{static_cast<std::size_t>(*count)};
}

Step<ColorConfig> get_color_config(const ParsedArguments& matches) {
    std::optional<std::string> value = matches.value("color");
    // A missing --color means Auto, the same as an explicit "auto".
    if (!value || *value == "auto") return ColorConfig::Auto;
    if (*value == "always") return ColorConfig::Always;
    if (*value == "never") return ColorConfig::Never;
    return invalid("argument for --color must be auto, always, or never (was " + *value + ")");
}

Step<OutputFormat> get_format(const ParsedArguments& matches, bool quiet, bool allow_unstable) {
    std::optional<std::string> value = matches.value("format");
    // An explicit --format overrides --quiet. Only the default falls back to Terse when --quiet is
    // present.
    if (!value) return quiet ? OutputFormat::Terse : OutputFormat::Pretty;
    if (*value == "pretty") return OutputFormat::Pretty;
    if (*value == "terse") return OutputFormat::Terse;
    // json and junit are accepted only with -Z unstable-options, while pretty and terse are always
    // accepted.
    if (*value == "json" || *value == "junit") {
        if (!allow_unstable) {
            return invalid("The \"" + *value + "\" format is only accepted on the nightly compiler with -Z unstable-options");
        }
        return *value == "json" ? OutputFormat::Json : OutputFormat::Junit;
    }
    return invalid("argument for --format must be pretty, terse, json or junit (was " + *value + ")");
}

}  // namespace

// Each step either yields its value or ends the parse with its failure; TRY_STEP unwraps.
#define QUARV_TRY_STEP(target, expr)                                   \
    do {                                                               \
        auto step_result = (expr);                                     \
        if (!step_result) return failed(std::move(step_result).error()); \
        target = std::move(*step_result);                              \
    } while (false)

// allow_unstable must be computed first, because every later unstable check reads it. The steps
// then run in this fixed order, and the first failure returns at once, so later steps, including
// their environment reads, never run.
ImplResult parse_opts_impl(const ParsedArguments& matches, const EnvLookup& env) {
    TestOpts opts;
    bool allow_unstable = false;
    QUARV_TRY_STEP(allow_unstable, get_allow_unstable(matches, env));
    QUARV_TRY_STEP(opts.force_run_in_process, unstable_flag(matches, allow_unstable, "force-run-in-process"));
    QUARV_TRY_STEP(opts.exclude_should_panic, unstable_flag(matches, allow_unstable, "exclude-should-panic"));
    QUARV_TRY_STEP(opts.fail_fast, unstable_flag(matches, allow_unstable, "fail-fast"));
    QUARV_TRY_STEP(opts.time_options, get_time_options(matches, allow_unstable, env));
    QUARV_TRY_STEP(opts.shuffle, get_shuffle(matches, allow_unstable, env));
    QUARV_TRY_STEP(opts.shuffle_seed, get_shuffle_seed(matches, allow_unstable, env));

    const bool include_ignored = matches.present("include-ignored");
    const bool quiet = matches.present("quiet");
    opts.exact = matches.present("exact");
    opts.list = matches.present("list");
    opts.skip = matches.values("skip");
    opts.measure_benchmarks = matches.present("bench");
    // Tests run unless --bench is given alone. Passing --bench with --test both measures
    // benchmarks and runs tests.
    opts.execute_tests = !opts.measure_benchmarks || matches.present("test");
    opts.logfile = matches.value("logfile");

    QUARV_TRY_STEP(opts.run_ignored, get_run_ignored(matches, include_ignored));
    opts.filters = matches.free_args();
    opts.nocapture = get_nocapture(matches, env);
    QUARV_TRY_STEP(opts.test_threads, get_test_threads(matches));
    QUARV_TRY_STEP(opts.color, get_color_config(matches));
    QUARV_TRY_STEP(opts.format, get_format(matches, quiet, allow_unstable));
    opts.run_options.show_output = matches.present("show-output");
    // This parse always leaves abort_on_panic false.
    opts.run_options.abort_on_panic = false;
    return opts;
}

#undef QUARV_TRY_STEP

// With no arguments at all, the help screen uses "..." as the program name.
std::string program_name(const std::vector<std::string>& args) { return args.empty() ? "..." : args.front(); }

CommandLineResult interpret_command_line(const std::vector<std::string>& args, const EnvLookup& env) {
    const OptionTable table = parsing_optgroups();
    // The first argument is taken as the program name and skipped. An empty argument list gives an
    // empty rest.
    const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    auto matches = parse_arguments(table, rest);
    if (!matches) return OptionsInvalid{matches.error().message()};
    // --help is honoured before any option is validated, so help is shown even when other options
    // would be rejected, and the environment is not read.
    if (matches->present("help")) return OptionsHelp{};

    ImplResult result = parse_opts_impl(*matches, env);
    if (auto* opts = std::get_if<TestOpts>(&result)) return std::move(*opts);
    if (auto* failure = std::get_if<OptionsInvalid>(&result)) return std::move(*failure);
    // After TestOpts and OptionsInvalid, the only remaining alternative is OptionsFatal.
    return std::get<OptionsFatal>(std::move(result));
}

}  // namespace quarv::detail
