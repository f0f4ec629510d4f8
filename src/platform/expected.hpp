// A value or an error: the way fallible operations report failure inside the runner.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quarv::detail {

template <class E>
struct Unexpected {
    E error;
};
template <class E>
Unexpected<std::decay_t<E>> unexpected(E&& error) {
    return {std::forward<E>(error)};
}

// Holds exactly one of a value and an error, in a plain tagged union: the runner uses
// dozens of these types, and a tagged union costs the compiler far less per type than a
// general-purpose variant would.
template <class T, class E>
class [[nodiscard]] Expected {
    // Assignment destroys the old content before moving the new one in; a move that
    // could throw would leave neither.
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_constructible_v<E>,
                  "Expected holds only types that move without throwing");

public:
    Expected(T value) : m_has_value(true) { std::construct_at(&m_value, std::move(value)); }
    template <class G>
    Expected(Unexpected<G> error) : m_has_value(false) {
        std::construct_at(&m_error, std::move(error.error));
    }
    Expected(const Expected& other)
        requires(std::is_copy_constructible_v<T> && std::is_copy_constructible_v<E>)
        : m_has_value(other.m_has_value) {
        if (m_has_value) {
            std::construct_at(&m_value, other.m_value);
        } else {
            std::construct_at(&m_error, other.m_error);
        }
    }
    Expected(Expected&& other) noexcept : m_has_value(other.m_has_value) {
        if (m_has_value) {
            std::construct_at(&m_value, std::move(other.m_value));
        } else {
            std::construct_at(&m_error, std::move(other.m_error));
        }
    }
    Expected& operator=(const Expected& other)
        requires(std::is_copy_constructible_v<T> && std::is_copy_constructible_v<E>)
    {
        if (this != &other) {
            Expected copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Expected& operator=(Expected&& other) noexcept {
        if (this != &other) {
            destroy();
            m_has_value = other.m_has_value;
            if (m_has_value) {
                std::construct_at(&m_value, std::move(other.m_value));
            } else {
                std::construct_at(&m_error, std::move(other.m_error));
            }
        }
        return *this;
    }
    ~Expected() { destroy(); }

    bool has_value() const noexcept { return m_has_value; }
    explicit operator bool() const noexcept { return has_value(); }
    T& value() & { return m_value; }
    const T& value() const& { return m_value; }
    T&& value() && { return std::move(m_value); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    E& error() & { return m_error; }
    const E& error() const& { return m_error; }
    E&& error() && { return std::move(m_error); }

private:
    void destroy() noexcept {
        if (m_has_value) {
            std::destroy_at(&m_value);
        } else {
            std::destroy_at(&m_error);
        }
    }

    union {
        T m_value;
        E m_error;
    };
    bool m_has_value;
};

// Success without a value, or an error.
template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    template <class G>
    Expected(Unexpected<G> error) : m_error(std::move(error.error)) {}

    bool has_value() const noexcept { return !m_error.has_value(); }
    explicit operator bool() const noexcept { return has_value(); }
    E& error() & { return *m_error; }
    const E& error() const& { return *m_error; }
    E&& error() && { return std::move(*m_error); }

private:
    std::optional<E> m_error;
};

}  // namespace quarv::detail
