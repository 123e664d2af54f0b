#pragma once
// Base of every presenter: a named observer of notifications with the helpers screens use to
// ask for views, popups and analytics. Making a mediator registers it: use Mediator::Create.
#include <memory>
#include <string>

#include "app/frame/AnalyticsToken.h"
#include "app/frame/FrameworkEnums.h"
#include "engine/core/GameObject.h"
#include "mvc/Body.h"
#include "mvc/Mediator.h"

namespace Engine {
class AudioSource;
}
namespace Obrin::Core {
struct Track;
}

namespace Obrin::QELWorld {

class ApplicationProxy;
class PopupToken;
class ViewToken;

class Mediator : public Mvc::Mediator {
public:
    Mediator(std::string pName, Engine::Component* pView);

    // Constructs a mediator and registers it with the facade in one step.
    template <class T, class... Args>
    static std::shared_ptr<T> Create(Args&&... pArgs) {
        auto mediator = std::make_shared<T>(std::forward<Args>(pArgs)...);
        Register(mediator);
        return mediator;
    }

    virtual void RemoveFromFacade();

    void RequestLoadView(ViewName pViewName);
    void RequestLoadView(std::shared_ptr<ViewToken> pToken);
    void RequestPopup(PopupName pPopupName);
    void RequestPopup(std::shared_ptr<PopupToken> pToken);
    void TrackEvent(std::shared_ptr<AnalyticsToken> pToken);
    void TrackEvent(const std::string& pName, const AnalyticsParams& pParams);
    void TrackEvent(const std::string& pName);

    // An effect (a random variant of it when pNumVariants is 2 or more) from the bundle, on the
    // effects player; the source that plays it, or null when the clip is missing.
    Engine::AudioSource* PlaySound(const std::string& pName, BundleType pBundle, int pNumVariants,
                                   float pVolumeFactor, bool pLoop);
    void StopAllSound();
    // Music from the bundle on the music player, with the app's shared playback parameters.
    Core::Track* PlayMusic(const std::string& pName, BundleType pBundle);
    // pFadeOut 0 stops at once; otherwise a fade to silence, then rewound.
    void StopMusic(const Core::Track* pTrack, float pFadeOut);

    // "<qualified class name>Mediator_<seconds since start-up>", unique among registered mediators.
    static std::string CreateMediatorName(const std::string& pQualifiedClassName);

protected:
    std::shared_ptr<ApplicationProxy> GetApplicationProxy() const;
    void SendNotification(const std::string& pName, Mvc::Body pBody = {});
    template <class T>
    T* GetViewComponentAs() const {
        return dynamic_cast<T*>(_viewComponent.Get());
    }

private:
    static void Register(std::shared_ptr<Mediator> pMediator);
    Engine::Weak<Engine::Component> _viewComponent;
};

// The application proxy, when start-up has registered it.
std::shared_ptr<ApplicationProxy> FindApplicationProxy();

}  // namespace Obrin::QELWorld
