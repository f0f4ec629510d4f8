#include "quarv/typed.hpp"

#include <map>
#include <string>

#include "platform/text_concat.hpp"

namespace quarv::detail {

std::vector<std::string> split_type_list(const char* spelled_types) {
    std::vector<std::string> names;
    std::string current;
    int depth = 0;
    auto finish = [&] {
        std::size_t first = current.find_first_not_of(' ');
        std::size_t last = current.find_last_not_of(' ');
        names.push_back(first == std::string::npos ? std::string() : current.substr(first, last - first + 1));
        current.clear();
    };
    for (const char* at = spelled_types; *at != '\0'; ++at) {
        char c = *at;
        if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
        if ((c == '>' || c == ')' || c == ']' || c == '}') && depth > 0) --depth;
        if (c == ',' && depth == 0) {
            finish();
            continue;
        }
        current += c;
    }
    finish();
    return names;
}

// The entries are built when the run starts, like those of the other registration
// macros: static initialisation only keeps the pointers.
TypedRegistrar::TypedRegistrar(const char* pretty_function, const char* identifier, const char* spelled_types,
                               SourceLocation where, const std::vector<StaticTestFn>& bodies) {
    defer_registration([pretty_function, identifier, spelled_types, where, bodies] {
        std::string base = test_name_from(pretty_function, identifier);
        std::vector<std::string> spelled = split_type_list(spelled_types);
        // A list the preprocessor split differently from the compiler (a comma inside a
        // template argument that the splitter misread) falls back to positions.
        bool by_spelling = spelled.size() == bodies.size();
        std::map<std::string, int> seen;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            std::string type = by_spelling ? spelled[i] : concat({"#", std::to_string(i + 1)});
            int count = ++seen[type];
            if (count > 1) type += concat({"#", std::to_string(count)});
            add_registry_entry(base + "::" + type, where, TestFn::static_test(bodies[i]), {});
        }
    });
}

}  // namespace quarv::detail
