#pragma once
// Plays the keyframed clips of named states on its object and the object's children, moving
// between states on triggers or when a clip ends. It advances in the frame's Update by the
// scaled clock (or the unscaled one) and raises the clips' events to its listeners and to the
// components beside it that receive animation events.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimatorData.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

// A component on the animator's object that receives every event its clips raise, so that a
// template can pair an animator with the component that reacts to it without code wiring.
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const std::string& pEvent) = 0;
};

class Animator : public Component {
public:
    // Replaces the states and transitions; an awake animator then plays the default state.
    void SetController(AnimatorController pController);
    const AnimatorController& controller() const { return _controller; }

    // Enters pState at pNormalizedTime (0..1) of its clip and shows that pose at once.
    // Returns false, changing nothing, for an unknown state.
    bool Play(const std::string& pState, float pNormalizedTime = 0);
    // A trigger stays set until a transition takes it or it is reset.
    void SetTrigger(const std::string& pName);
    void ResetTrigger(const std::string& pName);
    bool IsTriggerSet(const std::string& pName) const { return _triggers.count(pName) != 0; }

    // "" before the first state is entered.
    const std::string& CurrentState() const;
    // A state is entered and its clip still runs: false once a clip that does not loop has
    // reached its end with no exit transition to take.
    bool IsPlaying() const { return _state >= 0 && _playing; }
    // How far through the current pass of the clip, 0 to 1 (1 for a clip of no length).
    float NormalizedTime() const;
    // Seconds into the current pass of the clip.
    float StateTime() const { return static_cast<float>(_time); }

    // Real time: unaffected by the time scale.
    bool unscaledTime() const { return _unscaledTime; }
    void SetUnscaledTime(bool pUnscaled) { _unscaledTime = pUnscaled; }

    // Every event the clips raise, by name; a listener may Play, set triggers or destroy the object.
    UiEvent<const std::string&>& onEvent() { return _onEvent; }

    // The controller's keys (see AnimatorData.h) and "unscaledTime".
    bool Configure(const Props& pProps, std::string* pError) override;

protected:
    void Awake() override;
    void Update() override;

private:
    const AnimatorState* Current() const;
    void Enter(int pState, double pTime);
    void Advance(double pSeconds);
    bool TakeTriggerTransition();
    const AnimatorTransition* ExitTransition() const;
    void Pose();
    void EnterDefault();
    // Raises the events from pFrom to pTo (pFrom itself included when pInclusive). Returns false
    // when a listener changed the state, so that the old state stops advancing.
    bool RaiseEvents(double pFrom, double pTo, bool pInclusive);

    AnimatorController _controller;
    // The node of each track of the current state, found on entering it.
    std::vector<Weak<GameObject>> _targets;
    std::set<std::string> _triggers;
    UiEvent<const std::string&> _onEvent;
    std::string _pendingState;  // played before waking
    std::vector<std::string> _dueNames;  // RaiseEvents' lists, kept for the next call
    std::vector<std::pair<Weak<Component>, IAnimationEventReceiver*>> _dueReceivers;
    float _pendingTime = 0;
    int _state = -1;
    double _time = 0;
    // Counts state entries, so that event delivery notices a listener's Play.
    uint64_t _entries = 0;
    // A state entered during a frame starts moving in the next one: that frame's time had
    // passed before it began.
    int64_t _enteredFrame = -1;
    bool _playing = false;
    // Events at the very start of the clip are still due.
    bool _atStart = false;
    bool _awake = false;
    bool _unscaledTime = false;
};

}  // namespace Engine
