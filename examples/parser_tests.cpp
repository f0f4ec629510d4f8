// Example tests: a tiny parser tested in the styles quarv supports.
#include <quarv/quarv.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Splits comma-separated integers; throws on anything else.
std::vector<int> parse(std::string_view text) {
    std::vector<int> values;
    // Digits build up in current, and has_digits marks an open number, so a comma only closes a
    // number holding at least one digit.
    int current = 0;
    bool has_digits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            current = current * 10 + (c - '0');
            has_digits = true;
        } else if (c == ',' && has_digits) {
            values.push_back(current);
            current = 0;
            has_digits = false;
        } else {
            throw std::invalid_argument("unexpected byte in input");
        }
    }
    // The last number has no comma after it, so it is pushed here; "1," leaves has_digits false
    // and parses to {1}.
    if (has_digits) values.push_back(current);
    return values;
}

}  // namespace

namespace parser {

// Empty input never enters the loop and leaves no open number, so the result is empty rather than
// an error.
QUARV_TEST(reads_empty_input) { quarv::assert_eq(parse("").size(), 0u); }

QUARV_TEST(reads_three_numbers) {
    std::vector<int> expected{1, 22, 333};
    QUARV_ASSERT(parse("1,22,333") == expected);
}

QUARV_TEST(rejects_garbage, quarv::should_panic("unexpected byte")) { parse("\xff"); }

QUARV_TEST(names_the_garbage) {
    // "1,x" throws at 'x' after 1 is pushed; assert_throws returns the caught exception for the
    // check below.
    auto error = quarv::assert_throws<std::invalid_argument>([] { parse("1,x"); }, "unexpected byte");
    QUARV_CHECK(std::string(error.what()).size() > 10u);
    quarv::assert_no_throw([] { parse("4,5"); });
}

// A table of cases: each row is checked, every failing row is reported with its note.
QUARV_TEST(reads_a_table_of_inputs) {
    struct Row {
        const char* text;
        std::size_t count;
    };
    const Row rows[] = {{"1", 1}, {"1,2", 2}, {"10,20,30", 3}, {"", 0}};
    for (const Row& row : rows) {
        QUARV_INFO("input " << quarv::print_value(row.text));
        QUARV_CHECK(parse(row.text).size() == row.count);
    }
}

QUARV_TEST(talks_to_server, quarv::ignore("needs a server")) { quarv::panic("no server here"); }

QUARV_TEST(reports_errors) {
    // Reports through a returned Result; parse("7") yields {7}, so ok() is returned.
    if (parse("7").front() != 7) return quarv::fail("check failed");
    return quarv::ok();
}

}  // namespace parser
