#pragma once
// The pull area of the token toss: dragging down on it turns the pull into a power (shown as the
// meter's fill) and a token position; letting go with some power throws the token.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace Engine {
class Image;
}

namespace Obrin::QELWorld {

class PowerMeter : public Engine::Component,
                   public Engine::IBeginDragHandler,
                   public Engine::IDragHandler,
                   public Engine::IEndDragHandler {
public:
    // Full power is reached before the finger reaches the meter's end.
    static constexpr float POWER_FACTOR = 1.15f;

    void OnBeginDrag(Engine::PointerEventData& pData) override;
    void OnDrag(Engine::PointerEventData& pData) override;
    void OnEndDrag(Engine::PointerEventData& pData) override;

    // The power (0 to 1) for a point in the meter's own rectangle (relative to its pivot), with
    // the coloured meter's height.
    static float PowerFor(float pLocalY, float pMeterHeight);

    float PowerRating() const { return _powerRating; }
    bool Held() const { return _held; }

    // A throw is allowed now: set by the round, cleared on a release with power.
    bool CanThrow = false;
    // The token was released with some power.
    Engine::UiEvent<> TokenThrown;
    // The drag moved: the power and the pointer's position in the meter's parent frame.
    Engine::UiEvent<float, Engine::Vec2> UpdateTokenPosition;
    // The drag ended without power.
    Engine::UiEvent<> ResetCoinPosition;

    void DeclareFields(Engine::FieldBinder& pBinder) override;

private:
    Engine::Weak<Engine::Image> _colouredMeter;
    bool _held = false;
    float _powerRating = 0;
};

}  // namespace Obrin::QELWorld
