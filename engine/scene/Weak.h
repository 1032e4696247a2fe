/*
 * Lets one object point at another without owning it and notice when it has gone. The target's
 * Lifetime owns a shared token; a WeakRef keeps a raw pointer plus a weak handle to that token,
 * and reads null once the token is released.
 */
#pragma once

#include <memory>

namespace velmora {

// Every node and component carries a life token; a WeakRef to it reads as none once
// the object is destroyed. Cross references between screen objects use these.
struct LifeToken {};

class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<LifeToken>()) {}
    // A copy is a separate object with a life of its own, so it gets a fresh token.
    Lifetime(const Lifetime&) : token_(std::make_shared<LifeToken>()) {}
    // Assignment keeps the token: references to this object stay valid.
    Lifetime& operator=(const Lifetime&) { return *this; }
    std::weak_ptr<LifeToken> Token() const { return token_; }
    void Expire() { token_.reset(); }

  private:
    std::shared_ptr<LifeToken> token_;
};

template <typename T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* target) { Reset(target); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    WeakRef(const WeakRef<U>& other) : ptr_(other.GetUnchecked()), token_(other.TokenOf()) {}

    void Reset(T* target = nullptr) {
        ptr_ = target;
        token_ = target ? target->lifetime().Token() : std::weak_ptr<LifeToken>{};
    }
    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Two expired references compare equal, as both read null.
    bool operator==(const WeakRef& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

    T* GetUnchecked() const { return ptr_; }
    const std::weak_ptr<LifeToken>& TokenOf() const { return token_; }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> token_;
};

}  // namespace velmora
