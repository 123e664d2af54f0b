#pragma once
// The one live instance of a manager component. The first instance to wake claims the place; a
// later one destroys its own object. Holders made here are kept across scene loads.
#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"

namespace Engine {

template <class T>
class SoleInstance {
public:
    T* Get() const { return _instance.Get(); }

    // The live instance, else a new one on a holder object named pHolderName.
    T* GetOrCreate(const char* pHolderName) {
        if (T* existing = _instance.Get()) return existing;
        GameObject* holder = GameObject::Create(pHolderName);
        DontDestroyOnLoad(holder);
        return holder->AddComponent<T>();
    }

    // From Awake: true when pSelf is the instance now; false when another one already is, in
    // which case pSelf's object is destroyed.
    bool Claim(T* pSelf) {
        if (T* other = _instance.Get(); other && other != pSelf) {
            Destroy(pSelf->gameObject());
            return false;
        }
        _instance = pSelf;
        return true;
    }

    // From OnDestroy: true when pSelf was the instance (the place is free again).
    bool Release(T* pSelf) {
        if (_instance.Get() != pSelf) return false;
        _instance.Reset();
        return true;
    }

private:
    Weak<T> _instance;
};

}  // namespace Engine
