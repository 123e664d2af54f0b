#pragma once
// An on/off switch: a click flips it; its mark graphic shows while it is on. Toggles in one
// group are exclusive.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn() const { return _isOn; }
    // Runs onValueChanged when the value changes.
    void SetIsOn(bool pOn);
    void SetIsOnWithoutNotify(bool pOn);
    UiEvent<bool>& onValueChanged() { return _onValueChanged; }

    Graphic* graphic() const { return _graphic.Get(); }
    ToggleGroup* group() const { return _group.Get(); }
    void SetGroup(ToggleGroup* pGroup);

    void OnPointerClick(PointerEventData& pData) override;

    // "isOn".
    bool Configure(const Props& pProps, std::string* pError) override;
    // "graphic" (the mark), "group" (a node with a ToggleGroup), and "targetGraphic".
    void DeclareFields(FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool pOn, bool pNotify);
    void ShowMark();

    bool _isOn = false;
    Weak<Graphic> _graphic;
    Weak<ToggleGroup> _group;
    UiEvent<bool> _onValueChanged;
};

}  // namespace Engine
