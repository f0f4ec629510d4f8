// The JUnit report: the declaration at run start, the one-line document at the end,
// elements by result kind, escaping, and the unsupported listing operations.
#include <quarv/quarv.hpp>

#include <algorithm>
#include <optional>

#include "formatters/junit_formatter.hpp"
#include "platform/utf8.hpp"
#include "formatters_recording.hpp"

namespace formatters_junit {

using formatters_support::Record;
using formatters_support::recording_location;
using quarv::detail::ConsoleTestState;
using quarv::detail::Duration;
using quarv::detail::JunitFormatter;
using quarv::detail::TestExecTime;
using quarv::detail::TestResult;

// Written by write_run_start; the closing tail ends every finished document.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string closing = "<system-out/><system-err/></testsuite></testsuites>\n";

// The formatter writes into record's text. state supplies the counts and options that the finish
// reads.
struct Harness {
    std::shared_ptr<Record> record = std::make_shared<Record>();
    JunitFormatter formatter{recording_location(record)};
    ConsoleTestState state;

    void result(quarv::TestDesc desc, const TestResult& outcome, std::string output = "",
                std::optional<TestExecTime> time = std::nullopt) {
        // Every write_result here must succeed; the results are only buffered until the finish.
        quarv::assert_true(formatter.write_result(desc, outcome, time, output, state).has_value());
    }
};

// errors is always 0 in these documents; note the space before ">".
std::string suite_tag(int failures, int tests, int skipped) {
    return "<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" + std::to_string(failures) +
           "\" tests=\"" + std::to_string(tests) + "\" skipped=\"" + std::to_string(skipped) + "\" >";
}

QUARV_TEST(zero_tests_document) {
    Harness h;
    // Starting a run writes the declaration alone, whatever the counts passed.
    quarv::assert_true(h.formatter.write_run_start(0, 7).has_value());
    quarv::assert_eq(h.record->text, declaration);
    auto success = h.formatter.write_run_finish(h.state);
    // With no failures the finish reports success as true.
    quarv::assert_true(success.has_value() && *success);
    quarv::assert_eq(h.record->text, declaration + "<testsuites>" + suite_tag(0, 0, 0) + closing);
}

QUARV_TEST(elements_by_result_kind) {
    Harness h;
    (void)h.formatter.write_run_start(7, std::nullopt);
    h.result(quarv::TestDesc::named("m::ok"), TestResult::passed(), "quiet\n", TestExecTime{Duration{2, 0}});
    h.result(quarv::TestDesc::named("top"), TestResult::failed(), "a]]>b\n\nc", TestExecTime{Duration{0, 1500000}});
    h.result(quarv::TestDesc::named("m::n::msg"), TestResult::failed_with_message("left: \"1\"\n<right> & 'x'\t!"));
    h.result(quarv::TestDesc::named("m::slow"), TestResult::failed_time_limit(), "not shown");
    h.result(quarv::TestDesc::named("m::skip"), TestResult::ignored());
    quarv::detail::BenchOutcome outcome;
    outcome.summary.sum = 12345.5;
    h.result(quarv::TestDesc::named("b::fast"), TestResult::benchmarked(outcome));
    quarv::TestDesc doc = quarv::TestDesc::named("src/w.cc - Widget (line 3)");
    doc.test_kind = quarv::TestKind::Doc;
    h.result(doc, TestResult::passed());
    // Seven results are buffered, yet only the declaration has been written.
    quarv::assert_eq(h.record->text, declaration);  // nothing before the run ends

    // The suite tag's counts come from state, not from the results written.
    h.state.total = 7;
    h.state.failed = 3;
    h.state.ignored = 1;
    auto success = h.formatter.write_run_finish(h.state);
    quarv::assert_true(success.has_value() && !*success);
    // The passing output is absent without show_output, and "]]>" is split across two CDATA
    // sections. A top-level name gets classname "crate", the ignored test gets no element, the
    // benchmark's time is its summary sum, and the doc test splits at " - ".
    quarv::assert_eq(h.record->text,
                     declaration + "<testsuites>" + suite_tag(3, 7, 1) +
                         "<testcase classname=\"m\" name=\"ok\" time=\"2\"/>"
                         "<testcase classname=\"crate\" name=\"top\" time=\"0.0015\"><failure type=\"assert\"/>"
                         "<system-out><![CDATA[a]]]]><![CDATA[>b]]>&#xA;&#xA;<![CDATA[c]]></system-out></testcase>"
                         "<testcase classname=\"m::n\" name=\"msg\" time=\"0\">"
                         "<failure message=\"left: &quot;1&quot;&#xA;&lt;right&gt; &amp; &apos;x&apos;&#x9;!\" "
                         "type=\"assert\"/></testcase>"
                         "<testcase classname=\"m\" name=\"slow\" time=\"0\"><failure type=\"timeout\"/></testcase>"
                         "<testcase classname=\"benchmark::b\" name=\"fast\" time=\"12345.5\" />"
                         "<testcase classname=\"src/w.cc\" name=\"Widget (line 3)\" time=\"0\"/>" +
                         closing);
    // The buffer was emptied: a second finish writes no test case.
    h.record->text.clear();
    (void)h.formatter.write_run_finish(h.state);
    // The declaration is not repeated, and the suite closes with no test cases.
    quarv::assert_eq(h.record->text, "<testsuites>" + suite_tag(3, 7, 1) + closing);
}

// With show_output set, passing output appears; empty output still gives a self-closing element.
// Output ending in a line feed ends with an empty CDATA section.
QUARV_TEST(passing_output_only_with_show_output) {
    Harness h;
    h.state.run_options.show_output = true;
    h.result(quarv::TestDesc::named("a::p"), TestResult::passed(), "hi\n");
    h.result(quarv::TestDesc::named("a::q"), TestResult::passed(), "");
    h.state.total = 2;
    (void)h.formatter.write_run_finish(h.state);
    quarv::assert_eq(h.record->text, "<testsuites>" + suite_tag(0, 2, 0) +
                                         "<testcase classname=\"a\" name=\"p\" time=\"0\"><system-out><![CDATA[hi]]>&#xA;"
                                         "<![CDATA[]]></system-out></testcase>"
                                         "<testcase classname=\"a\" name=\"q\" time=\"0\"/>" +
                                         closing);
}

// Characters XML 1.0 forbids never reach the document, not even inside CDATA.
QUARV_TEST(forbidden_characters_are_replaced) {
    Harness h;
    // ESC, 0xFF, 0x01, NUL and the truncated 0xC3 each become U+FFFD, the bytes EF BF BD, in names
    // and in output alike.
    h.result(quarv::TestDesc::named("e\x1bsc::n\xfful"), TestResult::failed(), std::string("\x01\x00<?x\xc3", 6));
    h.state.total = 1;
    h.state.failed = 1;
    (void)h.formatter.write_run_finish(h.state);
    const std::string r = "\xEF\xBF\xBD";
    quarv::assert_eq(h.record->text, "<testsuites>" + suite_tag(1, 1, 0) + "<testcase classname=\"e" + r +
                                         "sc\" name=\"n" + r + "ul\" time=\"0\"><failure type=\"assert\"/>"
                                         "<system-out><![CDATA[" + r + r + "<]]><![CDATA[?x" + r +
                                         "]]></system-out></testcase>" + closing);
}

// All three listing calls fail with NotFound and the same message, and none of them writes
// anything.
QUARV_TEST(listing_operations_are_not_supported) {
    Harness h;
    quarv::detail::ConsoleTestDiscoveryState discovery;
    auto start = h.formatter.write_discovery_start();
    auto found = h.formatter.write_test_discovered(quarv::TestDesc::named("x"), "test");
    auto finish = h.formatter.write_discovery_finish(discovery);
    for (const auto* r : {&start, &found, &finish}) {
        quarv::assert_true(!r->has_value());
        quarv::assert_true(r->error().kind == quarv::detail::IoErrorKind::NotFound);
        quarv::assert_eq(r->error().message, std::string("not yet implemented!"));
    }
    quarv::assert_eq(h.record->text, std::string());
}

QUARV_TEST(merged_doctests_report) {
    Harness h;
    // Times use the shortest form, so 2.0 prints as "2".
    quarv::assert_true(h.formatter.write_merged_doctests_times(2.0, 0.125).has_value());
    quarv::assert_eq(h.record->text, std::string("<report total_time=\"2\" compilation_time=\"0.125\"></report>\n"));
}

}  // namespace formatters_junit

