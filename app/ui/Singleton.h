#pragma once
// A component that exists once: found in the scene, or created on a holder object kept across
// scene loads. Once an instance has been destroyed no new one is made (the app is quitting).
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/frame/RDebug.h"
#include "engine/core/World.h"

template <class T>
class Singleton : public Engine::Component {
public:
    static T* Instance() {
        if (applicationIsQuitting) {
            Obrin::QELWorld::RDebug::LogWarning("[Singleton] Instance '" + TypeLabel() +
                                                "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard<std::mutex> guard(_lock);
        if (!_instance) {
            std::vector<T*> found;
            for (Engine::GameObject* root : Engine::World::Instance().Roots()) root->GetComponentsInChildren<T>(found, true);
            if (!found.empty()) _instance = Engine::Weak<T>(found.front());
            if (found.size() > 1) {
                Obrin::QELWorld::RDebug::LogError(
                    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopenning the scene might fix it.");
                return _instance.Get();
            }
            if (!_instance) {
                Engine::GameObject* holder = Engine::GameObject::Create("~" + TypeLabel());
                _instance = Engine::Weak<T>(holder->AddComponent<T>());
                Engine::DontDestroyOnLoad(holder);
                Obrin::QELWorld::RDebug::Log("[Singleton] An instance of " + TypeLabel() +
                                             " is needed in the scene, so '" + holder->name() + "' was created.");
            } else {
                Obrin::QELWorld::RDebug::Log("[Singleton] Using instance already created: " +
                                             _instance->gameObject()->name());
            }
        }
        return _instance.Get();
    }

    static inline bool applicationIsQuitting = false;

protected:
    void OnDestroy() override { applicationIsQuitting = true; }

private:
    static std::string TypeLabel() {
        std::string name = typeid(T).name();
        // Itanium names start with the length of the name; strip it for a readable label.
        size_t i = 0;
        while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
        return name.substr(i);
    }
    static inline Engine::Weak<T> _instance;
    static inline std::mutex _lock;
};
