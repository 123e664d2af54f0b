/*
 * Declares the component that carries the startup options and the mediator that acts for it. The
 * component owns the mediator, while the mediator reaches back through its view component.
 */
#pragma once
// Turns the main scene into a running app: log filter, persistent bundle, mediator, command
// bindings, the persistent header and the first view.
#include <memory>
#include <string>

#include "app/frame/FrameworkEnums.h"
#include "app/frame/Mediator.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

// Declared ahead because the mediator's constructor takes a pointer to it.
class AppScaffold;

class AppScaffoldMediator : public Mediator {
public:
    explicit AppScaffoldMediator(AppScaffold* pScaffold);

    void LoadPersistentHUD(const std::string& pTemplate);
    void LoadInitialView();

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(Mvc::Notification& pNotification) override;
};

class AppScaffold : public Engine::Component {
public:
    ViewName ViewAfterSplash() const { return _viewAfterSplash; }
    bool SettingsValidated() const { return _settingsValidated; }

    bool Configure(const Engine::Props& pProps, std::string* pError) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Both hooks are called from Awake, only after the options have passed its checks and in this
    // order.
    virtual void CreateMediator();
    virtual void RegisterCommands();

private:
    BundleType _persistentBundle = BundleType::Common;
    // NONE stands for "not set" and makes Awake stop with an error.
    ViewName _viewAfterSplash = ViewName::NONE;
    std::string _persistentHUDTemplate;
    bool _showLogs = false;
    bool _showWarnings = true;
    bool _settingsValidated = false;
    std::shared_ptr<AppScaffoldMediator> _mediator;
};

}  // namespace Obrin::QELWorld
