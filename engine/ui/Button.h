#pragma once
// A pressable control: onClick runs when a press and release land on it while it is interactable.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<>& onClick() { return _onClick; }
    void OnPointerClick(PointerEventData& pData) override;

private:
    UiEvent<> _onClick;
};

}  // namespace Engine
