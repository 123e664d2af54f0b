#pragma once
// Objects and components with the engine's lifecycle:
// Awake (first activation) -> OnEnable -> Start (before the first Update) -> Update/LateUpdate
// -> OnDisable -> OnDestroy. Destroy takes effect at the end of the frame.
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/core/Weak.h"

namespace Engine {

class FieldBinder;
class GameObject;
class Props;
class World;

class Component : public Trackable {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return _gameObject; }
    bool enabled() const { return _enabled; }
    void SetEnabled(bool pEnabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    // The component type name as templates know it ("" when not registered).
    const std::string& TypeName() const { return _typeName; }

    // Settings from a template node; called before Awake. Return false and fill pError to refuse.
    virtual bool Configure(const Props& pProps, std::string* pError);
    // The element fields a template may bind by name (for example "_closeButton").
    virtual void DeclareFields(FieldBinder& pBinder);

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;
    friend void Destroy(Component*);
    GameObject* _gameObject = nullptr;
    std::string _typeName;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _destroyed = false;
};

class GameObject : public Trackable {
public:
    explicit GameObject(std::string pName = "GameObject");
    ~GameObject() override;

    // Creates an object at the root of the current scene (or under pParent).
    static GameObject* Create(const std::string& pName, GameObject* pParent = nullptr);

    const std::string& name() const { return _name; }
    void SetName(std::string pName) { _name = std::move(pName); }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool pActive);

    RectTransform& rect() { return _rect; }
    const RectTransform& rect() const { return _rect; }

    GameObject* parent() const { return _parent; }
    // Moves this object under pParent (nullptr: a root of the current scene), at the end of its children.
    void SetParent(GameObject* pParent, bool pKeepWorldPosition = false);
    // Takes a free object tree as the last child, waking it when this object is active.
    GameObject* AddChild(std::unique_ptr<GameObject> pChild);
    const std::vector<std::unique_ptr<GameObject>>& children() const { return _children; }
    size_t ChildCount() const { return _children.size(); }
    GameObject* Child(size_t pIndex) const { return pIndex < _children.size() ? _children[pIndex].get() : nullptr; }
    int SiblingIndex() const;
    void SetSiblingIndex(int pIndex);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // A descendant by slash-separated names ("Panel/ButtonClose"); nullptr when missing.
    GameObject* Find(const std::string& pPath) const;
    // The path from the root ("Canvas/ViewSplash/Logo").
    std::string Path() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... pArgs) {
        auto component = std::make_unique<T>(std::forward<Args>(pArgs)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> pComponent, const std::string& pTypeName = "");

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool pIncludeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : _children)
            if (pIncludeInactive || child->_activeSelf)
                if (auto* t = child->GetComponentInChildren<T>(pIncludeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& pOut, bool pIncludeInactive = true) const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) pOut.push_back(t);
        for (auto& child : _children)
            if (pIncludeInactive || child->_activeSelf) child->GetComponentsInChildren<T>(pOut, pIncludeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->_parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    bool IsDestroyed() const { return _destroyPending; }
    // Incremented whenever anything that affects drawing changes under this object.
    static uint64_t ChangeCounter() { return _changeCounter; }
    static void MarkChanged() { ++_changeCounter; }
    // Sets a drawn property; marks the scene changed only when the value really differs.
    template <class T>
    static void SetDrawn(T& pField, T pValue) {
        if (pField == pValue) return;
        pField = std::move(pValue);
        MarkChanged();
    }

private:
    friend class World;
    friend class Component;
    friend void Destroy(GameObject*);
    friend void DontDestroyOnLoad(GameObject*);
    void RefreshActive(bool pWasActive);
    void WakeComponents();  // Awake + OnEnable for an object that became active
    void DisableComponents();
    void DestroyNow();      // OnDisable/OnDestroy on the subtree; caller frees memory
    std::unique_ptr<GameObject> DetachFromParent();

    std::string _name;
    bool _activeSelf = true;
    bool _destroyPending = false;
    bool _persistent = false;
    bool _inWorld = false;  // a root held by the world
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    RectTransform _rect;
    static inline uint64_t _changeCounter = 0;
};

// Destroys the object (with its children) or the component at the end of the frame.
void Destroy(GameObject* pObject);
void Destroy(Component* pComponent);
// Keeps a root object alive when another scene loads.
void DontDestroyOnLoad(GameObject* pObject);

}  // namespace Engine
