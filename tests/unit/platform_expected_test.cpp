// Expected's hand-made storage: every copy, move and assignment between the value and
// the error side keeps exactly one live member (run under ASan, a slip shows as a leak,
// a double free or a read of a destroyed string).
#include <quarv/quarv.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/expected.hpp"

namespace platform_expected {

using quarv::detail::Expected;
using quarv::detail::unexpected;

// Strings too long for the small-string buffer, so that a lost or doubled one is a heap error.
using Text = Expected<std::string, std::string>;
const std::string long_value(64, 'v');
const std::string long_error(64, 'e');

std::string describe(const Text& text) { return text ? "value " + text.value() : "error " + text.error(); }

QUARV_TEST(copies_and_moves_keep_the_side_and_the_content) {
    Text value(long_value);
    Text error(unexpected(long_error));
    quarv::assert_eq(describe(value), "value " + long_value);
    quarv::assert_eq(describe(error), "error " + long_error);

    Text value_copy(value);
    Text error_copy(error);
    quarv::assert_eq(describe(value_copy), describe(value));
    quarv::assert_eq(describe(error_copy), describe(error));

    Text value_moved(std::move(value_copy));
    Text error_moved(std::move(error_copy));
    quarv::assert_eq(describe(value_moved), describe(value));
    quarv::assert_eq(describe(error_moved), describe(error));
}

QUARV_TEST(assignment_switches_between_value_and_error) {
    // Each row assigns `from` over `to`, by copy and by move.
    struct Row {
        bool to_value;
        bool from_value;
    };
    for (Row row : {Row{true, true}, Row{true, false}, Row{false, true}, Row{false, false}}) {
        auto make = [](bool is_value, const std::string& tag) {
            return is_value ? Text(long_value + tag) : Text(unexpected(long_error + tag));
        };
        Text copied = make(row.to_value, "old");
        const Text source = make(row.from_value, "new");
        copied = source;
        quarv::assert_eq(describe(copied), describe(source));

        Text moved = make(row.to_value, "old");
        Text temporary = make(row.from_value, "new");
        moved = std::move(temporary);
        quarv::assert_eq(describe(moved), describe(source));

        const Text& same = copied;
        copied = same;  // self-assignment keeps the content
        quarv::assert_eq(describe(copied), describe(source));
    }
}

QUARV_TEST(move_only_values_move_out) {
    using Owned = Expected<std::unique_ptr<int>, std::string>;
    static_assert(!std::is_copy_constructible_v<Owned>);
    Owned owned(std::make_unique<int>(7));
    Owned moved(std::move(owned));
    quarv::assert_true(moved.has_value());
    std::unique_ptr<int> taken = std::move(moved).value();
    quarv::assert_eq(*taken, 7);
}

}  // namespace platform_expected
