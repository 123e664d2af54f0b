#pragma once
// What the popup manager sees of a popup and of a blackout. Both report their lifetime so that
// the manager's lists can hold them by weak handle: a popup destroyed with its scene drops out.
#include <functional>
#include <memory>

#include "app/frame/FrameworkEnums.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class PopupToken;
class IPopupBlackout;

class IPopup {
public:
    virtual ~IPopup() = default;
    virtual std::weak_ptr<void> LifeToken() const = 0;

    virtual std::shared_ptr<PopupToken> Token() const = 0;
    virtual IPopupBlackout* Blackout() const = 0;
    virtual PopupName Name() const = 0;
    virtual void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) = 0;
    virtual void EnterStasis() = 0;
    virtual void AnimateIn() = 0;
    virtual void AnimateOut() = 0;
    virtual void SetParent(Engine::GameObject* pNewParent, bool pKeepWorldPosition) = 0;
    virtual void SetActive(bool pActive) = 0;
    virtual void PrepForPreload() = 0;
    virtual void PostPreload() = 0;
    virtual void DestroySelf() = 0;
};

class IPopupBlackout {
public:
    virtual ~IPopupBlackout() = default;
    virtual std::weak_ptr<void> LifeToken() const = 0;

    virtual bool IsFadingOutForRemoval() const = 0;
    virtual void SetFadingOutForRemoval(bool pFading) = 0;
    virtual void Reset() = 0;
    virtual void Fade(float pOpacity, float pDelay, std::function<void()> pCallback) = 0;
    virtual void SetParent(Engine::GameObject* pNewParent, bool pKeepWorldPosition) = 0;
    virtual void PrepForPreload() = 0;
    // Back in place after a preload; on and off while it sits in the manager's pool.
    virtual void PostPreload() = 0;
    virtual void SetActive(bool pActive) = 0;
};

}  // namespace Obrin::QELWorld
