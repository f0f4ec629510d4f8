#include "quarv/registry.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>

namespace quarv {

std::vector<TestDescAndFn>& registry() {
    static std::vector<TestDescAndFn> entries;
    return entries;
}

namespace {
std::vector<std::function<void()>>& deferred_registrations() {
    static std::vector<std::function<void()>> pending;
    return pending;
}
}  // namespace

std::vector<TestDescAndFn> sorted_registry() {
    // An expansion may defer more work; take the list each round until it stays empty.
    while (!deferred_registrations().empty()) {
        std::vector<std::function<void()>> pending = std::move(deferred_registrations());
        deferred_registrations().clear();
        for (auto& expand : pending) expand();
    }
    std::vector<TestDescAndFn> entries = registry();
    std::stable_sort(entries.begin(), entries.end(), [](const TestDescAndFn& a, const TestDescAndFn& b) {
        return a.descriptor.name.as_slice() < b.descriptor.name.as_slice();
    });
    return entries;
}

namespace detail {

void defer_registration(std::function<void()> expand) { deferred_registrations().push_back(std::move(expand)); }

namespace {
// Registered names live as long as the program, so descriptors refer to them as static text.
std::string_view intern(std::string name) {
    static std::deque<std::string> names;
    return names.emplace_back(std::move(name));
}

// Anonymous namespaces as g++ and clang spell them.
bool is_anonymous(std::string_view component) {
    return component == "{anonymous}" || component == "(anonymous namespace)";
}

// The qualified name inside a spelled tag type ("... [with T = a::b::Tag]" or
// "... [T = a::b::Tag]"), or nothing when the text is not of that form.
std::optional<std::string_view> tag_type_name(std::string_view text) {
    std::size_t open = text.rfind('[');
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t equals = text.find("T = ", open);
    if (equals == std::string_view::npos) return std::nullopt;
    std::size_t begin = equals + 4;
    std::size_t end = text.find_first_of(";]", begin);
    return text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

// The qualified name of the function in "quarv::detail::QualifiedFunctionName ns1::ns2::f()".
std::string_view function_name(std::string_view text) {
    std::size_t start = text.find(' ');
    start = start == std::string_view::npos ? 0 : start + 1;
    std::size_t paren = text.find('(', start);
    // The "(anonymous namespace)" component contains a parenthesis: skip past it.
    while (paren != std::string_view::npos && text.compare(paren, 21, "(anonymous namespace)") == 0) {
        paren = text.find('(', paren + 21);
    }
    return text.substr(start, paren == std::string_view::npos ? std::string_view::npos : paren - start);
}
}  // namespace

std::string test_name_from(const char* pretty_function, const char* identifier) {
    std::string_view text(pretty_function);
    std::string_view qualified = tag_type_name(text).value_or(function_name(text));
    std::string name;
    std::size_t pos = 0;
    while (true) {
        std::size_t sep = qualified.find("::", pos);
        if (sep == std::string_view::npos) break;  // the last component is the generated tag or function
        std::string_view component = qualified.substr(pos, sep - pos);
        if (!component.empty() && !is_anonymous(component)) {
            name.append(component);
            name.append("::");
        }
        pos = sep + 2;
    }
    name.append(identifier);
    return name;
}

Registrar::Registrar(const char* pretty_function, const char* identifier, SourceLocation where, TestFn body,
                     std::initializer_list<Attribute> attributes) {
    add_registry_entry(test_name_from(pretty_function, identifier), where, std::move(body), attributes);
}

void add_registry_entry(std::string name, SourceLocation where, TestFn body, const std::vector<Attribute>& attributes) {
    TestDesc desc;
    desc.name = TestName::static_name(intern(std::move(name)));
    desc.source_path = where.file;
    desc.start_line = desc.end_line = where.line;
    desc.start_col = desc.end_col = where.column;
    for (const Attribute& attribute : attributes) {
        switch (attribute.what) {
            case Attribute::Kind::Ignore:
                desc.ignore = true;
                desc.ignore_message = attribute.text;
                break;
            case Attribute::Kind::ShouldPanic:
                desc.should_panic = attribute.text ? ShouldPanic::with_message(*attribute.text) : ShouldPanic::any();
                break;
            case Attribute::Kind::SetKind: desc.test_kind = attribute.test_kind; break;
            case Attribute::Kind::Retries: desc.retries = attribute.count; break;
            case Attribute::Kind::Timeout: desc.timeout = attribute.limit; break;
        }
    }
    registry().push_back(TestDescAndFn{std::move(desc), std::move(body)});
}

}  // namespace detail
}  // namespace quarv
