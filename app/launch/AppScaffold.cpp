/*
 * Two parts work together here. The scaffold component reads its options in Configure, checks them
 * in Awake and acts on them in Start; the mediator it creates places the persistent header,
 * requests the first view and plays sounds on notification. The scene's properties are the
 * fallback for each option that also has a setting. A failed check in Awake leaves no mediator and
 * no commands, and Start then does nothing.
 */
#include "app/launch/AppScaffold.h"

#include "app/assets/AssetManager.h"
#include "app/frame/Notifications.h"
#include "app/launch/AppLibraries.h"
#include "app/frame/RDebug.h"
#include "app/launch/StartupCommands.h"
#include "app/frame/ViewToken.h"
#include "engine/core/Props.h"
#include "engine/core/Settings.h"
#include "engine/layout/Template.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {

// ---- AppScaffoldMediator ----

AppScaffoldMediator::AppScaffoldMediator(AppScaffold* pScaffold) : Mediator("AppScaffoldMediator", pScaffold) {}

void AppScaffoldMediator::LoadPersistentHUD(const std::string& pTemplate) {
    AppScaffold* scaffold = GetViewComponentAs<AppScaffold>();
    // An empty template name means that no header is wanted, so this is no error.
    if (!scaffold || pTemplate.empty()) return;
    std::string error;
    Engine::GameObject* hud = Engine::Template::Instantiate(pTemplate, scaffold->gameObject(), &error);
    if (!hud) {
        RDebug::LogError(error, RDebug::GRAY, RDebug::GRAY);
        return;
    }
    // Counting from zero, the header becomes the third child of the scaffold, whatever position
    // Instantiate gave it.
    hud->SetSiblingIndex(2);
}

void AppScaffoldMediator::LoadInitialView() {
    AppScaffold* scaffold = GetViewComponentAs<AppScaffold>();
    // The splash is what gets requested; the view that follows it travels in the token's body.
    auto token = std::make_shared<ViewToken>(ViewName::Splash, ViewToken::TRANSITION_FIRST_VIEW);
    if (scaffold) token->Body = Mvc::Body(scaffold->ViewAfterSplash());
    RequestLoadView(token);
}

std::vector<std::string> AppScaffoldMediator::ListNotificationInterests() const {
    // The base class's names must stay in the list, because HandleNotification passes on to the
    // base whatever it does not handle itself.
    auto names = Mediator::ListNotificationInterests();
    names.insert(names.end(), {Commands::INITIALIZE_APPLICATION_PROXY_COMPLETE, Commands::INITIALIZE_APPLICATION_COMPLETE,
                               Notifications::PLAY_SFX});
    return names;
}

void AppScaffoldMediator::HandleNotification(Mvc::Notification& pNotification) {
    const std::string& name = pNotification.GetName();
    // Both startup notifications end here and never reach the base handler.
    if (name == Commands::INITIALIZE_APPLICATION_PROXY_COMPLETE || name == Commands::INITIALIZE_APPLICATION_COMPLETE)
        return;
    if (name == Notifications::PLAY_SFX) {
        // A body that is not a string plays nothing, yet the notification still counts as handled.
        if (const std::string* sound = pNotification.GetBody().AsString())
            PlaySound(*sound, BundleType::Audio, 1, 1, false);
        return;
    }
    Mediator::HandleNotification(pNotification);
}

// ---- AppScaffold ----

bool AppScaffold::Configure(const Engine::Props& pProps, std::string* pError) {
    auto& settings = Engine::Settings::Instance();
    std::string view = settings.TextOr("scaffold.viewAfterSplash", pProps.String("viewAfterSplash", "NONE"));
    auto parsedView = FrameworkEnums::ParseViewName(view);
    std::string bundle = settings.TextOr("scaffold.persistentBundle", pProps.String("persistentBundle", "Common"));
    auto parsedBundle = FrameworkEnums::ParseBundleType(bundle);
    // Both names are parsed before any field is assigned, so a failed Configure leaves the
    // component as it was. If both are unknown, the message names the view.
    if (!parsedView || !parsedBundle) {
        if (pError) *pError = !parsedView ? "unknown view '" + view + "'" : "unknown bundle type '" + bundle + "'";
        return false;
    }
    _viewAfterSplash = *parsedView;
    _persistentBundle = *parsedBundle;
    _persistentHUDTemplate = pProps.String("persistentHUDTemplate", "");
    _showLogs = settings.BoolOr("scaffold.showLogs", pProps.Bool("showLogs", false));
    _showWarnings = settings.BoolOr("scaffold.showWarnings", pProps.Bool("showWarnings", true));
    return true;
}

void AppScaffold::Awake() {
    // The filter is rebuilt from zero: the default options give warnings without information
    // lines.
    RDebug::logFilter = 0;
    if (_showWarnings) RDebug::logFilter |= RDebug::Warnings;
    if (_showLogs) RDebug::logFilter |= RDebug::Logs;

    // Either early return leaves _settingsValidated false, which is what keeps Start from loading
    // anything.
    if (_viewAfterSplash == ViewName::Splash) {
        RDebug::LogError(
            "<b>FATAL ERROR - View after Splash cannot be Splash!</b> Use this class' inspector to change it.",
            RDebug::GRAY, RDebug::GRAY);
        return;
    }
    if (_viewAfterSplash == ViewName::NONE) {
        RDebug::LogError("<b>FATAL ERROR - View after Splash is not set!</b> Use this class' inspector to set it.",
                         RDebug::GRAY, RDebug::GRAY);
        return;
    }
    _settingsValidated = true;
    AssetManager::Instance().SetPersistentBundle(_persistentBundle);
    Engine::DontDestroyOnLoad(gameObject());
    CreateMediator();
    RegisterCommands();
}

void AppScaffold::Start() {
    // The mediator is tested as well, since CreateMediator is virtual and an override may leave it
    // unset.
    if (!_settingsValidated || !_mediator) return;
    _mediator->LoadPersistentHUD(_persistentHUDTemplate);
    _mediator->LoadInitialView();
}

void AppScaffold::OnDestroy() {
    // The mediator is null here when Awake stopped at a check.
    if (_mediator) _mediator->RemoveFromFacade();
    _mediator.reset();
}

void AppScaffold::CreateMediator() { _mediator = Mediator::Create<AppScaffoldMediator>(this); }

void AppScaffold::RegisterCommands() { RegisterAppCommands(); }

}  // namespace Obrin::QELWorld
