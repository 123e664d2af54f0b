/*
 * Keeps the object tree and runs its components' Awake, OnEnable, OnDisable and OnDestroy as
 * objects and components are switched, moved, added and torn down. A parent owns its children, and
 * the World takes the roots. Changes to an object's activity compare activeInHierarchy before and
 * after, then wake or disable the subtree. The component flags _awoken, _enableCalled and
 * _destroyed keep a callback from running twice; they change before the call, so a handler that
 * calls back in finds them up to date.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Props.h"
#include "engine/core/World.h"

namespace Engine {

// ---- Component ----

bool Component::Configure(const Props&, std::string*) { return true; }
void Component::DeclareFields(FieldBinder&) {}

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyed && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool pEnabled) {
    if (_enabled == pEnabled) return;
    _enabled = pEnabled;
    GameObject::MarkChanged();
    // On an object that is not active only the flag is stored; WakeComponents reads it when the
    // object wakes.
    if (!_gameObject || !_gameObject->activeInHierarchy() || _destroyed) return;
    if (pEnabled) {
        if (!_awoken) {
            _awoken = true;
            Awake();
        }
        // Awake may have switched the component off again, or a nested call may have run OnEnable
        // already.
        if (_enabled && !_enableCalled) {
            _enableCalled = true;
            OnEnable();
        }
    } else if (_enableCalled) {
        _enableCalled = false;
        OnDisable();
    }
}

// ---- GameObject ----

GameObject::GameObject(std::string pName) : _name(std::move(pName)) {}

GameObject::~GameObject() {
    // Children first, then components, so a component's destructor still sees its object.
    _children.clear();
    _components.clear();
}

GameObject* GameObject::Create(const std::string& pName, GameObject* pParent) {
    auto object = std::make_unique<GameObject>(pName);
    if (pParent) {
        GameObject* raw = object.get();
        raw->_parent = pParent;
        pParent->_children.push_back(std::move(object));
        MarkChanged();
        if (raw->activeInHierarchy()) raw->WakeComponents();
        return raw;
    }
    return World::Instance().AddRoot(std::move(object));
}

bool GameObject::activeInHierarchy() const {
    const GameObject* o = this;
    for (; o->_parent; o = o->_parent)
        if (!o->_activeSelf) return false;
    if (!o->_activeSelf) return false;
    // A root counts only once the world holds it; free trees under construction are asleep.
    return o->_inWorld;
}

void GameObject::SetActive(bool pActive) {
    if (_activeSelf == pActive) return;
    // Taken before the flag flips. Under an inactive parent the state is false before and after,
    // so no callback runs; the parent's own waking reaches this object later.
    bool was = activeInHierarchy();
    _activeSelf = pActive;
    MarkChanged();
    RefreshActive(was);
}

void GameObject::RefreshActive(bool pWasActive) {
    bool now = activeInHierarchy();
    if (now == pWasActive) return;
    if (now)
        WakeComponents();
    else
        DisableComponents();
}

// Runs in three passes: Awake, even for disabled components, then OnEnable on the enabled ones,
// then the active children. An OnEnable can therefore count on the Awake of the components
// attached beside it before the walk.
void GameObject::WakeComponents() {
    // A handler may free this object; the weak handle then tests false and the walk stops before
    // touching a member.
    Weak<GameObject> self(this);
    // Index loops: handlers may add components or children while we walk.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_destroyed) continue;
        if (!c->_awoken) {
            c->_awoken = true;
            c->Awake();
            if (!self || !_activeSelf) return;
        }
    }
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_destroyed || !c->_enabled || c->_enableCalled) continue;
        c->_enableCalled = true;
        c->OnEnable();
        if (!self || !activeInHierarchy()) return;
    }
    for (size_t i = 0; i < _children.size(); ++i) {
        GameObject* child = _children[i].get();
        if (child->_activeSelf && !child->_destroyPending) child->WakeComponents();
        if (!self || !activeInHierarchy()) return;
    }
}

// Children go before their parent's components. Children switched off themselves are passed over,
// and _enableCalled limits OnDisable to components that had their OnEnable.
void GameObject::DisableComponents() {
    for (size_t i = 0; i < _children.size(); ++i)
        if (_children[i]->_activeSelf) _children[i]->DisableComponents();
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_enableCalled) {
            c->_enableCalled = false;
            c->OnDisable();
        }
    }
}

// Works from the leaves up. Within one object the OnDisable calls all come before the first
// OnDestroy. A component that never had Awake gets no OnDestroy, only the flag.
void GameObject::DestroyNow() {
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->DestroyNow();
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_enableCalled) {
            c->_enableCalled = false;
            c->OnDisable();
        }
    }
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_awoken && !c->_destroyed) {
            c->_destroyed = true;
            c->OnDestroy();
        }
        c->_destroyed = true;
    }
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> pComponent, const std::string& pTypeName) {
    Component* raw = pComponent.get();
    raw->_gameObject = this;
    if (!pTypeName.empty()) raw->_typeName = pTypeName;
    _components.push_back(std::move(pComponent));
    MarkChanged();
    if (activeInHierarchy()) {
        // Awake may free the component, so this handle is tested before its flags are read again.
        Weak<Component> alive(raw);
        raw->_awoken = true;
        raw->Awake();
        if (alive && raw->_enabled && !raw->_enableCalled && activeInHierarchy()) {
            raw->_enableCalled = true;
            raw->OnEnable();
        }
    }
    return raw;
}

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    if (!_parent) return World::Instance().TakeRoot(this);
    auto& siblings = _parent->_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
    if (it == siblings.end()) return nullptr;
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    _parent = nullptr;
    MarkChanged();
    return self;
}

void GameObject::SetParent(GameObject* pParent, bool /*pKeepWorldPosition*/) {
    // Positions are relative to the parent's rectangle, so keeping the world position would
    // need the layout; every caller re-parents without keeping it.
    if (pParent == _parent && pParent) {
        SetAsLastSibling();
        return;
    }
    // The walk starts at pParent itself, so an object cannot become its own parent either.
    for (GameObject* p = pParent; p; p = p->_parent)
        if (p == this) {
            Log::Error("SetParent: cannot parent '" + _name + "' under its own descendant");
            return;
        }
    // Read before detaching. A move between two active parents ends in the same state, so
    // RefreshActive runs no callbacks.
    bool was = activeInHierarchy();
    std::unique_ptr<GameObject> self = DetachFromParent();
    if (!self) return;
    if (pParent) {
        _parent = pParent;
        pParent->_children.push_back(std::move(self));
        MarkChanged();
    } else {
        World::Instance().AddRoot(std::move(self));
        return;  // AddRoot wakes as needed
    }
    RefreshActive(was);
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> pChild) {
    GameObject* raw = pChild.get();
    raw->_parent = this;
    _children.push_back(std::move(pChild));
    MarkChanged();
    if (raw->activeInHierarchy()) raw->WakeComponents();
    return raw;
}

