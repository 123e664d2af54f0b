/*
 * Flips a value on a click and keeps it in step with its mark and its group. Clicks and setters
 * meet in Set, which turns the rest of the group off before it runs this toggle's own event.
 * Configure stores the value only; Awake joins the group and OnEnable enforces exclusivity.
 */
#include "engine/ui/Toggle.h"

#include "engine/layout/FieldBinder.h"
#include "engine/ui/ToggleGroup.h"

namespace Engine {

void Toggle::SetIsOn(bool pOn) { Set(pOn, true); }
void Toggle::SetIsOnWithoutNotify(bool pOn) { Set(pOn, false); }

void Toggle::Set(bool pOn, bool pNotify) {
    if (pOn == _isOn) return;
    ToggleGroup* group = _group.Get();
    // Stored before the group is told, so listeners of the toggles being turned off already see
    // this one on. Those listeners run even when pNotify is false.
    _isOn = pOn;
    if (_isOn && group) group->NotifyToggleOn(this);
    ShowMark();
    if (pNotify) _onValueChanged.Invoke(_isOn);
}

void Toggle::ShowMark() {
    if (Graphic* mark = _graphic.Get()) mark->SetCrossFadeAlpha(_isOn ? 1 : 0);
}

void Toggle::SetGroup(ToggleGroup* pGroup) {
    // The old group is left first, so no two groups hold the same toggle.
    if (ToggleGroup* old = _group.Get()) old->Unregister(this);
    _group = Weak<ToggleGroup>(pGroup);
    if (pGroup) {
        pGroup->Register(this);
        if (_isOn) pGroup->NotifyToggleOn(this);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // The toggle that is on in a group that does not allow switching off stays on.
    if (ToggleGroup* group = _group.Get(); _isOn && group && !group->allowSwitchOff()) return;
    SetIsOn(!_isOn);
}

bool Toggle::Configure(const Props& pProps, std::string* pError) {
    if (!Selectable::Configure(pProps, pError)) return false;
    _isOn = pProps.Bool("isOn", _isOn);
    return true;
}

void Toggle::DeclareFields(FieldBinder& pBinder) {
    Selectable::DeclareFields(pBinder);
    pBinder.Bind("graphic", _graphic);
    pBinder.Bind("group", _group);
}

void Toggle::Awake() {
    Selectable::Awake();
    if (ToggleGroup* group = _group.Get()) group->Register(this);
    ShowMark();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // If two toggles of a group are configured on, this turns one of them off.
    if (ToggleGroup* group = _group.Get(); group && _isOn) group->NotifyToggleOn(this);
    ShowMark();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* group = _group.Get()) group->Unregister(this);
}

}  // namespace Engine
