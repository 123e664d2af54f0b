/*
 * The abstract interface through which a view is identified, put in and out of stasis, animated,
 * reparented and destroyed without its concrete class being known.
 */
#pragma once
// What the view manager sees of a view.
#include <memory>

#include "app/frame/FrameworkEnums.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class ViewToken;

class IView {
public:
    // Virtual, so that deleting through an IView pointer runs the real view's destructor.
    virtual ~IView() = default;
    virtual std::shared_ptr<ViewToken> Token() const = 0;
    virtual ViewName Name() const = 0;
    virtual void ExitStasis(std::shared_ptr<ViewToken> pToken) = 0;
    virtual void EnterStasis() = 0;
    virtual void AnimateIn() = 0;
    virtual void AnimateOut() = 0;
    virtual void HandleViewTransitionComplete() = 0;
    virtual void DestroySelf() = 0;
    virtual void SetActive(bool pActive) = 0;
    virtual void SetParent(Engine::GameObject* pParent, bool pKeepWorldPosition) = 0;
};

}  // namespace Obrin::QELWorld