namespace formatters_junit {

namespace {
// Reads CDATA output back the way an XML parser does: section contents end at the first
// "]]>", "&#xA;" between sections is a line feed, an empty comment adds nothing. Empty when the text is not made of
// those two pieces.
std::optional<std::string> read_cdata(std::string_view xml, std::size_t* longest_section) {
    std::string text;
    *longest_section = 0;
    // Consumes one piece at a time from the front; any other text makes the whole result nullopt.
    while (!xml.empty()) {
        if (xml.substr(0, 5) == "&#xA;") {
            text += '\n';
            xml.remove_prefix(5);
        } else if (xml.substr(0, 7) == "<!---->") {
            xml.remove_prefix(7);
        } else if (xml.substr(0, 9) == "<![CDATA[") {
            // The search starts after the 9-byte opener, and the first "]]>" ends the section, as
            // a parser would end it.
            std::size_t end = xml.find("]]>", 9);
            if (end == std::string_view::npos) return std::nullopt;
            text.append(xml.substr(9, end - 9));
            *longest_section = std::max(*longest_section, end - 9);
            xml.remove_prefix(end + 3);
        } else {
            return std::nullopt;
        }
    }
    return text;
}
}  // namespace

// Every text comes back unchanged, including section markers of its own next to line
// feeds, and long text is cut into sections of bounded size at character boundaries.
QUARV_TEST(cdata_reads_back_as_the_same_text) {
    // The texts contain their own CDATA openers, closers and "<?", next to line feeds, as well as
    // multi-byte characters that a short limit could cut.
    const std::string texts[] = {
        "", "\n", "\n\n", "<![CDATA[\n", "<![CDATA[]]>", "x<![CDATA[\n]]>\n<![CDATA[", "]]]]>>", "<?<?" "?>]]>\n",
        "a]]>\n<?b", "<![CDATA[<![CDATA[\n\n", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80 end",
    };
    for (const std::string& text : texts) {
        // A limit of 1 MiB rarely splits these texts; a limit of 3 bytes splits them often, inside
        // multi-byte characters too.
        for (std::size_t limit : {std::size_t(1) << 20, std::size_t(3)}) {
            std::size_t longest = 0;
            std::string xml = quarv::detail::str_to_cdata(text, limit);
            auto back = read_cdata(xml, &longest);
            quarv::assert_true(back.has_value(), "not CDATA: " + xml);
            quarv::assert_eq(*back, text);
            // Three bytes, plus the rest of a four-byte character, plus a split marker.
            quarv::assert_true(longest <= limit + 4, "section too long in " + xml);
            quarv::assert_true(quarv::detail::is_valid_utf8(xml), "a character was cut: " + xml);
        }
    }
    std::size_t longest = 0;
    // 3 MiB of 'x' with the default limit gives sections of exactly 1 MiB, as the final assertion
    // checks.
    std::string big(3u << 20, 'x');
    auto back = read_cdata(quarv::detail::str_to_cdata(big), &longest);
    quarv::assert_true(back == big);
    quarv::assert_eq(longest, std::size_t(1) << 20);
}

}  // namespace formatters_junit
