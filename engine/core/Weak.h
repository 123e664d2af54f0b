#pragma once
// Liveness tracking for engine objects. An owner holds the object (unique_ptr or the scene);
// anyone else holds a Weak<T>, which reports null once the object is gone.
#include <memory>

namespace Engine {

class Trackable {
public:
    Trackable() : _life(std::make_shared<char>(0)) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() = default;

    // A token that expires when this object is destroyed.
    std::weak_ptr<void> LifeToken() const { return _life; }

private:
    std::shared_ptr<char> _life;
};

template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* pObject) : _ptr(pObject) {
        if (pObject) _life = pObject->LifeToken();
    }
    template <class U>
    Weak(const Weak<U>& pOther) : _ptr(pOther.Get()) {
        if (_ptr) _life = _ptr->LifeToken();
    }

    T* Get() const { return (_ptr && !_life.expired()) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Expired() const { return Get() == nullptr; }
    // True when this handle was ever bound to an object (alive or not).
    bool WasSet() const { return _ptr != nullptr; }
    void Reset() { _ptr = nullptr; _life.reset(); }

    bool operator==(const Weak& pOther) const { return Get() == pOther.Get(); }

private:
    T* _ptr = nullptr;
    std::weak_ptr<void> _life;
};

}  // namespace Engine
