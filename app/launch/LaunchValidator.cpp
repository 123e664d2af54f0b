/*
 * Checks the device once in Start and either shows the error screen or loads the main scene. The
 * launch objects survive that load and destroy themselves when the observer reports the main scene
 * as loaded.
 */
#include "app/launch/LaunchValidator.h"

#include "app/frame/BundleMap.h"
#include "engine/core/Props.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/layout/FieldBinder.h"
#include "engine/platform/Device.h"

namespace Obrin::QELWorld {

bool LaunchValidator::Configure(const Engine::Props& pProps, std::string*) {
    _mainSceneName = pProps.String("mainSceneName", _mainSceneName);
    // The setting wins over the scene's property, which wins over the member's own default.
    _minAndroidMemoryMB = Engine::Settings::Instance().IntOr("launch.minMemoryMB",
                                                             pProps.Int("minAndroidMemoryMB", _minAndroidMemoryMB));
    return true;
}

void LaunchValidator::DeclareFields(Engine::FieldBinder& pBinder) { pBinder.Bind("_launchError", _launchError); }

// Without this the scene change could remove the object before its observer has run.
void LaunchValidator::Awake() { Engine::DontDestroyOnLoad(gameObject()); }

void LaunchValidator::Start() {
    if (!BundleMap::RetrieveBundleMap(true)) {
        ShowError(LaunchError::ErrorType::AndroidMissingOBB);
        return;
    }
    // The limit itself passes: with 2500, a device reporting 2500 goes on and one reporting 2499
    // is refused.
    if (Engine::Device::SystemMemoryMB() < _minAndroidMemoryMB) {
        ShowError(LaunchError::ErrorType::InsufficientMemory);
        return;
    }
    GoToMainScene();
}

void LaunchValidator::ShowError(LaunchError::ErrorType pLaunchError) {
    LaunchError* screen = _launchError.Get();
    if (!screen) return;
    // Activation comes before Init because LaunchError::Awake sets the alpha to 0, while Init has
    // to end with it at 1.
    screen->gameObject()->SetActive(true);
    screen->Init(pLaunchError);
}

void LaunchValidator::GoToMainScene() {
    // The observer is added before the load is requested, so even a load that finishes inside the
    // call is noticed.
    _sceneObserver = Engine::World::Instance().AddSceneLoadedObserver([this](const std::string& pScene) {
        OnSceneLoaded(pScene);
    });
    Engine::World::Instance().LoadScene(_mainSceneName);
}

void LaunchValidator::OnSceneLoaded(const std::string& pScene) {
    if (pScene != _mainSceneName) return;
    Engine::World::Instance().RemoveSceneLoadedObserver(_sceneObserver);
    // Zero tells OnDestroy that the observer is already gone.
    _sceneObserver = 0;
    // Climbs to the topmost parent so that the whole launch hierarchy goes, not just this object.
    Engine::GameObject* root = gameObject();
    while (root->parent()) root = root->parent();
    Engine::Destroy(root);
}

void LaunchValidator::OnDestroy() {
    // The observer holds a bare pointer to this component and must not outlive it.
    if (_sceneObserver) Engine::World::Instance().RemoveSceneLoadedObserver(_sceneObserver);
}

}  // namespace Obrin::QELWorld
