/*
 * Turns a property tree into an AnimatorController, checking it on the way.
 * ParseAnimatorController reads the states, which read their tracks, whose keys become curves in
 * BuildCurves; transitions follow, because they are checked against the finished list of states.
 * The Parse functions fill a local result and move it to pOut only on success, so a failure leaves
 * the caller's object alone. Error texts grow on the way up, as callers put the state, track or
 * key in front.
 */
#include "engine/anim/AnimatorData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/Props.h"
#include "engine/ui/UiProps.h"

namespace Engine {
namespace {

// As an outgoing tangent this makes AnimationCurve::Evaluate hold the key's value until the next
// key.
constexpr float STEP = std::numeric_limits<float>::infinity();

enum class Interpolation { Linear, EaseInOut, Step };

// Shortens a number for error texts: to_string gives "1.500000", which becomes "1.5", and
// "2.000000" loses its point as well and becomes "2".
std::string Number(double pValue) {
    std::string text = std::to_string(pValue);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// Sprite indices and on/off flags have no meaningful values in between, so such tracks hold from
// key to key.
bool IsStepped(AnimatedProperty pProperty) {
    return pProperty == AnimatedProperty::Sprite || pProperty == AnimatedProperty::Active;
}

// How many values a key of the property may hold.
bool AcceptsCount(AnimatedProperty pProperty, size_t pCount) {
    switch (pProperty) {
        case AnimatedProperty::Position: return pCount == 2 || pCount == 3;
        case AnimatedProperty::AnchoredPosition: return pCount == 2;
        case AnimatedProperty::Scale: return pCount >= 1 && pCount <= 3;
        case AnimatedProperty::Rotation:
        case AnimatedProperty::Opacity:
        case AnimatedProperty::Sprite:
        case AnimatedProperty::Active: return pCount == 1;
        case AnimatedProperty::Color: return pCount == 3 || pCount == 4;
    }
    return false;
}

// One key as read, with a value for each curve of the track; in and out, when given, run parallel
// to values.
struct RawKey {
    float time = 0;
    std::vector<float> values;
    std::vector<float> in, out;  // empty: from the track's interpolation
};

// A tangent key holds one number for every value or a list of them.
bool ReadTangent(const Props& pKey, const std::string& pName, size_t pCount, std::vector<float>* pOut,
                 std::string* pError) {
    // An absent tangent is no error: the list stays empty and BuildCurves keeps the
    // interpolation's own tangent.
    if (!pKey.Has(pName)) return true;
    Props value = pKey.Child(pName);
    if (value.IsNumber()) {
        // One number serves all values: 2 on a three-value key becomes 2, 2, 2.
        pOut->assign(pCount, static_cast<float>(value.AsNumber()));
        return true;
    }
    std::vector<Props> items = value.Elements();
    bool numbers = std::all_of(items.begin(), items.end(), [](const Props& p) { return p.IsNumber(); });
    if (items.size() != pCount || !numbers) {
        *pError = "'" + pName + "' must be a number or " + std::to_string(pCount) + " numbers";
        return false;
    }
    for (const Props& item : items) pOut->push_back(static_cast<float>(item.AsNumber()));
    return true;
}

// Converts a key's value to floats, whatever its written form. Sprite names are also added to
// pTrack, so one track must be passed for all of its keys.
bool ReadValue(const Props& pValue, AnimatedProperty pProperty, AnimationTrack* pTrack, RawKey* pKey,
               std::string* pError) {
    switch (pProperty) {
        case AnimatedProperty::Sprite: {
            if (!pValue.IsString()) {
                *pError = "a sprite key's value is a sprite name";
                return false;
            }
            std::string name = pValue.AsString();
            auto it = std::find(pTrack->sprites.begin(), pTrack->sprites.end(), name);
            // A name is stored once and its position becomes the value: keys a, b, a give 0, 1, 0.
            // The iterator is taken from insert because growing the vector invalidates the old
            // one.
            if (it == pTrack->sprites.end()) it = pTrack->sprites.insert(it, name);
            pKey->values = {static_cast<float>(it - pTrack->sprites.begin())};
            return true;
        }
        case AnimatedProperty::Active:
            if (pValue.IsBool()) {
                pKey->values = {pValue.AsBool() ? 1.0f : 0.0f};
                return true;
            }
            if (pValue.IsNumber()) {
                // Numbers count as flags too: 0 is off, anything else on.
                pKey->values = {pValue.AsNumber() != 0 ? 1.0f : 0.0f};
                return true;
            }
            *pError = "an active key's value is true or false";
            return false;
        case AnimatedProperty::Color:
            if (pValue.IsString()) {
                auto color = ParseHexColor(pValue.AsString());
                if (!color) {
                    *pError = "malformed colour '" + pValue.AsString() + "' (expected #RRGGBB or #RRGGBBAA)";
                    return false;
                }
                // A hex colour yields four values even when written without alpha, so it cannot
                // share a track with three-number keys.
                pKey->values = {color->r, color->g, color->b, color->a};
                return true;
            }
            // A colour given as a list of numbers is read by the general code below.
            break;
        default: break;
    }
    if (pValue.IsNumber()) {
        // A bare number is a list of one, which suits rotation, opacity and uniform scale.
        pKey->values = {static_cast<float>(pValue.AsNumber())};
    } else {
        for (const Props& item : pValue.Elements()) {
            if (!item.IsNumber()) {
                *pError = "a key's value is a number or a list of numbers";
                return false;
            }
            pKey->values.push_back(static_cast<float>(item.AsNumber()));
        }
    }
    // ApplyTrack reads curves by fixed index, so a wrong count has to be refused here.
    if (!AcceptsCount(pProperty, pKey->values.size())) {
        *pError = "a key holds " + std::to_string(pKey->values.size()) + " values, which this property does not take";
        return false;
    }
    return true;
}

// Turns keys that hold several values into one curve per value. pKeys must not be empty, and its
// keys must hold equally many values; ParseTrack checks both.
void BuildCurves(std::vector<RawKey> pKeys, Interpolation pInterpolation, AnimationTrack* pTrack) {
    // Sorted before the slopes are worked out, since those look at the neighbouring keys. Keys of
    // equal time keep their written order.
    std::stable_sort(pKeys.begin(), pKeys.end(), [](const RawKey& a, const RawKey& b) { return a.time < b.time; });
    size_t count = pKeys.front().values.size();
    pTrack->curves.assign(count, {});
    for (size_t c = 0; c < count; ++c) {
        std::vector<Keyframe> frames;
        for (size_t i = 0; i < pKeys.size(); ++i) {
            // The zero tangents are what EaseInOut uses: the curve is flat at each key.
            Keyframe frame{pKeys[i].time, pKeys[i].values[c], 0, 0};
            if (pInterpolation == Interpolation::Step) {
                frame.outTangent = STEP;
            } else if (pInterpolation == Interpolation::Linear) {
                // Each side's slope towards its neighbour draws straight lines between keys.
                auto slope = [&](size_t a, size_t b) {
                    float span = pKeys[b].time - pKeys[a].time;
                    // From 0 at 0 s to 10 at 2 s the slope is 5 per second. Keys at the same time
                    // get 0 instead of a division by zero.
                    return span > 0 ? (pKeys[b].values[c] - pKeys[a].values[c]) / span : 0.0f;
                };
                if (i > 0) frame.inTangent = slope(i - 1, i);
                if (i + 1 < pKeys.size()) frame.outTangent = slope(i, i + 1);
            }
            // Tangents written on the key come last so that they win over the interpolation's,
            // including the hold of a stepped key.
            if (!pKeys[i].in.empty()) frame.inTangent = pKeys[i].in[c];
            if (!pKeys[i].out.empty()) frame.outTangent = pKeys[i].out[c];
            frames.push_back(frame);
        }
        pTrack->curves[c] = AnimationCurve(std::move(frames));
    }
}

bool ParseTrack(const Props& pProps, AnimationTrack* pOut, std::string* pError) {
    AnimationTrack track;
    track.path = pProps.String("path");
    // "." and a missing path both become empty, which Animator::Enter takes as the animator's own
    // object.
    if (track.path == ".") track.path.clear();
    if (!pProps.Has("property")) {
        *pError = "no 'property'";
        return false;
    }
    if (!UiProps::EnumOf(pProps, "property",
                         {"position", "anchoredPosition", "scale", "rotation", "opacity", "color", "sprite", "active"},
                         &track.property, pError))
        return false;
    Interpolation interpolation = Interpolation::Linear;
    if (!UiProps::EnumOf(pProps, "interpolation", {"Linear", "EaseInOut", "Step"}, &interpolation, pError))
        return false;
    // Overrides whatever the track asked for: blending from sprite 0 to sprite 2 would show sprite
    // 1 on the way.
    if (IsStepped(track.property)) interpolation = Interpolation::Step;

    std::vector<RawKey> keys;
    for (const Props& key : pProps.Array("keys")) {
        // Keys are appended at the end of the loop, so the size is the index, from 0, of the key
        // being read.
        std::string where = "key " + std::to_string(keys.size()) + ": ";
        RawKey raw;
        if (!key.Child("time").IsNumber() || key.Number("time") < 0 || !key.Has("value")) {
            *pError = where + "needs a 'time' of at least 0 and a 'value'";
            return false;
        }
        raw.time = static_cast<float>(key.Number("time"));
        // The value is read first, because its count tells how many numbers a tangent list must
        // have.
        if (!ReadValue(key.Child("value"), track.property, &track, &raw, pError) ||
            !ReadTangent(key, "inTangent", raw.values.size(), &raw.in, pError) ||
            !ReadTangent(key, "outTangent", raw.values.size(), &raw.out, pError)) {
            *pError = where + *pError;
            return false;
        }
        // BuildCurves takes the number of curves from one key and indexes the others by it, so a
        // shorter key would be read past its end.
        if (!keys.empty() && raw.values.size() != keys.front().values.size()) {
            *pError = where + "holds " + std::to_string(raw.values.size()) + " values where the first key holds " +
                      std::to_string(keys.front().values.size());
            return false;
        }
        keys.push_back(std::move(raw));
    }
    if (keys.empty()) {
        *pError = "no 'keys'";
        return false;
    }
    BuildCurves(std::move(keys), interpolation, &track);
    *pOut = std::move(track);
    return true;
}

bool ParseState(const Props& pProps, AnimatorState* pOut, std::string* pError) {
    AnimatorState state;
    state.name = pProps.String("name");
    state.speed = static_cast<float>(pProps.Number("speed", 1));
    // Speed 0 is allowed and holds the clip where it is. The finite check also refuses NaN, which
    // would pass the comparison.
    if (!std::isfinite(state.speed) || state.speed < 0) {
        *pError = "'speed' must be at least 0";
        return false;
    }
    AnimationClip& clip = state.clip;
    clip.loop = pProps.Bool("loop", false);
    float lastTime = 0;
    for (const Props& track : pProps.Array("tracks")) {
        AnimationTrack parsed;
        if (!ParseTrack(track, &parsed, pError)) {
            *pError = "track " + std::to_string(clip.tracks.size()) + " ('" + track.String("path", ".") + "' " +
                      track.String("property") + "): " + *pError;
            return false;
        }
        // A track's curves share their key times, so this finds the latest key of the state.
        for (const AnimationCurve& curve : parsed.curves) lastTime = std::max(lastTime, curve.EndTime());
        clip.tracks.push_back(std::move(parsed));
    }
    // Read before the duration, whose default has to cover them: keys up to 1.5 s and an event at
    // 2 s give a clip of 2 s.
    std::vector<Props> events = pProps.Array("events");
    for (const Props& event : events)
        if (event.Child("time").IsNumber()) lastTime = std::max(lastTime, static_cast<float>(event.Number("time")));
    // Without a duration the clip lasts until its last key or event.
    double duration = pProps.Number("duration", lastTime);
    if (!std::isfinite(duration) || duration < 0) {
        *pError = "'duration' must be at least 0";
        return false;
    }
    // A duration shorter than the last key is accepted; keys past it just lie beyond the time the
    // clip reaches.
    clip.duration = static_cast<float>(duration);
    for (const Props& event : events) {
        // An event without a time falls at the end of the clip.
        AnimationEventKey key{static_cast<float>(event.Number("time", clip.duration)), event.String("name")};
        if (key.name.empty()) {
            *pError = "an event without a 'name'";
            return false;
        }
        // Both ends are allowed. Written as a negated range so that NaN, which fails both
        // comparisons, is refused as well.
        if (!(key.time >= 0 && key.time <= clip.duration)) {
            *pError = "event '" + key.name + "' at " + Number(key.time) + " s lies outside the clip (0 to " +
                      Number(clip.duration) + " s)";
            return false;
        }
        clip.events.push_back(std::move(key));
    }
    // RaiseEvents walks the list in order, so sorting makes events go out by time, with those of
    // equal time in written order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEventKey& a, const AnimationEventKey& b) { return a.time < b.time; });
    *pOut = std::move(state);
    return true;
}

bool ParseTransition(const Props& pProps, const AnimatorController& pController, AnimatorTransition* pOut,
                     std::string* pError) {
    AnimatorTransition transition;
    transition.from = pProps.String("from", "any");
    // An empty from stands for any state from here on; a missing key means the same.
    if (transition.from == "any") transition.from.clear();
    transition.to = pProps.String("to");
    transition.trigger = pProps.String("trigger");
    bool exit = pProps.Bool("exit", false);
    // Names are resolved now because Animator enters the index it looks up without checking for
    // -1.
    if (!transition.from.empty() && pController.IndexOf(transition.from) < 0) {
        *pError = "no state '" + transition.from + "' to leave";
        return false;
    }
    if (pController.IndexOf(transition.to) < 0) {
        *pError = "no state '" + transition.to + "' to enter";
        return false;
    }
    // Equal sides mean both were given or neither: with exit true and a trigger the test is true
    // == true, with neither it is false == false.
    if (exit == !transition.trigger.empty()) {
        *pError = "needs either a 'trigger' or \"exit\": true";
        return false;
    }
    // ExitTransition compares from with the current state's name, so an empty one would not match
    // a named state.
    if (exit && transition.from.empty()) {
        *pError = "an exit transition leaves a named state, not any";
        return false;
    }
    *pOut = std::move(transition);
    return true;
}

}  // namespace

// Searches in order and returns the first match, or -1 when there is none.
int AnimatorController::IndexOf(const std::string& pState) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == pState) return static_cast<int>(i);
    return -1;
}

