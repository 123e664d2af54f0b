/*
 * Declares the component that gates the main scene; its fields hold the launch limits and the one
 * observer it may have registered.
 */
#pragma once
// The launch scene's check of the device before the main scene opens.
#include <string>

#include "app/launch/LaunchError.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class LaunchValidator : public Engine::Component {
public:
    void ShowError(LaunchError::ErrorType pLaunchError);
    void GoToMainScene();
    void OnSceneLoaded(const std::string& pScene);

    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Weak<LaunchError> _launchError;
    // These initial values apply when neither the scene nor a setting gives another.
    std::string _mainSceneName = "Main";
    int _minAndroidMemoryMB = 2500;
    // Zero means that no observer is registered.
    int _sceneObserver = 0;
};

}  // namespace Obrin::QELWorld
