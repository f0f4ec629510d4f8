// Notes attached to failures: the context a loop or helper is in.
//
//   for (const Row& row : rows) { QUARV_INFO("row " << row.id << " of " << rows.size());
//                                 QUARV_CHECK(parse(row.text) == row.expected); }
//
// QUARV_INFO(message) opens a note that lasts until the end of the enclosing scope. Every
// assertion, check and panic that fails on the same thread while the note is open shows
// it under its message ("  note: row 3 of 25"), outer notes first. The message is built
// from its pieces joined by <<: text is added as it is, any other value through
// quarv::print_value. Notes belong to their thread; threads a test starts have their own.
#pragma once

#include "quarv/language_check.hpp"

#include <string>
#include <type_traits>

#include "quarv/print.hpp"

namespace quarv {
namespace detail {

// One open note on the calling thread, from construction to destruction.
class InfoScope {
public:
    explicit InfoScope(std::string note);
    ~InfoScope();
    InfoScope(const InfoScope&) = delete;
    InfoScope& operator=(const InfoScope&) = delete;

private:
    std::string m_note;
    InfoScope* m_outer;
    friend std::string current_notes();
};

// The "  note: ..." lines of the calling thread's open notes, outermost first.
std::string current_notes();

// Collects the pieces of a note.
class InfoText {
public:
    template <class T>
    InfoText& operator<<(const T& piece) {
        if constexpr (std::is_same_v<typename TextOf<T>::Char, char>) {
            if constexpr (std::is_pointer_v<T>) {
                m_text += piece == nullptr ? "nullptr" : piece;
            } else {
                m_text += piece;
            }
        } else if constexpr (std::is_same_v<T, char>) {
            m_text += piece;
        } else {
            m_text += print_value(piece);
        }
        return *this;
    }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text{};
};

}  // namespace detail
}  // namespace quarv

#define QUARV_DETAIL_INFO_CAT2(a, b) a##b
#define QUARV_DETAIL_INFO_CAT(a, b) QUARV_DETAIL_INFO_CAT2(a, b)
#define QUARV_INFO(...)                                                         \
    const ::quarv::detail::InfoScope QUARV_DETAIL_INFO_CAT(quarv_info_, __LINE__)( \
        (::quarv::detail::InfoText() << __VA_ARGS__).take())
