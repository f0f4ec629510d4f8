// The out-of-line half of assertions and checks: the messages, and the one path every
// failure takes (thrown for an assertion, recorded in the running test for a check).
#include "quarv/checks.hpp"

#include <vector>

#include "platform/capture.hpp"
#include "platform/panic_report.hpp"
#include "quarv/assert.hpp"
#include "quarv/info.hpp"

namespace quarv::detail {

namespace {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// One diff line: the marker and the line's text escaped like a quoted string's inside.
void append_diff_line(std::string& out, char marker, std::string_view line) {
    std::string quoted = print_text(line);
    out += "\n    ";
    out += marker;
    out.append(quoted, 1, quoted.size() - 2);
}

// Longer texts than this are not diffed line by line: the table would grow quadratically.
constexpr std::size_t max_diff_lines = 500;

}  // namespace

void raise_failure(std::string message, SourceLocation where) {
    message += current_notes();
    throw Panic(std::move(message), where);
}

void report_failure(Mode mode, std::string message, SourceLocation where) {
    if (mode == Mode::Assert) raise_failure(std::move(message), where);
    message += current_notes();
    CaptureHandle test = current_capture();
    std::string report = check_report(source_position(where.file, where.line, where.column), message);
    // Outside a running test nothing would ever read the record: fail like an assertion.
    if (!test || !test->record_failed_check(message)) throw Panic(std::move(message), where);
    write_runner_report(report);
}

std::string comparison_message(Mode mode, std::string_view expression, const std::string& left,
                               const std::string& right, const std::string& extra) {
    std::string message = mode == Mode::Assert ? "assertion `" : "check `";
    message += expression;
    message += "` failed\n  left: ";
    message += left;
    message += "\n right: ";
    message += right;
    if (!extra.empty()) {
        message += '\n';
        message += extra;
    }
    return message;
}

std::string text_difference(std::string_view left, std::string_view right) {
    if (left.find('\n') == std::string_view::npos && right.find('\n') == std::string_view::npos) return {};
    std::vector<std::string_view> a = split_lines(left);
    std::vector<std::string_view> b = split_lines(right);
    if (a.size() > max_diff_lines || b.size() > max_diff_lines) return {};
    // Longest common subsequence of lines, filled from the ends.
    std::vector<std::vector<unsigned>> common(a.size() + 1, std::vector<unsigned>(b.size() + 1, 0));
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::string out = "  diff: -left +right";
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            append_diff_line(out, ' ', a[i++]);
            ++j;
        } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
            append_diff_line(out, '-', a[i++]);
        } else {
            append_diff_line(out, '+', b[j++]);
        }
    }
    return out;
}

std::string index_difference(std::size_t index, std::size_t left_size, std::size_t right_size, bool sizes_known) {
    std::string out = "  diff: first difference at index " + std::to_string(index);
    if (sizes_known && left_size != right_size) {
        out += " (left has " + std::to_string(left_size) + " elements, right has " + std::to_string(right_size) + ")";
    }
    return out;
}

}  // namespace quarv::detail
