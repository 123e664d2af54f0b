/*
 * Owns the object tree and runs its frame phases. RunUpdate gathers the active components, starts
 * the new ones and updates them; RunLateUpdate walks that same list and clears it, so it has to
 * follow RunUpdate. EndOfFrame then destroys what was queued and carries out a requested scene
 * load. The work lists hold weak handles, so whatever dies midway is skipped.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {

World& World::Instance() {
    static World world;
    return world;
}

void World::LoadScene(const std::string& pName) {
    // Only records the request; a second call before the end of the frame replaces the first.
    _pendingScene = pName;
    _scenePending = true;
}

int World::AddSceneLoadedObserver(SceneLoadedObserver pObserver) {
    int id = _nextObserverId++;
    _sceneObservers[id] = std::move(pObserver);
    return id;
}

void World::RemoveSceneLoadedObserver(int pId) { _sceneObservers.erase(pId); }

GameObject* World::AddRoot(std::unique_ptr<GameObject> pObject) {
    GameObject* raw = pObject.get();
    raw->_parent = nullptr;
    raw->_inWorld = true;
    if (raw->_persistent)
        _persistentRoots.push_back(std::move(pObject));
    else
        _sceneRoots.push_back(std::move(pObject));
    GameObject::MarkChanged();
    // Waking comes last, when the root is already listed and marked as in the world, so code that
    // runs here can find it.
    if (raw->_activeSelf) raw->WakeComponents();
    return raw;
}

// Hands ownership to the caller, or returns nullptr when the object is not a root.
std::unique_ptr<GameObject> World::TakeRoot(GameObject* pObject) {
    for (auto* list : {&_sceneRoots, &_persistentRoots}) {
        auto it = std::find_if(list->begin(), list->end(), [&](auto& r) { return r.get() == pObject; });
        if (it != list->end()) {
            std::unique_ptr<GameObject> root = std::move(*it);
            list->erase(it);
            root->_inWorld = false;
            GameObject::MarkChanged();
            return root;
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> roots;
    roots.reserve(_sceneRoots.size() + _persistentRoots.size());
    for (auto& r : _sceneRoots) roots.push_back(r.get());
    for (auto& r : _persistentRoots) roots.push_back(r.get());
    return roots;
}

const std::vector<GameObject*>& World::RootList() const {
    // Compared rather than invalidated: roots come and go through several paths, and there are few.
    bool same = _rootList.size() == _sceneRoots.size() + _persistentRoots.size();
    // The size test above comes first, which keeps these indexes within _rootList.
    for (size_t i = 0; same && i < _sceneRoots.size(); ++i) same = _rootList[i] == _sceneRoots[i].get();
    for (size_t i = 0; same && i < _persistentRoots.size(); ++i) same = _rootList[_sceneRoots.size() + i] == _persistentRoots[i].get();
    if (!same) {
        _rootList.clear();
        for (auto& r : _sceneRoots) _rootList.push_back(r.get());
        for (auto& r : _persistentRoots) _rootList.push_back(r.get());
    }
    return _rootList;
}

GameObject* World::FindRoot(const std::string& pName) const {
    for (GameObject* r : Roots())
        if (r->name() == pName && !r->IsDestroyed()) return r;
    return nullptr;
}

void World::CollectComponents(GameObject* pObject, std::vector<Weak<Component>>& pOut) {
    // An inactive or dying object hides its whole subtree, whatever the state of its children.
    if (!pObject->_activeSelf || pObject->_destroyPending) return;
    for (auto& c : pObject->_components)
        if (c->_enabled && !c->_destroyed) pOut.emplace_back(c.get());
    for (auto& child : pObject->_children) CollectComponents(child.get(), pOut);
}

void World::RunUpdate() {
    // The list is fixed here, so components added during Start or Update wait for the next frame.
    _scratch.clear();
    for (auto& r : _sceneRoots) CollectComponents(r.get(), _scratch);
    for (auto& r : _persistentRoots) CollectComponents(r.get(), _scratch);
    // Start every new component before the updates of this frame.
    for (auto& weak : _scratch) {
        Component* c = weak.Get();
        // State is checked again for each component, since an earlier Start may have disabled or
        // destroyed it.
        if (c && !c->_started && c->_awoken && c->isActiveAndEnabled()) {
            c->_started = true;
            c->Start();
        }
    }
    for (auto& weak : _scratch) {
        Component* c = weak.Get();
        if (c && c->_started && c->isActiveAndEnabled()) c->Update();
    }
}

void World::RunLateUpdate() {
    for (auto& weak : _scratch) {
        Component* c = weak.Get();
        if (c && c->_started && c->isActiveAndEnabled()) c->LateUpdate();
    }
    _scratch.clear();
}

void World::ProcessDestroys() {
    // Destruction handlers may destroy more; loop until nothing is pending.
    while (!_pendingObjects.empty() || !_pendingComponents.empty()) {
        // The queue is moved out first, so handlers can queue more without disturbing this loop;
        // the outer loop picks those up.
        auto components = std::move(_pendingComponents);
        _pendingComponents.clear();
        for (auto& weak : components) {
            Component* c = weak.Get();
            if (!c || c->_destroyed) continue;
            if (c->_enableCalled) {
                c->_enableCalled = false;
                c->OnDisable();
            }
            bool awoken = c->_awoken;
            c->_destroyed = true;
            // A component that never awoke gets no OnDestroy.
            if (awoken) c->OnDestroy();
            GameObject* owner = c->_gameObject;
            auto& list = owner->_components;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        auto objects = std::move(_pendingObjects);
        _pendingObjects.clear();
        for (auto& weak : objects) {
            GameObject* o = weak.Get();
            if (!o) continue;
            o->DestroyNow();
            // The handle is read again because the object may be gone by now; if not, it is
            // detached and freed here.
            if (GameObject* alive = weak.Get()) {
                std::unique_ptr<GameObject> owned = alive->DetachFromParent();
                owned.reset();
            }
        }
        GameObject::MarkChanged();
    }
}

void World::EndOfFrame() {
    ProcessDestroys();
    if (!_scenePending) return;
    // Cleared before any handler, builder or observer runs, so a LoadScene call from one of them
    // stays pending for the next EndOfFrame. The name is copied for the same reason.
    _scenePending = false;
    std::string name = _pendingScene;
    for (auto& root : _sceneRoots) Destroy(root.get());
    ProcessDestroys();
    // The name is active while the builder runs and stays so if the build fails, but observers
    // hear only of a successful one.
    _activeScene = name;
    std::string error;
    if (!_sceneBuilder) {
        Log::Error("LoadScene: no scene builder installed; cannot load '" + name + "'");
        return;
    }
    if (!_sceneBuilder(name, &error)) {
        Log::Error("LoadScene: could not load scene '" + name + "': " + error);
        return;
    }
    // Observers are called from a copy, so one may remove itself; one removed during the loop is
    // still called this time.
    auto observers = _sceneObservers;
    for (auto& [id, observer] : observers) observer(name);
}

void World::Reset() {
    for (auto& r : _sceneRoots) Destroy(r.get());
    for (auto& r : _persistentRoots) Destroy(r.get());
    ProcessDestroys();
    _sceneRoots.clear();
    _persistentRoots.clear();
    // _nextObserverId is not reset, so an id from before can't remove an observer added later.
    _sceneObservers.clear();
    _sceneBuilder = nullptr;
    _activeScene.clear();
    _scenePending = false;
}

}  // namespace Engine
