/*
 * Drives an object tree from keyframed states. Update first offers the set triggers to the
 * transitions and otherwise lets Advance move the clip time, which poses the tracked nodes before
 * raising the events passed on the way. States are entered through Enter, which looks up the nodes
 * again, so _targets matches the current state's tracks by index. Listeners may call back into the
 * animator while events are raised; a changed _entries tells the running code that its state is
 * gone and it must stop.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Props.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Opacity.h"

namespace Engine {
namespace {

// Exit transitions between clips of no length could otherwise chain forever within one frame.
constexpr int MAX_ENTRIES_PER_FRAME = 16;
// A frame far longer than a looping clip raises the events of this many passes at most.
constexpr int MAX_PASSES_PER_FRAME = 64;

// Writes one track's values at pTime to its node. Curves are read by fixed index, so their number
// must suit the property; ParseTrack ensures this, while a controller built in code must see to it
// itself.
void ApplyTrack(const AnimationTrack& pTrack, GameObject* pNode, float pTime) {
    auto value = [&](size_t pIndex) { return pTrack.curves[pIndex].Evaluate(pTime); };
    size_t count = pTrack.curves.size();
    RectTransform& rect = pNode->rect();
    switch (pTrack.property) {
        case AnimatedProperty::Position:
        case AnimatedProperty::AnchoredPosition: {
            // Starts from the current value so that a two-value track leaves z as it is.
            Vec3 at = rect.anchoredPosition;
            at.x = value(0);
            at.y = value(1);
            if (count == 3) at.z = value(2);
            GameObject::SetDrawn(rect.anchoredPosition, at);
            break;
        }
        case AnimatedProperty::Scale: {
            Vec3 scale = rect.localScale;
            // One value scales all three axes; two leave z alone.
            if (count == 1) {
                scale = {value(0), value(0), value(0)};
            } else {
                scale.x = value(0);
                scale.y = value(1);
                if (count == 3) scale.z = value(2);
            }
            GameObject::SetDrawn(rect.localScale, scale);
            break;
        }
        case AnimatedProperty::Rotation: GameObject::SetDrawn(rect.rotation, value(0)); break;
        case AnimatedProperty::Opacity: SetOpacity(pNode, value(0)); break;
        case AnimatedProperty::Color:
            if (auto* graphic = pNode->GetComponent<Graphic>()) {
                Color color = graphic->color();
                color.r = value(0);
                color.g = value(1);
                color.b = value(2);
                if (count == 4) color.a = value(3);
                graphic->SetColor(color);
            }
            break;
        case AnimatedProperty::Sprite:
            if (auto* image = pNode->GetComponent<Image>()) {
                // The curve value is an index into the track's sprites: 1.0 picks the second.
                // Negative values become 0, and an index past the end changes nothing.
                auto index = static_cast<size_t>(std::max(0.0f, value(0)));
                if (index < pTrack.sprites.size()) image->SetSprite(pTrack.sprites[index]);
            }
            break;
        case AnimatedProperty::Active: pNode->SetActive(value(0) >= 0.5f); break;
    }
}

}  // namespace

bool Animator::Configure(const Props& pProps, std::string* pError) {
    AnimatorController controller;
    // Parsed into a local, so a failed parse leaves the present controller and clock choice as
    // they were.
    if (!ParseAnimatorController(pProps, &controller, pError)) return false;
    _unscaledTime = pProps.Bool("unscaledTime", false);
    SetController(std::move(controller));
    return true;
}

void Animator::SetController(AnimatorController pController) {
    _controller = std::move(pController);
    _state = -1;
    _playing = false;
    _targets.clear();
    _triggers.clear();
    // A Play made before waking named a state of the old controller, so it is dropped; call Play
    // after SetController.
    _pendingState.clear();
    // No state may be entered below, yet event delivery still has to notice that the old clips are
    // gone.
    ++_entries;
    if (_awake) EnterDefault();
}

void Animator::Awake() {
    // Must be set before Play, which would otherwise only store the request again.
    _awake = true;
    if (!_pendingState.empty()) {
        std::string state = std::move(_pendingState);
        _pendingState.clear();
        Play(state, _pendingTime);
    } else {
        EnterDefault();
    }
}

void Animator::EnterDefault() {
    if (_controller.states.empty()) return;
    int index = _controller.IndexOf(_controller.defaultState);
    // An empty or unknown default name gives index -1 and falls back to the first state.
    Enter(index < 0 ? 0 : index, 0);
}

bool Animator::Play(const std::string& pState, float pNormalizedTime) {
    int index = _controller.IndexOf(pState);
    if (index < 0) return false;
    float normalized = std::clamp(pNormalizedTime, 0.0f, 1.0f);
    if (!_awake) {
        // The nodes of its tracks may not be built yet.
        _pendingState = pState;
        _pendingTime = normalized;
        return true;
    }
    // Half of a two-second clip starts at 1 s. Playing the current state again restarts it.
    Enter(index, normalized * _controller.states[static_cast<size_t>(index)].clip.duration);
    return true;
}

void Animator::SetTrigger(const std::string& pName) { _triggers.insert(pName); }

void Animator::ResetTrigger(const std::string& pName) { _triggers.erase(pName); }

const std::string& Animator::CurrentState() const {
    static const std::string NONE;
    const AnimatorState* state = Current();
    return state ? state->name : NONE;
}

float Animator::NormalizedTime() const {
    const AnimatorState* state = Current();
    if (!state) return 0;
    if (state->clip.duration <= 0) return 1;
    return static_cast<float>(std::clamp(_time / state->clip.duration, 0.0, 1.0));
}

const AnimatorState* Animator::Current() const {
    return _state >= 0 ? &_controller.states[static_cast<size_t>(_state)] : nullptr;
}

void Animator::Enter(int pState, double pTime) {
    _state = pState;
    _time = pTime;
    _playing = true;
    // Only a start at 0 owes the events lying exactly there; a later start skips an event at its
    // own start time.
    _atStart = pTime <= 0;
    _enteredFrame = Time::frameCount();
    ++_entries;
    const AnimatorState& state = _controller.states[static_cast<size_t>(pState)];
    _targets.clear();
    for (const AnimationTrack& track : state.clip.tracks) {
        GameObject* node = track.path.empty() ? gameObject() : gameObject()->Find(track.path);
        if (!node)
            Log::Warning("Animator at " + gameObject()->Path() + ": state '" + state.name + "' animates '" +
                         track.path + "', which is not there");
        // A missing node still takes a slot, because Pose pairs _targets with the tracks by index.
        _targets.emplace_back(node);
    }
    Pose();
}

void Animator::Pose() {
    const AnimatorState* state = Current();
    if (!state) return;
    auto time = static_cast<float>(_time);
    for (size_t i = 0; i < state->clip.tracks.size(); ++i)
        if (GameObject* node = _targets[i].Get()) ApplyTrack(state->clip.tracks[i], node, time);
}

void Animator::Update() {
    if (_state < 0) return;
    // Triggers are tried even when the clip has ended or the state was entered this frame. Taking
    // one ends the update, so at most one trigger transition happens per call.
    if (TakeTriggerTransition()) return;
    if (_enteredFrame == Time::frameCount()) return;
    Advance(_unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

bool Animator::TakeTriggerTransition() {
    if (_triggers.empty()) return false;
    const std::string& current = CurrentState();
    // The current state's own transitions come before those from any state.
    for (bool fromAny : {false, true})
        for (const AnimatorTransition& transition : _controller.transitions) {
            // The first pass takes transitions that name the current state, the second those with
            // an empty from. Within a pass the controller's order decides.
            if (transition.IsExit() || (fromAny ? !transition.from.empty() : transition.from != current)) continue;
            auto trigger = _triggers.find(transition.trigger);
            if (trigger == _triggers.end()) continue;
            // Only the trigger used is cleared; others stay set for the state being entered.
            _triggers.erase(trigger);
            Enter(_controller.IndexOf(transition.to), 0);
            return true;
        }
    return false;
}

const AnimatorTransition* Animator::ExitTransition() const {
    const std::string& current = CurrentState();
    for (const AnimatorTransition& transition : _controller.transitions)
        if (transition.IsExit() && transition.from == current) return &transition;
    return nullptr;
}

void Animator::Advance(double pSeconds) {
    if (!_playing) return;
    // From here on time is in clip seconds: 0.1 s at speed 2 is 0.2.
    double remaining = pSeconds * Current()->speed;
    for (int entry = 0; entry < MAX_ENTRIES_PER_FRAME && _playing; ++entry) {
        const AnimatorState& state = *Current();
        double duration = state.clip.duration;
        double from = _time;
        double to = from + remaining;
        bool inclusive = _atStart;
        // Cleared before any event is raised, so a listener's Play can set it afresh for its own
        // state.
        _atStart = false;

        // An exit transition overrides looping: the clip then plays once and leaves. A length of 0
        // is kept out because fmod by 0 is NaN.
        if (state.clip.loop && duration > 0 && !ExitTransition()) {
            // Time and pose are stored before the events, so listeners see the new pose and a Play
            // of theirs is not overwritten. With a length of 1, moving 0.5 from 0.8 gives 1.3 and
            // stores 0.3; events in (0.8, 1] come first, then those in [0, 0.3].
            _time = std::fmod(to, duration);
            Pose();
            for (int pass = 0; to >= duration && pass < MAX_PASSES_PER_FRAME; ++pass) {
                if (!RaiseEvents(from, duration, inclusive)) return;
                to -= duration;
                from = 0;
                // Later passes begin at 0 and include it. Landing exactly on the end also raises
                // the events at 0, and the next frame, starting from 0 exclusive, does not repeat
                // them.
                inclusive = true;
            }
            RaiseEvents(from, to, inclusive);
            return;
        }
        if (to < duration) {
            _time = to;
            Pose();
            RaiseEvents(from, to, inclusive);
            return;
        }
        _time = duration;
        Pose();
        // On false the state may belong to a replaced controller, so nothing below may touch it.
        if (!RaiseEvents(from, duration, inclusive)) return;
        const AnimatorTransition* exit = ExitTransition();
        if (!exit) {
            _playing = false;
            return;
        }
        // The time past the end, back in seconds, plays on in the next state at its own speed.
        double over = state.speed > 0 ? (to - duration) / state.speed : 0;
        Enter(_controller.IndexOf(exit->to), 0);
        remaining = over * Current()->speed;
    }
}

bool Animator::RaiseEvents(double pFrom, double pTo, bool pInclusive) {
    const AnimatorState* state = Current();
    // The names are copied (handlers may change the controller) into lists kept between calls:
    // a looping clip's events allocate nothing once their names have been seen. A handler that
    // raises events again meanwhile gets lists of its own.
    std::vector<std::string> due;
    // Taking the member list leaves it empty, which is what a nested call then finds.
    due.swap(_dueNames);
    size_t count = 0;
    for (const AnimationEventKey& event : state->clip.events) {
        // The range is open at pFrom unless pInclusive and closed at pTo, so adjoining ranges
        // raise an event on their border once.
        if (!((pInclusive ? event.time >= pFrom : event.time > pFrom) && event.time <= pTo)) continue;
        // The list may still hold more names from an earlier call; count, not its size, says how
        // many are due.
        if (count < due.size())
            due[count] = event.name;
        else
            due.push_back(event.name);
        ++count;
    }
    std::vector<std::pair<Weak<Component>, IAnimationEventReceiver*>> receivers;
    receivers.swap(_dueReceivers);
    uint64_t entries = _entries;
    bool raised = true;
    for (size_t i = 0; i < count && raised; ++i) {
        const std::string& name = due[i];
        _onEvent.Invoke(name);
        // Collected anew for each event and before any is called, since a receiver may add or
        // remove components and upset the loop over them.
        receivers.clear();
        for (auto& component : gameObject()->components())
            if (auto* receiver = dynamic_cast<IAnimationEventReceiver*>(component.get()))
                receivers.emplace_back(Weak<Component>(component.get()), receiver);
        for (auto& [alive, receiver] : receivers)
            if (alive && alive->isActiveAndEnabled()) receiver->OnAnimationEvent(name);
        // Checked after the receivers have run: they all still get the current event, and only the
        // later ones are dropped.
        if (_entries != entries) raised = false;
    }
    receivers.clear();
    // A nested call may have stored its own list meanwhile; the one with more room is kept.
    if (receivers.capacity() >= _dueReceivers.capacity()) _dueReceivers.swap(receivers);
    if (due.capacity() >= _dueNames.capacity()) _dueNames.swap(due);
    return raised;
}

}  // namespace Engine
