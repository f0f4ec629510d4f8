#include "authoring/section_run.hpp"

#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "execution/caught_failure.hpp"
#include "platform/capture.hpp"
#include "platform/panic_report.hpp"
#include "quarv/section.hpp"

namespace quarv::detail {

namespace {

// One section met while running a body: its children are the sections met inside it.
// A section is done when it failed, or when it ran and every child is done.
struct SectionNode {
    std::string name;
    SourceLocation where;
    std::vector<std::unique_ptr<SectionNode>> children;
    bool done = false;
    bool entered_child = false;  // one of the children was entered in the current pass
};

// The sections of the running body, kept across its passes.
struct SectionRun {
    SectionNode root;
    std::vector<SectionNode*> stack;       // the sections entered and not yet left, outermost first
    std::vector<SectionNode*> pass_path;   // the innermost path entered in this pass
    bool progress = false;                 // some section became done in this pass
};

thread_local SectionRun* t_section_run = nullptr;

bool same_place(const SourceLocation& a, const SourceLocation& b) {
    return a.line == b.line && a.column == b.column && std::strcmp(a.file, b.file) == 0;
}

SectionNode& child_named(SectionNode& parent, std::string_view name, const SourceLocation& where) {
    for (auto& child : parent.children) {
        if (child->name == name && same_place(child->where, where)) return *child;
    }
    parent.children.push_back(std::make_unique<SectionNode>());
    SectionNode& child = *parent.children.back();
    child.name = std::string(name);
    child.where = where;
    return child;
}

bool all_done(const SectionNode& node) {
    for (const auto& child : node.children) {
        if (!child->done) return false;
    }
    return true;
}

// "\"outer\" / \"inner\"", the way failures name a section.
std::string path_text(const std::vector<SectionNode*>& path) {
    std::string text;
    for (const SectionNode* node : path) {
        if (!text.empty()) text += " / ";
        text += '"' + node->name + '"';
    }
    return text;
}

// Writes the failure report of one failed pass to the test's standard error.
void report_failed_pass(const std::vector<SectionNode*>& path, const SectionRun& run,
                        const std::optional<std::string>& raised_at, const std::string& shown) {
    const SourceLocation& fallback = path.empty() ? run.root.children.front()->where : path.back()->where;
    std::string location = raised_at ? *raised_at : source_position(fallback.file, fallback.line, fallback.column);
    std::string where_in_body = path.empty() ? std::string("outside any section") : "in section " + path_text(path);
    write_runner_report(panic_report(location, shown + "\n" + where_in_body));
}

}  // namespace

SectionGuard::SectionGuard(std::string_view name, SourceLocation where) : m_exceptions(std::uncaught_exceptions()) {
    SectionRun* run = t_section_run;
    if (run == nullptr) {
        m_entered = true;
        return;
    }
    SectionNode& parent = run->stack.empty() ? run->root : *run->stack.back();
    SectionNode& node = child_named(parent, name, where);
    if (node.done || parent.entered_child) return;
    parent.entered_child = true;
    node.entered_child = false;
    run->stack.push_back(&node);
    m_entered = true;
    m_tracked = true;
}

SectionGuard::~SectionGuard() {
    SectionRun* run = t_section_run;
    if (!m_tracked || run == nullptr || run->stack.empty()) return;
    SectionNode& node = *run->stack.back();
    // A failure finishes the innermost section it leaves. The sections around it stay
    // unfinished: the failure skipped the rest of their code, which may hold children
    // that no pass has met yet.
    bool unwinding = std::uncaught_exceptions() > m_exceptions;
    bool failed_here = unwinding && run->pass_path.empty();
    if (run->pass_path.empty()) run->pass_path = run->stack;
    if (!node.done && (failed_here || (!unwinding && all_done(node)))) {
        node.done = true;
        run->progress = true;
    }
    run->stack.pop_back();
}

Result run_sections(const std::function<Result()>& pass) {
    SectionRun run;
    SectionRun* outer = t_section_run;
    t_section_run = &run;
    struct Restore {
        SectionRun* previous;
        ~Restore() { t_section_run = previous; }
    } restore{outer};

    std::vector<std::string> failed;
    while (true) {
        run.root.entered_child = false;
        run.stack.clear();
        run.pass_path.clear();
        run.progress = false;
        std::optional<std::string> returned;
        bool threw = false;
        try {
            Result result = pass();
            if (!result.is_ok()) returned = result.take_error();
        } catch (...) {
            // A body without sections fails exactly as it would without this loop.
            if (run.root.children.empty()) throw;
            threw = true;
            CaughtException caught = classify_current_exception();
            report_failed_pass(run.pass_path, run, caught.location, caught.shown);
        }
        if (run.root.children.empty()) return returned ? fail(std::move(*returned)) : ok();
        if (returned) report_failed_pass(run.pass_path, run, std::nullopt, *returned);
        if (threw || returned) failed.push_back(run.pass_path.empty() ? "outside any section" : path_text(run.pass_path));
        // A pass that finished no section would repeat itself: the body chose its sections
        // differently from one run to the next, or failed before reaching any of them.
        if (all_done(run.root) || !run.progress) break;
    }
    if (failed.empty()) return ok();
    if (failed.size() == 1) return fail("section " + failed.front() + " failed");
    std::string message = std::to_string(failed.size()) + " sections failed: ";
    for (std::size_t i = 0; i < failed.size(); ++i) message += (i ? ", " : "") + failed[i];
    return fail(message);
}

}  // namespace quarv::detail