bool ParseAnimatorController(const Props& pProps, AnimatorController* pOut, std::string* pError) {
    std::string error;
    AnimatorController controller;
    std::set<std::string> names;
    for (const Props& state : pProps.Array("states")) {
        AnimatorState parsed;
        std::string name = state.String("name");
        std::string where = "state '" + name + "': ";
        // "any" is kept back because transitions use it for a transition from whatever state is
        // current.
        if (name.empty() || name == "any") {
            *pError = "state " + std::to_string(controller.states.size()) + ": needs a 'name' other than \"any\"";
            return false;
        }
        // Transitions and Play find states by name, so a second state of the same name could not
        // be reached.
        if (!names.insert(name).second) {
            *pError = where + "named twice";
            return false;
        }
        if (!ParseState(state, &parsed, &error)) {
            *pError = where + error;
            return false;
        }
        controller.states.push_back(std::move(parsed));
    }
    // With a state guaranteed, the animator has something to enter even when no default is named.
    if (controller.states.empty()) {
        *pError = "no 'states'";
        return false;
    }
    std::vector<Props> transitions = pProps.Array("transitions");
    for (size_t i = 0; i < transitions.size(); ++i) {
        AnimatorTransition parsed;
        // Gets the controller with its states complete, so a transition may name any of them
        // whatever the written order.
        if (!ParseTransition(transitions[i], controller, &parsed, &error)) {
            *pError = "transition " + std::to_string(i) + ": " + error;
            return false;
        }
        controller.transitions.push_back(std::move(parsed));
    }
    controller.defaultState = pProps.String("defaultState");
    // An empty default is accepted; Animator::EnterDefault then starts with the first state.
    if (!controller.defaultState.empty() && controller.IndexOf(controller.defaultState) < 0) {
        *pError = "'defaultState': no state '" + controller.defaultState + "'";
        return false;
    }
    *pOut = std::move(controller);
    return true;
}

}  // namespace Engine
