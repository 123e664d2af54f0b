/*
 * Turns a drag into a power between 0 and 1 and reports it through events. The begin handler holds
 * the drag only if CanThrow is set, moves update the power and the fill, and the release ends in
 * either TokenThrown or ResetCoinPosition.
 */
#include "app/game/PowerMeter.h"

#include <algorithm>

#include "engine/core/RectLayout.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Image.h"

namespace Obrin::QELWorld {

void PowerMeter::DeclareFields(Engine::FieldBinder& pBinder) { pBinder.Bind("_colouredMeter", _colouredMeter); }

float PowerMeter::PowerFor(float pLocalY, float pMeterHeight) {
    if (pMeterHeight <= 0) return 0;
    // With a height of 200, y = 200 gives 0, y = 100 gives 0.5 * 1.15 = 0.575, and y = 26 or less
    // is clamped to 1.
    return std::clamp((1 - pLocalY / pMeterHeight) * POWER_FACTOR, 0.0f, 1.0f);
}

void PowerMeter::OnBeginDrag(Engine::PointerEventData& pData) {
    if (CanThrow) _held = true;
    OnDrag(pData);
}

void PowerMeter::OnDrag(Engine::PointerEventData& pData) {
    if (!_held) return;
    // The pointer relative to the pivot of the meter's own rectangle, in canvas units.
    const Engine::RectTransform& own = gameObject()->rect();
    Engine::Rect area = Engine::RectLayout::CanvasRect(gameObject());
    Engine::Vec2 local = pData.canvasPosition - Engine::Vec2(area.x + area.w * own.pivot.x, area.y + area.h * own.pivot.y);
    Engine::Image* meter = _colouredMeter.Get();
    float height = meter ? Engine::RectLayout::Size(meter->gameObject()).y : area.h;
    _powerRating = PowerFor(local.y, height);
    if (meter) meter->SetFillAmount(_powerRating);
    UpdateTokenPosition.Invoke(_powerRating, local + own.anchoredPosition.XY());
}

void PowerMeter::OnEndDrag(Engine::PointerEventData&) {
    if (!_held) return;
    _held = false;
    if (_powerRating > 0) {
        if (Engine::Image* meter = _colouredMeter.Get()) meter->SetFillAmount(0);
        CanThrow = false;
        TokenThrown.Invoke();
    } else {
        // CanThrow stays set here, so the player can pull again.
        ResetCoinPosition.Invoke();
    }
}

}  // namespace Obrin::QELWorld
