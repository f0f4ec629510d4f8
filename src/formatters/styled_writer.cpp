/*
 * Implements StyledWriter's plain and coloured writes and the results sections printed at the end
 * of a run. write_results and write_flaky_results gather each test's name and non-empty output
 * into separate buffers. write_section_body then prints the outputs, repeats the section header
 * and lists the names sorted. Every piece goes through write_plain, so each is flushed unless the
 * writer is holding flushes.
 */
#include "formatters/styled_writer.hpp"
#include "platform/text_concat.hpp"

#include <algorithm>

namespace quarv::detail {

IoResult<> StyledWriter::write_plain(std::string_view text) {
    QUARV_TRY_IO(m_output.write_all(text));
    return flush_unless_held();
}

IoResult<> StyledWriter::write_pretty(std::string_view word, Colour colour) {
    // Colour codes are sent only when the output has a terminal and colour is enabled; otherwise
    // the word is written bare.
    Terminal* terminal = m_output.terminal();
    if (terminal && m_use_color) QUARV_TRY_IO(terminal->fg(colour));
    QUARV_TRY_IO(m_output.write_all(word));
    if (terminal && m_use_color) QUARV_TRY_IO(terminal->reset());
    return flush_unless_held();
}

std::string plural(std::size_t count, std::string_view word) {
    std::string text = std::to_string(count) + " " + std::string(word);
    // Any count but 1 takes the plural, so 0 gives "0 tests".
    if (count != 1) text += 's';
    return text;
}

// The part of a results section after its first header: the outputs (when any), the
// header again, then the names in byte order.
IoResult<> write_section_body(StyledWriter& out, std::string_view header, const std::string& outputs,
                              std::vector<std::string> names) {
    // Outputs are preceded by a blank line; with none, the repeated header follows directly. The
    // names arrive by value, so sorting leaves the caller's list untouched.
    if (!outputs.empty()) {
        QUARV_TRY_IO(out.write_plain("\n"));
        QUARV_TRY_IO(out.write_plain(outputs));
    }
    QUARV_TRY_IO(out.write_plain(header));
    std::sort(names.begin(), names.end());  // equal names are identical: stability is moot
    for (const std::string& name : names) QUARV_TRY_IO(out.write_plain("    " + name + "\n"));
    return {};
}

namespace {
// A results section: every name, then the output of each test that wrote something.
template <class List, class Entry>
IoResult<> write_results_section(StyledWriter& out, const List& list, std::string_view section, Entry entry) {
    std::string header = concat({"\n", section, ":\n"});
    // The header is written before any entry is looked at, so an empty list still prints a section
    // holding only its two headers.
    QUARV_TRY_IO(out.write_plain(header));
    std::vector<std::string> names;
    names.reserve(list.size());
    std::string outputs;
    for (const auto& item : list) {
        auto [name, captured] = entry(item);
        names.emplace_back(name);
        if (!captured.empty()) {
            outputs += "---- " + std::string(name) + " stdout ----\n";
            // Captured bytes pass through utf8_lossy so the console receives valid UTF-8.
            outputs += utf8_lossy(captured);
            outputs += '\n';
        }
    }
    return write_section_body(out, header, outputs, std::move(names));
}
}  // namespace

IoResult<> write_results(StyledWriter& out, const std::vector<FinishedTest>& list, std::string_view section) {
    return write_results_section(out, list, section, [](const FinishedTest& test) {
        return std::pair<std::string_view, const std::string&>(test.first.name.as_slice(), test.second);
    });
}

IoResult<> write_results(StyledWriter& out, const std::vector<PassedTest>& list, std::string_view section) {
    return write_results_section(out, list, section, [](const PassedTest& test) {
        return std::pair<std::string_view, const std::string&>(test.name.as_slice(), test.captured_output);
    });
}

IoResult<> write_flaky_results(StyledWriter& out, const std::vector<FlakyTest>& list) {
    if (list.empty()) return {};
    const std::string header = "\nflaky:\n";
    QUARV_TRY_IO(out.write_plain(header));
    std::vector<std::string> names;
    std::string outputs;
    for (const FlakyTest& test : list) {
        std::string name(test.descriptor.name.as_slice());
        // The passing attempt follows all failed ones, so two failed attempts give "(passed on
        // attempt 3)".
        names.push_back(name + " (passed on attempt " + std::to_string(test.failed_attempts.size() + 1) + ")");
        for (std::size_t i = 0; i < test.failed_attempts.size(); ++i) {
            const FailedAttempt& attempt = test.failed_attempts[i];
            std::string text = attempt.captured_output;
            // The note is appended straight after the captured output with no separating line
            // feed. An attempt with neither output nor note gets no block, though its number still
            // counts toward later attempts.
            if (attempt.outcome.kind() == TestResult::Kind::FailedWithMessage) text += "note: " + attempt.outcome.message();
            if (attempt.outcome.kind() == TestResult::Kind::FailedTimeLimit) text += "note: time limit exceeded";
            if (text.empty()) continue;
            outputs += "---- " + name + " attempt " + std::to_string(i + 1) + " stdout ----\n";
            outputs += utf8_lossy(text);
            outputs += '\n';
        }
    }
    return write_section_body(out, header, outputs, std::move(names));
}

}  // namespace quarv::detail
