/*
 * Implements the small members of TestName, TestDesc and TestFn: aligned copies of names, right
 * padding to a column, the mode label of a test, and turning a benchmark into a single run as a
 * test.
 */
#include "quarv/test_desc.hpp"

namespace quarv {

TestName TestName::with_padding(NamePadding padding) const {
    if (!m_owned) return TestName(Kind::AlignedName, m_static, nullptr, padding);
    // An owned name is copied into a new shared string instead of sharing the original.
    return TestName(Kind::AlignedName, {}, std::make_shared<const std::string>(*m_owned), padding);
}

std::string TestDesc::padded_name(std::size_t column_count, NamePadding align) const {
    std::string text(name.as_slice());
    // Only PadRight pads, and a name at least column_count long is left as it is.
    if (align == NamePadding::PadRight && text.size() < column_count) text.append(column_count - text.size(), ' ');
    return text;
}

std::optional<std::string_view> TestDesc::test_mode() const {
    if (ignore) return std::nullopt;
    // ignore is checked first, so an ignored test shows no mode even when it should panic.
    if (should_panic.kind != ShouldPanic::Kind::NotExpected) return "should panic";
    if (compile_fail) return "compile fail";
    if (compile_only) return "compile";
    return std::nullopt;
}

TestFn TestFn::into_bench_as_test() && {
    switch (m_kind) {
        case Kind::StaticBench: return TestFn(Kind::StaticBenchAsTest, std::move(m_body), m_registered);
        case Kind::DynamicBench: return TestFn(Kind::DynamicBenchAsTest, std::move(m_body), m_registered);
        default: return std::move(*this);
    }
}

}  // namespace quarv
