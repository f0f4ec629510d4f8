// Example tests of the assertion vocabulary: expression assertions, non-fatal checks,
// exceptions, floating point, notes for tables, printing user types, and a skip at run
// time. Two tests fail on purpose to show the messages.
#include <quarv/quarv.hpp>

#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace recipes {

struct Quantity {
    double grams;
    bool operator==(const Quantity& other) const { return grams == other.grams; }
};
// How failure messages show a Quantity (found by argument-dependent lookup).
inline std::string quarv_show(const Quantity& q) { return quarv::print_value(q.grams) + " g"; }

namespace {
std::map<std::string, Quantity> pancakes() { return {{"flour", {250}}, {"milk", {500}}, {"sugar", {20}}}; }

std::optional<Quantity> find(const std::string& name) {
    auto all = pancakes();
    auto found = all.find(name);
    if (found == all.end()) return std::nullopt;
    return found->second;
}

Quantity scale(Quantity q, double factor) {
    if (factor <= 0) throw std::domain_error("factor must be positive");
    return {q.grams * factor};
}
}  // namespace

QUARV_TEST(finds_ingredients) {
    QUARV_ASSERT(find("flour"));
    QUARV_ASSERT(find("flour")->grams == 250);
    QUARV_ASSERT(!find("eggs"));
    QUARV_ASSERT(pancakes().size() >= 3u);
}

// Every failed check is reported, and the test goes on after each.
QUARV_TEST(scales_every_ingredient) {
    for (const auto& [name, quantity] : pancakes()) {
        QUARV_INFO("ingredient " << name);
        QUARV_CHECK(scale(quantity, 2).grams == 2 * quantity.grams);
        quarv::check_gt(scale(quantity, 0.5).grams, 0);
    }
}

QUARV_TEST(refuses_a_negative_factor) {
    auto error = quarv::assert_throws<std::domain_error>([] { scale({1}, -1); }, "positive");
    QUARV_CHECK(std::string(error.what()) == "factor must be positive");
}

QUARV_TEST(thirds_add_up) {
    double third = 1.0 / 3.0;
    QUARV_ASSERT(third + third + third == quarv::approx(1.0));
    quarv::assert_near(scale({100}, third).grams, 33.33, 0.01);
}

QUARV_TEST(needs_a_kitchen_scale) {
    bool scale_attached = false;
    if (!scale_attached) quarv::skip("no kitchen scale attached");
}

// Fails on purpose: the message shows both quantities through quarv_show.
QUARV_TEST(doubles_the_sugar) { QUARV_ASSERT(scale(pancakes()["sugar"], 2) == Quantity{45}); }

// Fails on purpose: two checks fail, both are shown, then the test fails.
QUARV_TEST(lists_the_shopping) {
    std::vector<std::string> list{"flour", "milk"};
    QUARV_CHECK(list == std::vector<std::string>({"flour", "milk", "sugar"}));
    quarv::check_eq(list.size(), 3u);
}

}  // namespace recipes
