#include "quarv/table.hpp"

#include "platform/utf8.hpp"
#include "platform/text_concat.hpp"

namespace quarv::detail {

namespace {

constexpr std::size_t max_printed_label = 40;

// A label may stand in a test name when it is valid UTF-8, not empty, has no control
// characters and no "::" (which would read as one more level of the name).
bool usable_label(std::string_view text) {
    if (text.empty() || !is_valid_utf8(text) || text.find("::") != std::string_view::npos) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        std::size_t length = decode_utf8(text.substr(pos), cp);
        if (length == 0 || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return false;
        pos += length;
    }
    return true;
}

std::string padded_index(std::size_t index, std::size_t width) {
    std::string digits = std::to_string(index);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

}  // namespace

std::vector<std::string> table_case_labels(const std::vector<CaseLabel>& cases) {
    std::size_t width = std::to_string(cases.empty() ? 0 : cases.size() - 1).size();
    std::vector<std::string> labels;
    std::vector<bool> from_value;
    labels.reserve(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::optional<std::string>& text = cases[i].text;
        bool usable = text && usable_label(*text) && (cases[i].explicit_label || text->size() <= max_printed_label);
        labels.push_back(usable ? *text : padded_index(i, width));
        from_value.push_back(usable);
    }
    bool ordered = true;
    for (std::size_t i = 1; i < labels.size() && ordered; ++i) ordered = labels[i - 1] < labels[i];
    if (ordered) return labels;
    // Equal-width indices decide the byte order before the label is reached.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        std::string prefixed = concat({"#", padded_index(i, width)});
        if (from_value[i]) prefixed += " " + labels[i];
        labels[i] = std::move(prefixed);
    }
    return labels;
}

namespace {

// The body of one case: element `index` of a table, run by the table's own function.
struct TableCaseCall {
    TableView view;
    std::size_t index;
    Result (*run)(const void*, std::size_t);
    Result operator()() const { return run(view.table, index); }
};

}  // namespace

TableRegistrar::TableRegistrar(TableView (*view)(), std::vector<CaseLabel> (*labels)(const void*),
                               Result (*run)(const void*, std::size_t), const char* pretty_function,
                               const char* identifier, SourceLocation where,
                               std::initializer_list<Attribute> attributes) {
    std::string base = test_name_from(pretty_function, identifier);
    std::vector<Attribute> kept(attributes);
    defer_registration([view, labels, run, base = std::move(base), where, kept = std::move(kept)] {
        TableView table = view();
        std::vector<std::string> names = table_case_labels(labels(table.table));
        for (std::size_t i = 0; i < names.size(); ++i) {
            add_registry_entry(base + "::" + names[i], where, TestFn::registered_test(TableCaseCall{table, i, run}),
                               kept);
        }
    });
}

}  // namespace quarv::detail
