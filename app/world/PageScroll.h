#pragma once
// The map's vertical scroller: drags (and the mouse wheel) move the content between its rest
// position and a soft limit; past the soft limit the content follows ever more slowly until the
// hard limit, and on release it eases back to the last position inside the soft limit. That
// position is kept across map views, so the map reopens where it was left.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"

namespace Obrin::QELWorld {

class PageScroll : public Engine::Component,
                   public Engine::IBeginDragHandler,
                   public Engine::IDragHandler,
                   public Engine::IEndDragHandler,
                   public Engine::IScrollHandler {
public:
    static constexpr const char* TWEEN_ID = "PAGE_SCROLL_TWEEN";
    static constexpr float HARD_LIMIT_MARGIN = 300;
    static constexpr float SNAP_BACK_TIME = 0.2f;
    static constexpr float SCROLL_TO_TIME = 0.45f;

    // Moves the content to pDestination (kept within the soft limit) while dragging is off.
    void ScrollTo(float pDestination);
    // The next map opens at the bottom.
    static void Clear() { _lastValidPosition = 0; }
    static float LastValidPosition() { return _lastValidPosition; }

    void OnBeginDrag(Engine::PointerEventData& pData) override;
    void OnDrag(Engine::PointerEventData& pData) override;
    void OnEndDrag(Engine::PointerEventData& pData) override;
    // A wheel step moves the content as a drag of wheelStep canvas units would.
    void OnScroll(Engine::PointerEventData& pData) override;

    // Sets the soft limit and the hard limit 300 beyond it.
    void SetSoftLimit(float pSoftLimit);
    Engine::GameObject* Content() const { return _scrollContent.Get(); }
    float ContentY() const;
    float RestPosition() const { return _restPosition; }
    float ScrollFactor() const { return _scrollFactor; }
    bool IsDragging() const { return _isDragging; }
    bool TweenActive() const { return _tweenActive; }

    float ScrollSoftLimit = 0;
    float ScrollHardLimit = HARD_LIMIT_MARGIN;
    float LowerLimit = -1e9f;
    float UpperLimit = 0;
    bool DragEnabled = true;
    bool exteriorMovement = false;

    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void MoveBy(float pDeltaY);
    void SetContentY(float pY);

    Engine::Weak<Engine::GameObject> _scrollContent;
    bool _isDragging = false;
    bool _tweenActive = false;
    float _scrollFactor = 1;
    float _restPosition = 0;
    float _wheelStep = 120;
    static inline float _lastValidPosition = 0;
};

}  // namespace Obrin::QELWorld