int GameObject::SiblingIndex() const {
    if (!_parent) return 0;
    auto& siblings = _parent->_children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

// pIndex is the final position: moving A to 2 in A, B, C, D first leaves B, C, D, then gives B, C,
// A, D.
void GameObject::SetSiblingIndex(int pIndex) {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    int current = SiblingIndex();
    int target = std::clamp(pIndex, 0, static_cast<int>(siblings.size()) - 1);
    if (current == target) return;
    std::unique_ptr<GameObject> self = std::move(siblings[current]);
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + target, std::move(self));
    MarkChanged();
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

// Goes down one name at a time and takes the first child that matches, without turning back if a
// later name is missing under it. Empty parts are skipped, so "A//B/" finds the same as "A/B" and
// an empty path gives this object. Inactive children are found; those awaiting destruction are
// not.
GameObject* GameObject::Find(const std::string& pPath) const {
    const GameObject* current = this;
    size_t start = 0;
    while (current && start <= pPath.size()) {
        size_t slash = pPath.find('/', start);
        std::string part = pPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            const GameObject* next = nullptr;
            for (auto& child : current->_children)
                if (child->_name == part && !child->_destroyPending) {
                    next = child.get();
                    break;
                }
            current = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(current);
}

std::string GameObject::Path() const {
    return _parent ? _parent->Path() + "/" + _name : _name;
}

// ---- free functions ----

void Destroy(GameObject* pObject) {
    if (!pObject || pObject->_destroyPending) return;
    // Set at once, so Find and waking skip the object from now on and a second Destroy adds no
    // second entry.
    pObject->_destroyPending = true;
    World::Instance()._pendingObjects.emplace_back(pObject);
    GameObject::MarkChanged();
}

void Destroy(Component* pComponent) {
    if (!pComponent || pComponent->_destroyed) return;
    // Only queued: _destroyed stays false here, so GetComponent still finds the component for now.
    World::Instance()._pendingComponents.emplace_back(pComponent);
}

void DontDestroyOnLoad(GameObject* pObject) {
    if (!pObject) return;
    GameObject* root = pObject;
    while (root->_parent) root = root->_parent;
    if (root->_persistent) return;
    World& world = World::Instance();
    // Only scene roots are searched; a free tree matches none and stays as it is.
    for (auto it = world._sceneRoots.begin(); it != world._sceneRoots.end(); ++it)
        if (it->get() == root) {
            root->_persistent = true;
            world._persistentRoots.push_back(std::move(*it));
            world._sceneRoots.erase(it);
            // The erase invalidated the iterator, so the loop must not go on.
            return;
        }
}

}  // namespace Engine
