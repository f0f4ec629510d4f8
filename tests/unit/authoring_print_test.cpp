// The value printer: each form, the priority between them, and floating point that
// reads back exactly.
#include <quarv/quarv.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <variant>
#include <vector>

namespace authoring_print {

namespace {
// Has neither a stream operator nor quarv_show, so it prints as "<value of type ...>".
struct Opaque {
    int value;
};
struct Streamed {
    int value;
};
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Streamed& s) { return out << "Streamed#" << s.value; }
struct Shown {
    int value;
};
// A quarv_show overload is picked up by print_value, as the "shown 5" row expects.
[[maybe_unused]] std::string quarv_show(const Shown& s) { return "shown " + std::to_string(s.value); }
// Both a range and streamable: operator<< wins over the range form.
struct StreamedRange : std::vector<int> {};
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const StreamedRange&) { return out << "custom range"; }
// Enumerations print as their qualified type name with the underlying value in parentheses.
enum Plain { PlainOne = 1 };
// A function pointer prints only its type; a null one prints nullptr.
void a_function() {}
enum class Scoped : short { Minus = -2 };
}  // namespace

QUARV_TEST(forms_of_standard_and_user_types) {
    using quarv::print_value;
    // Ranges show at most 32 elements and then a count of the rest, so 33 zeros end in "... (1
    // more)]".
    std::string thirty_two_zeros = "[";
    for (int i = 0; i < 32; ++i) thirty_two_zeros += "0, ";
    struct Row {
        std::string printed;
        std::string expected;
    };
    // Characters print quoted with escapes, while signed and unsigned char print as numbers.
    // Control characters and bytes that are not valid UTF-8 are escaped, and wide strings carry a
    // u, U or L prefix. Durations get a unit suffix, an unusual ratio appears in brackets, and a
    // variant prints only its active value.
    const Row rows[] = {
        {print_value(true), "true"},
        {print_value(nullptr), "nullptr"},
        {print_value('a'), "'a'"},
        {print_value('\''), "'\\''"},
        {print_value('\0'), "'\\0'"},
        {print_value(static_cast<char>(0xE9)), "'\\xE9'"},
        {print_value(U'\u00e9'), "'\u00e9'"},
        {print_value(static_cast<signed char>(-3)), "-3"},
        {print_value(static_cast<unsigned char>(200)), "200"},
        {print_value(-7L), "-7"},
        {print_value(18446744073709551615ULL), "18446744073709551615"},
        {print_value(std::string("a\tb\"c\\\n")), "\"a\\tb\\\"c\\\\\\n\""},
        {print_value(std::string("\x1b[0m \xff\xfe")), "\"\\u{1b}[0m \\xFF\\xFE\""},
        {print_value(std::string_view("view")), "\"view\""},
        {print_value("literal"), "\"literal\""},
        {print_value(static_cast<const char*>(nullptr)), "nullptr"},
        {print_value(u8"\u00e9t\u00e9"), "\"\u00e9t\u00e9\""},
        {print_value(std::u16string(u"\U0001F600 \xD800")), "u\"\U0001F600 \\u{d800}\""},
        {print_value(U"x\n"), "U\"x\\n\""},
        {print_value(std::wstring(L"w")), "L\"w\""},
        {print_value(PlainOne), "authoring_print::(anonymous namespace)::Plain(1)"},
        {print_value(Scoped::Minus), "authoring_print::(anonymous namespace)::Scoped(-2)"},
        {print_value(static_cast<int*>(nullptr)), "nullptr"},
        {print_value(std::shared_ptr<int>()), "nullptr"},
        {print_value(&a_function), "<value of type void (*)()>"},
        {print_value(static_cast<void (*)()>(nullptr)), "nullptr"},
        {print_value(&Opaque::value), "<value of type int authoring_print::(anonymous namespace)::Opaque::*>"},
        {print_value(std::chrono::milliseconds(5)), "5ms"},
        {print_value(std::chrono::nanoseconds(-3)), "-3ns"},
        {print_value(std::chrono::minutes(2)), "2min"},
        {print_value(std::chrono::duration<double>(1.5)), "1.5s"},
        {print_value(std::chrono::duration<int, std::ratio<1, 100>>(7)), "7[1/100]s"},
        {print_value(std::filesystem::path("dir/a b")), "\"dir/a b\""},
        {print_value(std::make_error_code(std::errc::no_such_file_or_directory)),
         "generic:2 (No such file or directory)"},
        {print_value(std::vector<int>{1, 2, 3}), "[1, 2, 3]"},
        {print_value(std::vector<int>{}), "[]"},
        {print_value(std::vector<std::string>{"a", "b"}), "[\"a\", \"b\"]"},
        {print_value(std::set<char>{'b', 'a'}), "{'a', 'b'}"},
        {print_value(std::map<std::string, std::vector<int>>{{"k", {1}}}), "{\"k\": [1]}"},
        {print_value(std::vector<int>(33, 0)), thirty_two_zeros + "... (1 more)]"},
        {print_value(std::make_pair(1, std::string("x"))), "(1, \"x\")"},
        {print_value(std::make_tuple()), "()"},
        {print_value(std::optional<std::string>("o")), "optional(\"o\")"},
        {print_value(std::optional<int>()), "nullopt"},
        {print_value(std::variant<int, std::string>(std::string("v"))), "\"v\""},
        {print_value(Opaque{1}), "<value of type authoring_print::(anonymous namespace)::Opaque>"},
        {print_value(std::vector<Opaque>(1)), "[<value of type authoring_print::(anonymous namespace)::Opaque>]"},
        {print_value(Streamed{4}), "Streamed#4"},
        {print_value(Shown{5}), "shown 5"},
        {print_value(StreamedRange{}), "custom range"},
        {print_value(quarv::approx(2.5)), "approx(2.5, relative 2.220446049250313e-14, absolute 0)"},
    };
    for (const Row& row : rows) {
        // The note shows the expected text next to any failed row.
        QUARV_INFO("expected " << row.expected);
        QUARV_CHECK(row.printed == row.expected);
    }
}

// Shortest round trip: every printed double reads back to itself, and neighbours that
// differ by one unit in the last place never print alike.
QUARV_TEST(floating_point_reads_back_exactly) {
    // The samples include the smallest subnormal and both signed zeros; nextafter toward 1e308
    // gives the next larger double for each.
    const double samples[] = {0.1, -2.1, -2.1000001, 1.0 / 3.0, 1e300, 5e-324, 123456789.125, 0.0, -0.0};
    for (double value : samples) {
        std::string text = quarv::print_value(value);
        QUARV_INFO("printed " << text);
        QUARV_CHECK(std::strtod(text.c_str(), nullptr) == value);
        double next = std::nextafter(value, 1e308);
        QUARV_CHECK(quarv::print_value(next) != text);
    }
    QUARV_CHECK(quarv::print_value(-2.1) == "-2.1");
    // float and long double print the shortest text for their own type, so 0.1f is "0.1" rather
    // than its widened double digits.
    QUARV_CHECK(quarv::print_value(0.1f) == "0.1");
    QUARV_CHECK(quarv::print_value(0.1L) == "0.1");
    QUARV_CHECK(quarv::print_value(std::nan("")) == "nan");
    QUARV_CHECK(quarv::print_value(-HUGE_VAL) == "-inf");
}

}  // namespace authoring_print
