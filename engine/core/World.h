#pragma once
// The object tree of the running app: the roots of the current scene, the roots kept across
// scene loads, end-of-frame destruction and scene loading by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {

class World {
public:
    static World& Instance();

    // Builds the scene of that name under the world; returns false with an error when it can't.
    using SceneBuilder = std::function<bool(const std::string& pName, std::string* pError)>;
    using SceneLoadedObserver = std::function<void(const std::string& pSceneName)>;

    void SetSceneBuilder(SceneBuilder pBuilder) { _sceneBuilder = std::move(pBuilder); }
    // Unloads the current scene's objects and builds the named one at the end of this frame.
    void LoadScene(const std::string& pName);
    const std::string& ActiveSceneName() const { return _activeScene; }
    int AddSceneLoadedObserver(SceneLoadedObserver pObserver);
    void RemoveSceneLoadedObserver(int pId);

    // Takes a free object tree as a root of the current scene (waking its components).
    GameObject* AddRoot(std::unique_ptr<GameObject> pObject);
    std::vector<GameObject*> Roots() const;  // scene roots, then persistent roots
    // The same, kept between calls (valid until the roots change): for the frame's own passes,
    // which would otherwise allocate a copy every frame. Not for loops that add or take roots.
    const std::vector<GameObject*>& RootList() const;
    GameObject* FindRoot(const std::string& pName) const;

    // Frame phases, run by the main loop.
    void RunUpdate();
    void RunLateUpdate();
    void EndOfFrame();

    // Destroys every object and forgets scenes and observers (tests, shutdown).
    void Reset();

private:
    friend class GameObject;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);
    friend void DontDestroyOnLoad(GameObject*);

    std::unique_ptr<GameObject> TakeRoot(GameObject* pObject);
    void CollectComponents(GameObject* pObject, std::vector<Weak<Component>>& pOut);
    void ProcessDestroys();

    std::vector<std::unique_ptr<GameObject>> _sceneRoots;
    std::vector<std::unique_ptr<GameObject>> _persistentRoots;
    std::vector<Weak<GameObject>> _pendingObjects;
    std::vector<Weak<Component>> _pendingComponents;
    std::vector<Weak<Component>> _scratch;
    mutable std::vector<GameObject*> _rootList;
    SceneBuilder _sceneBuilder;
    std::map<int, SceneLoadedObserver> _sceneObservers;
    int _nextObserverId = 1;
    std::string _activeScene;
    std::string _pendingScene;
    bool _scenePending = false;
};

}  // namespace Engine
