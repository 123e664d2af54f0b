#pragma once
// What an animator plays: named states, each with one keyframed clip, and the transitions
// between them. Read from template data (format: docs/templates.md, "Animator") or built in code.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"

namespace Engine {

class Props;

enum class AnimatedProperty : uint8_t {
    Position,          // anchored position with depth: 2 or 3 values (2 leave the depth alone)
    AnchoredPosition,  // 2 values
    Scale,             // 1 value (uniform), 2 or 3
    Rotation,          // degrees
    Opacity,           // the node's canvas group, else its graphic's colour alpha
    Color,             // the node's graphic: 3 values (alpha left alone) or 4
    Sprite,            // the node's image; stepped
    Active,            // the node's own active flag; stepped
};

struct AnimationTrack {
    // Relative to the animator's object: "" (or ".") is the object itself, "Door/Panel" a grandchild.
    std::string path;
    AnimatedProperty property = AnimatedProperty::Position;
    // One curve per value (x, y, z or r, g, b, a). Stepped properties use one curve of infinite
    // tangents whose values are 0/1 (active) or indices into sprites.
    std::vector<AnimationCurve> curves;
    std::vector<std::string> sprites;
};

struct AnimationEventKey {
    float time = 0;
    std::string name;
};

struct AnimationClip {
    float duration = 0;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    // In time order.
    std::vector<AnimationEventKey> events;
};

struct AnimatorState {
    std::string name;
    float speed = 1;
    AnimationClip clip;
};

struct AnimatorTransition {
    std::string from;  // "" for any state
    std::string to;
    std::string trigger;  // "" for an exit transition
    bool IsExit() const { return trigger.empty(); }
};

struct AnimatorController {
    std::vector<AnimatorState> states;
    // Trigger transitions from a state are tried before those from any state, each in list order.
    std::vector<AnimatorTransition> transitions;
    // Played when the animator wakes; "" plays the first state.
    std::string defaultState;

    // -1 when there is no such state.
    int IndexOf(const std::string& pState) const;
};

// Reads "states", "transitions" and "defaultState". Returns false with a message naming the
// state, track or transition at fault; pOut is left as it was then.
bool ParseAnimatorController(const Props& pProps, AnimatorController* pOut, std::string* pError);

}  // namespace Engine
