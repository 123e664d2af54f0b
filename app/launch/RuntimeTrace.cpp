#include "app/launch/RuntimeTrace.h"

#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/ViewToken.h"
#include "engine/app/Trace.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {
namespace {

int logObserver = 0;
int sceneObserver = 0;

Engine::Trace::Value BodyValue(const Mvc::Body& pBody) {
    if (const bool* b = pBody.AsBool()) return *b;
    if (const int* i = pBody.AsInt()) return static_cast<double>(*i);
    if (const double* d = pBody.AsFloat()) return *d;
    if (const std::string* s = pBody.AsString()) return *s;
    if (pBody.AsList()) return pBody.ToString();
    if (auto view = pBody.As<ViewToken>()) return view->ToString();
    if (auto popup = pBody.As<PopupToken>()) return FrameworkEnums::Name(popup->GetPopupName());
    return std::monostate{};
}

std::string BodyKind(const Mvc::Body& pBody) {
    std::string type = pBody.ObjectTypeName();
    return type.empty() ? std::string(pBody.Kind()) : type;
}

}  // namespace

void InstallRuntimeTrace() {
    Mvc::Facade::Instance().SetSendObserver([](const Mvc::Notification& pNotification) {
        if (!Engine::Trace::IsOpen()) return;
        const Mvc::Body& body = pNotification.GetBody();
        Engine::Trace::Write("notification",
                             {{"name", pNotification.GetName()}, {"body", BodyKind(body)}, {"value", BodyValue(body)}});
        const std::string& name = pNotification.GetName();
        if (name == Notifications::POPUP_MANAGER_ADDED || name == Notifications::POPUP_MANAGER_REMOVED)
            if (auto popup = body.As<PopupToken>())
                Engine::Trace::Write("popup", {{"name", FrameworkEnums::Name(popup->GetPopupName())},
                                               {"event", std::string(name == Notifications::POPUP_MANAGER_ADDED
                                                                         ? "open"
                                                                         : "close")}});
        if (pNotification.GetName() == Notifications::VIEW_MANAGER_VIEW_TRANSITION_COMPLETE)
            if (auto token = body.As<ViewToken>())
                Engine::Trace::Write("view", {{"name", FrameworkEnums::Name(token->GetViewName())}});
    });
    logObserver = Engine::Log::AddObserver([](Engine::LogLevel pLevel, const std::string& pText) {
        Engine::Trace::Write("log", {{"level", std::string(Engine::LogLevelName(pLevel))}, {"text", pText}});
    });
    sceneObserver = Engine::World::Instance().AddSceneLoadedObserver(
        [](const std::string& pScene) { Engine::Trace::Write("scene", {{"name", pScene}}); });
}

void UninstallRuntimeTrace() {
    if (logObserver) Engine::Log::RemoveObserver(logObserver);
    logObserver = 0;
    if (sceneObserver) Engine::World::Instance().RemoveSceneLoadedObserver(sceneObserver);
    sceneObserver = 0;
}

}  // namespace Obrin::QELWorld
