// Result.h: the answer of an operation that may refuse: its value, or the reason it refused.
//
//   Result<ColliderHandle, ColliderError> made = world.Add(desc);
//   if (!made) Log::Error("refused: " + made.Error().Describe());
//   else handle = made.Value();
//
//   Result<void, ColliderError> moved = world.SetPose(h, map);    // success carries nothing
//   return Refuse(ColliderError{...});                             // inside the operation
//
// The type is [[nodiscard]]: a refusal cannot be dropped without a visible (void) cast. Reading
// the value of a refusal, or the reason of a success, is a contract failure (ENGINE_ASSERT).
// Use it where a refusal is an expected outcome the caller decides about; see
// docs/CONVENTIONS.md for when an exception, an invalid handle or a log line fits instead.
#pragma once

#include "engine/async/Assert.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

// The reason of a refusal, on its way into a Result.
template <typename E> struct Refusal {
    E reason;  // why the operation refused
};

// Wraps a reason so it converts into any Result with that error type.
template <typename E> Refusal<std::decay_t<E>> Refuse(E&& reason) { return {std::forward<E>(reason)}; }

template <typename T, typename E> class [[nodiscard]] Result {
public:
    // A success holding `value`.
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    // A refusal.
    Result(Refusal<E> refusal) : v_(std::in_place_index<1>, std::move(refusal.reason)) {}

    bool Ok() const { return v_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    // The value of a success.
    // Without checks compiled in, reading it from a refusal throws std::bad_variant_access.
    const T& Value() const& {
        ENGINE_ASSERT_MSG(Ok(), "the value of a refusal was read");
        return std::get<0>(v_);
    }
    T Value() && {
        ENGINE_ASSERT_MSG(Ok(), "the value of a refusal was read");
        return std::get<0>(std::move(v_));
    }
    const T& operator*() const& { return Value(); }
    const T* operator->() const { return &Value(); }
    // The value, or `fallback` for a refusal.
    T ValueOr(T fallback) const { return Ok() ? std::get<0>(v_) : std::move(fallback); }

    // The reason of a refusal (without checks, std::bad_variant_access for a success).
    const E& Error() const {
        ENGINE_ASSERT_MSG(!Ok(), "the reason of a success was read");
        return std::get<1>(v_);
    }

private:
    std::variant<T, E> v_;  // index 0: value, 1: reason
};

// A result whose success carries nothing.
template <typename E> class [[nodiscard]] Result<void, E> {
public:
    // A success.
    Result() = default;
    // A refusal.
    Result(Refusal<E> refusal) : reason_(std::move(refusal.reason)) {}

    bool Ok() const { return !reason_.has_value(); }
    explicit operator bool() const { return Ok(); }

    // The reason of a refusal (without checks, std::bad_optional_access for a success).
    const E& Error() const {
        ENGINE_ASSERT_MSG(!Ok(), "the reason of a success was read");
        return reason_.value();
    }

private:
    std::optional<E> reason_;  // none: success
};

} // namespace engine
