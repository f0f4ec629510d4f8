// Example tests: organising many related checks with tables, typed tests, fixtures,
// sections, shared state and tests registered at run time.
#include <quarv/quarv.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A tiny key-value store to test.
class Store {
public:
    void put(const std::string& key, int value) { m_values[key] = value; }
    bool erase(const std::string& key) { return m_values.erase(key) != 0; }
    std::size_t size() const { return m_values.size(); }
    int get(const std::string& key) const { return m_values.at(key); }

private:
    std::map<std::string, int> m_values;
};

int parse_int(const std::string& text) { return std::stoi(text); }

}  // namespace

namespace organising {

// One test per row, labelled by the row's printed value or, as here, its index:
// "organising::parses::0", "organising::parses::1", ...
static const std::vector<std::pair<std::string, int>> numbers = {{"42", 42}, {"-7", -7}, {"007", 7}};
QUARV_TEST_CASES(parses, numbers, row) { quarv::assert_eq(parse_int(row.first), row.second); }

// Rows named explicitly: "organising::rejects::empty", "organising::rejects::letters".
static const std::vector<quarv::Named<std::string>> garbage = {quarv::named("empty", std::string()),
                                                               quarv::named("letters", std::string("abc"))};
QUARV_TEST_CASES(rejects, garbage, text, quarv::should_panic()) { parse_int(text); }

// One test per type: "organising::starts_empty<int>", "organising::starts_empty<std::string>".
QUARV_TEST_TYPES(starts_empty, T, int, std::string) { quarv::assert_true(std::vector<T>{}.empty()); }

// A fixture: every test gets a fresh, filled store.
struct FilledStore {
    FilledStore() {
        store.put("a", 1);
        store.put("b", 2);
    }
    Store store;
};

QUARV_TEST_F(FilledStore, erases_a_key) {
    quarv::assert_true(store.erase("a"));
    quarv::assert_eq(store.size(), std::size_t{1});
}

// Sections: the body runs once per section, each time from a fresh store.
QUARV_TEST(store_sections) {
    Store store;
    store.put("k", 1);
    QUARV_SECTION("overwrite") {
        store.put("k", 2);
        quarv::assert_eq(store.get("k"), 2);
    }
    QUARV_SECTION("erase") {
        quarv::assert_true(store.erase("k"));
        quarv::assert_eq(store.size(), std::size_t{0});
    }
}

// State built once for the whole run, on first use.
struct Dictionary {
    Dictionary() {
        for (int i = 0; i < 1000; ++i) store.put("word" + std::to_string(i), i);
    }
    Store store;
};

QUARV_TEST(looks_up_in_the_shared_dictionary) {
    quarv::assert_eq(quarv::shared<Dictionary>().store.get("word500"), 500);
}

// Tests made from data when the program starts: one per line of a table.
const bool data_tests = [] {
    for (const char* line : {"1", "22", "333"}) {
        quarv::register_test(std::string("organising/data line ") + line,
                             [line] { quarv::assert_eq(std::to_string(parse_int(line)), std::string(line)); });
    }
    return true;
}();

}  // namespace organising
