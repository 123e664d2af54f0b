/*
 * Observes the facade, the log and scene loading, and turns what they report into trace records.
 * Each sent notification is counted first and then, if a trace is open, written with its body's
 * kind and value; popup and view notifications add a second record of their own. The counts live
 * in this file and are also what NotificationsSent answers from.
 */
#include "app/launch/RuntimeTrace.h"

#include <unordered_map>

#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/ViewToken.h"
#include "engine/app/Trace.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {
namespace {

// For both observer numbers, zero means not registered.
int logObserver = 0;
int sceneObserver = 0;
std::unordered_map<std::string, uint64_t> sentCounts;

// Tries the body's possible types in turn and returns the first that fits. Whole numbers become
// doubles, lists and view tokens become text, and a popup token is reduced to its name. An empty
// body or an unlisted type gives the empty value.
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
    // An object is described by its type name; any other body has none and falls back to its
    // general kind.
    std::string type = pBody.ObjectTypeName();
    return type.empty() ? std::string(pBody.Kind()) : type;
}

// The popup's name, and for the dialog what the player reads: its title and text when it opens,
// the answer it was given when it closes.
void TracePopup(const PopupToken& pToken, bool pOpened) {
    Engine::Trace::Fields fields{{"name", FrameworkEnums::Name(pToken.GetPopupName())},
                                 {"event", std::string(pOpened ? "open" : "close")}};
    // The cast gives null for a popup that is not a dialog, which then gets no title or text.
    auto* dialog = dynamic_cast<const PopupModalToken*>(&pToken);
    if (pOpened && dialog && pToken.GetPopupName() == PopupName::PopupModal) {
        fields["title"] = dialog->questionLabel;
        fields["text"] = dialog->detailsLabel;
    }
    // Index 0 is the empty value, so a popup closed without an answer gets no answer field.
    if (Engine::Trace::Value answer = PopupAnswer(pToken); !pOpened && answer.index() != 0)
        fields["answer"] = answer;
    Engine::Trace::Write("popup", fields);
}

}  // namespace

Engine::Trace::Value PopupAnswer(const PopupToken& pToken) {
    const Mvc::Body& answer = pToken.ResponseBody;
    if (const int* value = answer.AsInt()) {
        // The same integer means different things by token type: only a dialog's is translated to
        // a name. A dialog value that matches no case falls through and is returned as a number.
        if (dynamic_cast<const PopupModalToken*>(&pToken)) {
            switch (static_cast<PopupModalToken::Response>(*value)) {
                case PopupModalToken::Response::Positive:
                    return std::string("Positive");
                case PopupModalToken::Response::Negative:
                    return std::string("Negative");
                case PopupModalToken::Response::Close:
                    return std::string("Close");
            }
        }
        return static_cast<double>(*value);
    }
    return BodyValue(answer);
}

uint64_t NotificationsSent(const std::string& pName) {
    // Uses find rather than the index operator, so asking about a name never sent adds no entry.
    auto it = sentCounts.find(pName);
    return it == sentCounts.end() ? 0 : it->second;
}

void InstallRuntimeTrace() {
    sentCounts.clear();
    Mvc::Facade::Instance().SetSendObserver([](const Mvc::Notification& pNotification) {
        const std::string& name = pNotification.GetName();
        // Counted before the check for an open trace, because waiting scripts need the number even
        // when nothing is written.
        ++sentCounts[name];
        if (!Engine::Trace::IsOpen()) return;
        const Mvc::Body& body = pNotification.GetBody();
        Engine::Trace::Write("notification",
                             {{"name", name}, {"body", BodyKind(body)}, {"value", BodyValue(body)}});
        // The general record has already been written, so an opened popup appears twice: as a
        // notification and as a popup.
        if (name == Notifications::POPUP_MANAGER_ADDED || name == Notifications::POPUP_MANAGER_REMOVED)
            if (auto popup = body.As<PopupToken>())
                TracePopup(*popup, name == Notifications::POPUP_MANAGER_ADDED);
        if (pNotification.GetName() == Notifications::VIEW_MANAGER_VIEW_TRANSITION_COMPLETE)
            if (auto token = body.As<ViewToken>())
                Engine::Trace::Write("view", {{"name", FrameworkEnums::Name(token->GetViewName())}});
    });
    logObserver = Engine::Log::AddObserver([](Engine::LogLevel pLevel, const std::string& pText) {
        Engine::Trace::Write("log", {{"level", std::string(Engine::LogLevelName(pLevel))}, {"text", pText}});
    });
    sceneObserver = Engine::World::Instance().AddSceneLoadedObserver([](const std::string& pScene) {
        Engine::Trace::Write("scene", {{"name", pScene}});
    });
}

void UninstallRuntimeTrace() {
    // Clearing each number after removal makes a second call harmless.
    if (logObserver) Engine::Log::RemoveObserver(logObserver);
    logObserver = 0;
    if (sceneObserver) Engine::World::Instance().RemoveSceneLoadedObserver(sceneObserver);
    sceneObserver = 0;
}

}  // namespace Obrin::QELWorld
