// The open notes of each thread form a stack threaded through the scopes themselves.
#include "quarv/info.hpp"

namespace quarv::detail {

namespace {
thread_local InfoScope* t_innermost = nullptr;
}

InfoScope::InfoScope(std::string note) : m_note(std::move(note)), m_outer(t_innermost) { t_innermost = this; }

InfoScope::~InfoScope() { t_innermost = m_outer; }

std::string current_notes() {
    std::string lines;
    for (const InfoScope* scope = t_innermost; scope != nullptr; scope = scope->m_outer) {
        lines.insert(0, "\n  note: " + scope->m_note);
    }
    return lines;
}

}  // namespace quarv::detail
