// The option rows and their help texts. Descriptions that span several lines are stored
// with a twelve-space indent on continuation lines; the help listing re-wraps them.
#include "cli/option_table.hpp"

#include <utility>

#include "platform/fatal.hpp"

namespace quarv::detail {

// A row needs at least one name, a short name of at most one character, and a long name that is
// not exactly one character long, because find treats any one-character name as a short name. For
// example, short "h" with long "help" passes, while a long name of "x" would be rejected.
bool OptionSpec::is_well_formed() const noexcept {
    if (short_name.empty() && long_name.empty()) return false;
    if (short_name.size() > 1) return false;
    if (long_name.size() == 1) return false;
    return true;
}

// A malformed row stops the program through fatal_error, naming both of its names. Otherwise the
// row is appended in order without any duplicate check, and the table is returned so that calls
// can be chained.
OptionTable& OptionTable::add(OptionSpec row) {
    if (!row.is_well_formed()) {
        fatal_error("malformed option table row: short name `" + row.short_name + "`, long name `" +
                    row.long_name + "`");
    }
    m_rows.push_back(std::move(row));
    return *this;
}

// A one-character name is matched only against short names and any longer name only against long
// names, so "q" and "quiet" both find the quiet row. An empty name matches nothing. The result is
// the index of the first matching row, or the row count when no row matches.
std::size_t OptionTable::find(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const OptionSpec& row = m_rows[i];
        if (name.size() == 1 ? row.short_name == name : (!name.empty() && row.long_name == name)) return i;
    }
    return m_rows.size();
}

namespace {

// One row of the built-in table as literals. The table is built from an array of these
// in one loop, so the compiler emits one string-building sequence instead of one per
// option.
struct LiteralRow {
    const char* short_name;
    const char* long_name;
    // An empty hint makes the row an option that takes no value.
    const char* hint;  // empty for options without a value
    const char* description;
    // Only rows that set this differently (such as --skip) may appear more than once.
    Occurrence occurrence = Occurrence::AtMostOnce;
};

// Each continuation line lists one accepted value of --color.
constexpr const char* color_text =
    "Configure coloring of output:\n"
    "            auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
    "            always = always colorize output;\n"
    "            never  = never colorize output;";

constexpr const char* format_text =
    "Configure formatting of output:\n"
    "            pretty = Print verbose output;\n"
    "            terse  = Display one character per test;\n"
    "            json   = Output a json document;\n"
    "            junit  = Output a JUnit document";

// This text describes the value taken by the -Z short option.
constexpr const char* unstable_text =
    "Enable nightly-only flags:\n"
    "            unstable-options = Allow use of experimental features";

// The environment variables named here are the ones read for --report-time and --ensure-time.
constexpr const char* report_time_text =
    "Show execution time of each test.\n"
    "\n"
    "            Threshold values for colorized output can be configured via\n"
    "            `VESK_TEST_TIME_UNIT`, `VESK_TEST_TIME_INTEGRATION` and\n"
    "            `VESK_TEST_TIME_DOCTEST` environment variables.\n"
    "\n"
    "            Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "            Durations must be specified in milliseconds, e.g. `500,2000` means that the warn time\n"
    "            is 0.5 seconds, and the critical time is 2 seconds.\n"
    "\n"
    "            Not available for --format=terse";

constexpr const char* ensure_time_text =
    "Treat excess of the test execution time limit as error.\n"
    "\n"
    "            Threshold values for this option can be configured via\n"
    "            `VESK_TEST_TIME_UNIT`, `VESK_TEST_TIME_INTEGRATION` and\n"
    "            `VESK_TEST_TIME_DOCTEST` environment variables.\n"
    "\n"
    "            Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "\n"
    "            `CRITICAL_TIME` here means the limit that should not be exceeded by test.\n"
    "            ";

}  // namespace

OptionTable optgroups() {
    // The table keeps this order, so it is also the order of the rows that usage receives from
    // optgroups. The "Z" row has only a short name and takes a value.
    static constexpr LiteralRow rows[] = {
        {"", "include-ignored", "", "Run ignored and not ignored tests"},
        {"", "ignored", "", "Run only ignored tests"},
        {"", "force-run-in-process", "", "Forces tests to run in-process when panic=abort"},
        {"", "exclude-should-panic", "", "Excludes tests marked as should_panic"},
        {"", "test", "", "Run tests and not benchmarks"},
        {"", "bench", "", "Run benchmarks instead of tests"},
        {"", "list", "", "List all tests and benchmarks"},
        {"", "fail-fast", "", "Don't start new tests after the first failure"},
        {"h", "help", "", "Display this message"},
        {"", "logfile", "PATH", "Write logs to the specified file (deprecated)"},
        {"", "no-capture", "", "don't capture stdout/stderr of each task, allow printing directly"},
        {"", "test-threads", "n_threads", "Number of threads used for running tests in parallel"},
        {"", "skip", "FILTER", "Skip tests whose names contain FILTER (this flag can be used multiple times)",
         Occurrence::Repeatable},
        {"q", "quiet", "", "Display one character per test instead of one line. Alias to --format=terse"},
        {"", "exact", "", "Exactly match filters rather than by substring"},
        {"", "color", "auto|always|never", color_text},
        {"", "format", "pretty|terse|json|junit", format_text},
        {"", "show-output", "", "Show captured stdout of successful tests"},
        {"Z", "", "unstable-options", unstable_text},
        {"", "report-time", "", report_time_text},
        {"", "ensure-time", "", ensure_time_text},
        {"", "shuffle", "", "Run tests in random order"},
        {"", "shuffle-seed", "SEED", "Run tests in random order; seed the random number generator with SEED"},
    };
    OptionTable table;
    // The argument kind comes from the hint. For example, "test-threads" with hint "n_threads"
    // requires a value, while "list" with an empty hint takes none.
    for (const LiteralRow& row : rows) {
        table.add({row.short_name, row.long_name, row.hint, row.description,
                   *row.hint ? ArgumentKind::RequiredValue : ArgumentKind::NoValue, row.occurrence});
    }
    return table;
}

// This is optgroups plus the deprecated "nocapture" spelling. The help screen is built from
// optgroups, so this alias is accepted when parsing but not listed.
OptionTable parsing_optgroups() {
    OptionTable table = optgroups();
    table.add({"", "nocapture", "", "Deprecated, use `--no-capture`", ArgumentKind::NoValue, Occurrence::AtMostOnce});
    return table;
}

}  // namespace quarv::detail
