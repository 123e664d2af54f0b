#pragma once
// A pair of clouds over a world not yet revealed; they slide out to the sides when it is.
#include "engine/core/GameObject.h"

namespace Engine {
class Image;
}

namespace Obrin::QELWorld {

class CloudsController : public Engine::Component {
public:
    static constexpr const char* TWEEN_ID = "cloudTweenId";

    // The left cloud moves out by its width after pDelay, the right one after pDelay x 1.25,
    // both over pTime (0: at once).
    void AnimateClouds(float pDelay, float pTime);

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void OnDestroy() override;

private:
    Engine::Weak<Engine::Image> _cloudLeft;
    Engine::Weak<Engine::Image> _cloudRight;
};

}  // namespace Obrin::QELWorld
