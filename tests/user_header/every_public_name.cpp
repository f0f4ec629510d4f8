// A user's translation unit that touches every public name of quarv. It is compiled as
// C++17 and as C++20 with strict warnings as errors, with the headers included as
// ordinary (not system) headers, then linked and run: every test here passes.
#include <quarv/quarv.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <variant>
#include <vector>

namespace user {

// Point has equality operators and a free quarv_show that renders it as "(x, y)"; it is compared
// with QUARV_ASSERT and printed with print_value below.
struct Point {
    int x;
    int y;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point& other) const { return !(*this == other); }
};
inline std::string quarv_show(const Point& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// A scoped enum with a std::uint8_t underlying type; print_value is called on one of its values
// below.
enum class Shade : std::uint8_t { Dark = 1, Light = 2 };

// In plain C++, -1 < 0u is false because -1 converts to unsigned. These lines put signed, unsigned
// and different-width operands through the macro.
QUARV_TEST(expression_forms) {
    int negative = -1;
    unsigned zero = 0;
    std::size_t size = 3;
    long long wide = 3;
    QUARV_ASSERT(negative < zero);
    QUARV_ASSERT(size == wide);
    QUARV_ASSERT(size >= 3);
    QUARV_ASSERT(size != 4u);
    QUARV_ASSERT(size <= wide);
    QUARV_ASSERT(size > 2);
    // The extra parentheses pass a && expression to the macro as a single operand.
    QUARV_ASSERT((size > 2 && negative < 0));
    QUARV_CHECK(negative != zero);
    QUARV_CHECK(std::string("a") == "a");
    std::optional<int> present = 3;
    // std::optional and std::unique_ptr are asserted by their truth value alone.
    QUARV_ASSERT(present);
    auto owner = std::make_unique<int>(4);
    QUARV_ASSERT(owner);
    QUARV_ASSERT(Point{1, 2} == Point{1, 2});
    // In double, 0.1 + 0.2 is not exactly 0.3, so the equality holds only through quarv::approx.
    QUARV_ASSERT(0.1 + 0.2 == quarv::approx(0.3));
    // A float is compared with long double tolerances set by chaining relative and absolute.
    QUARV_ASSERT(2.5f == quarv::approx(2.5f).relative(1e-6L).absolute(1e-9L));
}

// Each assert_* has a check_* twin taking the same mixed argument types, such as unsigned with int
// or size_t with int.
QUARV_TEST(function_forms) {
    int negative = -1;
    unsigned zero = 0;
    quarv::assert_true(true);
    quarv::assert_true(true, "message");
    quarv::assert_eq(zero, 0);
    quarv::assert_ne(negative, zero);
    quarv::assert_lt(negative, zero);
    quarv::assert_le(zero, 0u);
    quarv::assert_gt(zero, negative);
    quarv::assert_ge(std::size_t{1}, 1);
    quarv::check_true(true);
    quarv::check_true(true, "message");
    quarv::check_eq(zero, 0);
    quarv::check_ne(negative, zero);
    quarv::check_lt(negative, zero);
    quarv::check_le(zero, 0u);
    quarv::check_gt(zero, negative);
    quarv::check_ge(std::size_t{1}, 1);
    quarv::assert_near(0.1 + 0.2, 0.3, 1e-12);
    quarv::check_near(1.0f, 1, 0.5);
}

QUARV_TEST(exceptions) {
    std::vector<int> values{1, 2};
    // assert_throws returns the caught exception, so its what() text can be inspected.
    std::out_of_range error = quarv::assert_throws<std::out_of_range>([&] { (void)values.at(5); });
    QUARV_ASSERT(std::string(error.what()).size() > 0u);
    quarv::assert_throws<std::runtime_error>([] { throw std::runtime_error("disk full"); }, "full");
    quarv::assert_throws([] { throw 3; });
    quarv::assert_no_throw([&] { (void)values.at(0); });
    std::optional<std::logic_error> caught = quarv::check_throws<std::logic_error>([] { throw std::logic_error("x"); });
    QUARV_ASSERT(caught.has_value());
    // std::invalid_argument derives from std::logic_error, so it matches the base type; "bad"
    // appears in the thrown message.
    quarv::check_throws<std::logic_error>([] { throw std::invalid_argument("bad input"); }, "bad");
    QUARV_ASSERT(quarv::check_throws([] { throw std::string("s"); }));
    QUARV_ASSERT(quarv::check_no_throw([] {}));
    // quarv::panic surfaces as a quarv::Panic exception that assert_throws can catch.
    quarv::assert_throws<quarv::Panic>([] { quarv::panic("inner"); });
}

QUARV_TEST(printing_and_notes) {
    for (int row = 0; row < 3; ++row) {
        // The note is built with << and includes a std::vector; one note is written on each loop
        // pass.
        QUARV_INFO("row " << row << " of " << 3 << ": " << std::vector<int>{row});
        QUARV_CHECK(row < 3);
    }
    std::map<std::string, int> stock{{"plums", 2}};
    // print_value is applied to standard containers, tuples, variant, an empty optional, chrono,
    // filesystem, an error code, the enum, the user type, UTF-16, UTF-32 and wide strings, null
    // pointers and scalars.
    std::string printed = quarv::print_value(stock) + quarv::print_value(std::set<int>{1}) +
                          quarv::print_value(std::make_tuple(1, 'c', "s")) + quarv::print_value(std::make_pair(1, 2.5)) +
                          quarv::print_value(std::variant<int, std::string>(1)) +
                          quarv::print_value(std::optional<int>()) + quarv::print_value(std::chrono::milliseconds(5)) +
                          quarv::print_value(std::filesystem::path("/tmp")) +
                          quarv::print_value(std::make_error_code(std::errc::invalid_argument)) +
                          quarv::print_value(Shade::Dark) + quarv::print_value(Point{1, 2}) +
                          quarv::print_value(u"utf-16") + quarv::print_value(U"utf-32") + quarv::print_value(L"wide") +
                          quarv::print_value(nullptr) + quarv::print_value(static_cast<const int*>(nullptr)) +
                          quarv::print_value(-2.1000001) + quarv::print_value('x') + quarv::print_value(true);
    QUARV_ASSERT(!printed.empty());
}

QUARV_TEST(skips_itself) { quarv::skip("not on this machine"); }

// Test options follow the name: a timeout here, ignore and kind on the next test, and an expected
// panic message matching the panic text below.
QUARV_TEST(returns_a_result, quarv::timeout(std::chrono::seconds(30))) { return quarv::ok(); }

QUARV_TEST(ignored_test, quarv::ignore("reason"), quarv::kind(quarv::TestKind::Integration)) {}

QUARV_TEST(expects_a_panic, quarv::should_panic("boom")) { quarv::panic("boom"); }

QUARV_TEST(threads_inherit_checks) {
    // A check made inside a quarv::thread; CaptureScope is then constructed from the current
    // capture.
    quarv::thread worker([] { QUARV_CHECK(1 + 1 == 2); });
    worker.join();
    quarv::CaptureScope scope(quarv::current_capture());
}

static const std::vector<int> sizes = {0, 1, 2};
// Runs once for each of 0, 1 and 2, bound to n.
QUARV_TEST_CASES(grows, sizes, n) { QUARV_ASSERT(std::vector<int>(static_cast<std::size_t>(n)).size() == n); }

// A quarv::named entry sits next to a plain std::string in the same list.
static const std::vector<quarv::Named<std::string>> words = {quarv::named("empty", std::string()), std::string("x")};
QUARV_TEST_CASES(labelled, words, text, quarv::kind(quarv::TestKind::Unit)) { QUARV_ASSERT(text.size() < 2u); }

// Runs once with T = int and once with T = double.
QUARV_TEST_TYPES(default_is_zero, T, int, double) { QUARV_ASSERT(T{} == T{0}); }

struct Counter {
    int count = 0;
};
// The body reads the Counter member `count` directly.
QUARV_TEST_F(Counter, starts_at_zero) { QUARV_ASSERT(count == 0); }

QUARV_TEST(shares_and_sections) {
    QUARV_ASSERT(quarv::shared<Counter>().count >= 0);
    std::vector<int> stack{1};
    // Two sibling sections on the same `stack`, each starting from one element.
    QUARV_SECTION("pop") {
        stack.pop_back();
        QUARV_ASSERT(stack.empty());
    }
    QUARV_SECTION("push") {
        stack.push_back(2);
        QUARV_ASSERT(stack.size() == 2u);
    }
}

// The immediately invoked lambda registers a test and a benchmark during static initialisation,
// before main runs.
[[maybe_unused]] static const bool registered = [] {
    quarv::register_test("user/at run time", [] { QUARV_CHECK(true); });
    quarv::register_bench("user/bench at run time", [](quarv::Bencher& b) { b.iter([] { return 1; }); });
    return true;
}();

QUARV_BENCH(adds, b) {
    // Sets bytes_per_iter to 8 on the Bencher; black_box is applied to the constant 1 inside the
    // timed body.
    b.bytes_per_iter = 8;
    b.iter([] { return quarv::black_box(1) + 1; });
}

QUARV_BENCH(adds_ignored, b, quarv::ignore()) {
    b.iter([] { quarv::black_box_void(); });
}

}  // namespace user

// Names of the runner's entry and model, used the way a program with its own main() would.
[[maybe_unused]] static void builds_its_own_list() {
    // Never called; compiling it requires each of these names to exist with the shown signatures,
    // including the operators == and != and the addresses of both entry functions.
    quarv::TestDescAndFn test{quarv::TestDesc::named("adhoc::one"), quarv::TestFn::dynamic_test([] { return quarv::ok(); })};
    std::vector<quarv::TestDescAndFn> tests;
    tests.push_back(std::move(test));
    quarv::RunOptions options;
    options.show_output = false;
    (void)options;
    (void)quarv::Result::failure("x").is_ok();
    (void)quarv::sorted_registry().size();
    quarv::Summary summary{};
    (void)(summary == summary);
    quarv::ShouldPanic expectation = quarv::ShouldPanic::with_message("x");
    (void)(expectation != quarv::ShouldPanic::any());
    (void)&quarv::test_main;
    (void)&quarv::test_main_with_exit_callback;
}

// main has no return statement; the `int` main function returns 0 if control reaches its end.
int main(int argc, char** argv) { quarv::test_main_static(argc, argv); }
