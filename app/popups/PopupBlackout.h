#pragma once
// The darkening layer the popup manager puts behind each popup. Only its image's opacity changes.
#include <functional>
#include <memory>

#include "app/popups/IPopup.h"
#include "engine/core/GameObject.h"

namespace Engine {
class Image;
}

namespace Obrin::QELWorld {

class PopupBlackout : public Engine::Component, public IPopupBlackout {
public:
    std::weak_ptr<void> LifeToken() const override { return Engine::Component::LifeToken(); }

    bool IsFadingOutForRemoval() const override { return _isFadingOutForRemoval; }
    void SetFadingOutForRemoval(bool pFading) override { _isFadingOutForRemoval = pFading; }
    void SetParent(Engine::GameObject* pParent, bool pKeepWorldPosition) override;
    void PrepForPreload() override;
    void PostPreload() override;
    void SetActive(bool pActive) override;
    void Reset() override;
    // Fades the image to pOpacity after pDelay seconds (real time), over the share of the full
    // fade duration that the change in opacity is; calls pCallback at the end.
    void Fade(float pOpacity, float pDelay, std::function<void()> pCallback) override;

    // The image's current opacity (0 without an image).
    float Opacity() const;
    Engine::Image* GetImage() const { return _image.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    virtual void Initialize();
    virtual void BuildInterface();

    bool _isFadingOutForRemoval = false;
    Engine::Weak<Engine::Image> _image;
};

}  // namespace Obrin::QELWorld
