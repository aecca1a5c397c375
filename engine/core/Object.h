// Object.h: the base of scene objects and components, and Ref<T>, a weak reference to one.
// A destroyed object is freed; every Ref to it then reads null, so holders can test for it.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

// Shared between an object and its weak references; `alive` drops when it is destroyed.
struct LifeToken {
    bool alive = true;  // false from the moment its destruction runs
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique per process, never reused.
    uint64_t InstanceId() const { return id_; }
    // The token weak references observe.
    const std::shared_ptr<LifeToken>& Token() const { return token_; }

private:
    uint64_t id_;                        // process-unique id
    std::shared_ptr<LifeToken> token_;   // observed by Ref<T>
};

// A weak reference to a scene object or component: Get() is null once it is destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) { if (p) token_ = p->Token(); }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : ptr_(o.Raw()), token_(o.RawToken()) {}

    // The object, or null when unset or destroyed.
    T* Get() const {
        auto t = token_.lock();
        return t && t->alive ? ptr_ : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // True when it was set to an object that has since been destroyed.
    bool IsDestroyed() const { return ptr_ != nullptr && Get() == nullptr; }
    void Reset() { ptr_ = nullptr; token_.reset(); }

    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

    // For conversions; the pointer may dangle, use Get().
    T* Raw() const { return ptr_; }
    const std::weak_ptr<LifeToken>& RawToken() const { return token_; }

private:
    T* ptr_ = nullptr;                 // target, valid while the token is alive
    std::weak_ptr<LifeToken> token_;   // expires or drops `alive` on destruction
};

} // namespace engine
