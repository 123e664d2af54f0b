/*
 * Plays animators described in JSON on a simulated clock and checks the poses, states and events
 * that come out. Some tests instantiate a whole template; others parse a controller and hand it to
 * an Animator, or evaluate its curves with no object at all. Time passes only through Step, which
 * runs the world's frame phases in a fixed order, so each pose and event can be predicted to the
 * frame. The world, the clock and the template cache are shared by the whole process, and the
 * fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/core/Props.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"

namespace Engine {
namespace {

// Frames of 1/8 s keep every sampled time exact in binary.
constexpr float FRAME = 0.125f;

// A door that glows while idle, slides its panel up once unlocked and then reveals the prize
// behind it; "Reset" from any state closes it again.
const char* DOOR = R"({
  "name": "Door",
  "components": [{"type": "Animator", "defaultState": "Idle",
    "states": [
      {"name": "Unlocked", "duration": 0.5,
       "tracks": [{"path": "Panel", "property": "anchoredPosition",
                   "keys": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [0, 300]}]}],
       "events": [{"name": "DoorOpened"}]},
      {"name": "Idle", "duration": 1, "loop": true,
       "tracks": [{"path": "Glow", "property": "opacity",
                   "keys": [{"time": 0, "value": 0.2}, {"time": 0.5, "value": 1}, {"time": 1, "value": 0.2}]}]},
      {"name": "Reveal", "duration": 0.5,
       "tracks": [{"path": "Panel/Prize", "property": "active", "keys": [{"time": 0, "value": true}]},
                  {"path": "Panel/Prize", "property": "scale",
                   "keys": [{"time": 0, "value": 0.5}, {"time": 0.5, "value": 1}]}]}],
    "transitions": [
      {"from": "Idle", "to": "Unlocked", "trigger": "Unlock"},
      {"from": "Unlocked", "to": "Reveal", "exit": true},
      {"from": "any", "to": "Idle", "trigger": "Reset"}]}],
  "children": [
    {"name": "Glow", "components": [{"type": "Image"}]},
    {"name": "Panel", "children": [{"name": "Prize", "active": false, "components": [{"type": "Image"}]}]}]
})";

// A padlock whose shackle lifts, whose body turns to the open sprite and which then fades out;
// the end of "Unlock" raises "Unlocked".
const char* PADLOCK = R"({
  "name": "Padlock",
  "components": [{"type": "CanvasGroup"}, {"type": "Animator",
    "states": [
      {"name": "Locked",
       "tracks": [{"path": "Body", "property": "sprite", "keys": [{"time": 0, "value": "Map/padlock_closed"}]}]},
      {"name": "Unlock", "duration": 0.5,
       "tracks": [{"path": "Shackle", "property": "anchoredPosition",
                   "keys": [{"time": 0, "value": [0, 40]}, {"time": 0.25, "value": [0, 70]}]},
                  {"path": "Body", "property": "sprite",
                   "keys": [{"time": 0, "value": "Map/padlock_closed"}, {"time": 0.25, "value": "Map/padlock_open"}]},
                  {"property": "opacity", "keys": [{"time": 0.25, "value": 1}, {"time": 0.5, "value": 0}]}],
       "events": [{"name": "Unlocked"}]}],
    "transitions": [{"from": "Locked", "to": "Unlock", "trigger": "Unlock"}]}],
  "children": [
    {"name": "Shackle", "components": [{"type": "Image"}]},
    {"name": "Body", "components": [{"type": "Image"}]}]
})";

// A component beside the animator that a template would name to react to its events.
class EventLog : public Component, public IAnimationEventReceiver {
public:
    // Keeps the events in the order they come. The padlock test adds this component after the
    // template is built and still expects it to be called, so an animator can't settle its
    // receivers for good while it is being built.
    void OnAnimationEvent(const std::string& pEvent) override { events.push_back(pEvent); }
    std::vector<std::string> events;
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // Templates name their components by type, so the types must be registered before Build
        // can create them.
        RegisterUiComponents(ComponentRegistry::Instance());
        RegisterAnimComponents(ComponentRegistry::Instance());
    }
    void TearDown() override { Reset(); }

    // Runs before and after each test. The test of the scaled clock, for one, ends with a time
    // scale of 0.5, while the tests after it count on frames of full length.
    static void Reset() {
        World::Instance().Reset();
        Time::Reset();
        Template::ClearCache();
    }

    // Parses the JSON and instantiates it without a parent. A caller that passes pError wants to
    // see the failure: it gets the message, and a null result isn't counted against the test.
    // Without pError a null result fails the test and prints that message. It is an EXPECT because
    // ASSERT can't be used in a function that returns a value.
    static GameObject* Build(const std::string& pJson, std::string* pError = nullptr) {
        std::string error;
        auto props = Props::Parse(pJson, &error);
        GameObject* object = props ? Template::InstantiateProps(*props, nullptr, "test", &error) : nullptr;
        if (pError) *pError = error;
        else EXPECT_NE(object, nullptr) << error;
        return object;
    }
    // Frames as the main loop runs them, on the simulated clock.
    static void Step(int pFrames = 1, float pSeconds = FRAME) {
        for (int i = 0; i < pFrames; ++i) {
            // The clock moves first, so that the updates see this frame's time. A longer pSeconds
            // makes one long frame, which isn't the same as several short ones: the loop test uses
            // it to cross a clip's end twice in a single update.
            Time::BeginFrame(pSeconds);
            World::Instance().RunUpdate();
            World::Instance().RunLateUpdate();
            World::Instance().EndOfFrame();
        }
    }
    // An object whose animator plays one state "S" with the given clip fields.
    static Animator* Playing(const std::string& pClip, const std::string& pExtraNodes = "") {
        // The clip text is pasted inside the braces of state "S". It may therefore close that
        // state and open more, as long as it leaves the last one open for the brace added here.
        // Extra nodes follow "Target" in the list of children, so their text must begin with a
        // comma. There is no defaultState, so the animator starts in the first state, "S".
        GameObject* object = Build(R"({"name": "Root", "components": [{"type": "Animator",
            "states": [{"name": "S", )" + pClip + R"(}]}], "children": [{"name": "Target",
            "components": [{"type": "Image"}]})" + pExtraNodes + "]}");
        return object ? object->GetComponent<Animator>() : nullptr;
    }
    // The events the animator raises from now on, in order.
    static std::shared_ptr<std::vector<std::string>> Record(Animator* pAnimator) {
        // The listener outlives this function, so it shares ownership of the list with the test
        // instead of holding a reference to a local.
        auto events = std::make_shared<std::vector<std::string>>();
        pAnimator->onEvent().AddListener([events](const std::string& pEvent) { events->push_back(pEvent); });
        return events;
    }
};

// Follows the door through its whole life: idle loop, trigger, exit transition, final pose and
// reset. A frame that takes a transition shows the new state at time 0; the clip starts to advance
// in the frame after it.
TEST_F(AnimatorTest, DoorGlowsUnlocksAndRevealsThePrize) {
    GameObject* door = Build(DOOR);
    auto* animator = door->GetComponent<Animator>();
    auto* glow = door->Find("Glow")->GetComponent<Image>();
    GameObject* panel = door->Find("Panel");
    GameObject* prize = door->Find("Panel/Prize");
    // Notes the panel's height at the moment of each event, which shows whether the pose is
    // applied before the listeners are called.
    std::vector<float> panelAtEvent;
    animator->onEvent().AddListener([&](const std::string&) { panelAtEvent.push_back(panel->rect().anchoredPosition.y); });

    // The default state shows its first pose as soon as the door is built.
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_TRUE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(glow->color().a, 0.2f);
    Step();
    // 0.125 s is a quarter of the way from the key at 0 s to the one at 0.5 s: 0.2 + 0.25 * 0.8 =
    // 0.4.
    EXPECT_FLOAT_EQ(glow->color().a, 0.4f);
    Step(8);  // one whole loop later
    EXPECT_FLOAT_EQ(glow->color().a, 0.4f);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.125f);

    // Setting a trigger only marks it. The next update takes the transition and uses the trigger
    // up, which is why it reads as not set afterwards.
    animator->SetTrigger("Unlock");
    Step();
    EXPECT_EQ(animator->CurrentState(), "Unlocked");
    EXPECT_FALSE(animator->IsTriggerSet("Unlock"));
    EXPECT_EQ(panel->rect().anchoredPosition.y, 0);
    // Two frames after entering, the clip is at 0.25 s of 0.5 s, so the panel is halfway to 300.
    Step(2);
    EXPECT_FLOAT_EQ(panel->rect().anchoredPosition.y, 150);
    EXPECT_TRUE(panelAtEvent.empty());

    // The end raises the event with the final pose shown, then the exit transition reveals.
    Step(2);
    EXPECT_EQ(panelAtEvent, std::vector<float>{300});
    EXPECT_EQ(animator->CurrentState(), "Reveal");
    EXPECT_TRUE(prize->activeSelf());
    EXPECT_FLOAT_EQ(prize->rect().localScale.x, 0.5f);
    // Four frames are the full 0.5 s of "Reveal". It neither loops nor has an exit transition, so
    // it stops and holds its last pose, and the further frames below change nothing.
    Step(4);
    EXPECT_EQ(prize->rect().localScale, (Vec3{1, 1, 1}));
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1);
    Step(4);
    EXPECT_EQ(animator->CurrentState(), "Reveal");
    EXPECT_EQ(panelAtEvent.size(), 1u);

    // This transition leaves from any state, so it works although "Reveal" names no transition of
    // its own.
    animator->SetTrigger("Reset");
    Step();
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_TRUE(animator->IsPlaying());
}

TEST_F(AnimatorTest, PadlockEndRaisesItsEventOnceToListenersAndReceivers) {
    GameObject* door = Build(DOOR);
    GameObject* padlock = Build(PADLOCK);
    auto* lock = padlock->GetComponent<Animator>();
    auto* receiver = padlock->AddComponent<EventLog>();
    // The recorder is attached before the wiring to the door, and the EventLog hears the same
    // event as a component; both lists must end up equal.
    auto heard = Record(lock);
    // The map's wiring: the open padlock unlocks its door.
    lock->onEvent().AddListener([door](const std::string& pEvent) {
        if (pEvent == "Unlocked") door->GetComponent<Animator>()->SetTrigger("Unlock");
    });
    EXPECT_EQ(lock->CurrentState(), "Locked");
    EXPECT_EQ(padlock->Find("Body")->GetComponent<Image>()->sprite(), "Map/padlock_closed");

    lock->SetTrigger("Unlock");
    // The first frame enters "Unlock" at 0 s and the second reaches 0.125 s, halfway between the
    // shackle's keys: 40 + 0.5 * 30 = 55. The sprite doesn't blend, so it stays closed until its
    // key at 0.25 s.
    Step(2);
    EXPECT_FLOAT_EQ(padlock->Find("Shackle")->rect().anchoredPosition.y, 55);
    EXPECT_EQ(padlock->Find("Body")->GetComponent<Image>()->sprite(), "Map/padlock_closed");
    Step();
    EXPECT_EQ(padlock->Find("Body")->GetComponent<Image>()->sprite(), "Map/padlock_open");
    // The first opacity key is at 0.25 s, so the fade only begins here. At 0.375 s it is half
    // done. The track has no path and so acts on the animator's own node, where the CanvasGroup
    // is.
    EXPECT_EQ(padlock->GetComponent<CanvasGroup>()->alpha(), 1);
    Step();
    EXPECT_FLOAT_EQ(padlock->GetComponent<CanvasGroup>()->alpha(), 0.5f);
    EXPECT_TRUE(heard->empty());
    // The clip reaches its end at 0.5 s. The event gives no time of its own and is raised there,
    // not at the start.
    Step();
    EXPECT_EQ(*heard, std::vector<std::string>{"Unlocked"});
    EXPECT_EQ(receiver->events, std::vector<std::string>{"Unlocked"});
    EXPECT_EQ(padlock->GetComponent<CanvasGroup>()->alpha(), 0);
    EXPECT_FALSE(lock->IsPlaying());
    // Long enough to show that a finished clip doesn't raise its event again, yet short enough for
    // the door: "Unlocked" lasts four frames, so three more can't carry it on into "Reveal".
    Step(3);
    EXPECT_EQ(heard->size(), 1u);
    EXPECT_EQ(door->GetComponent<Animator>()->CurrentState(), "Unlocked");
}

// Each case runs one track on a fresh pair of objects and looks at the target halfway through the
// clip.
TEST_F(AnimatorTest, TracksSetEveryPropertyOfTheirNode) {
    struct Case {
        const char* name;
        const char* track;  // on "Target", over a clip of 1 s sampled at 0.5 s
        // Runs before the animator exists, to give the target a value that the track must leave
        // alone or a component it must prefer.
        std::function<void(GameObject* pTarget)> prepare;
        std::function<void(GameObject* pTarget)> check;
    };
    auto nothing = [](GameObject*) {};
    auto image = [](GameObject* pTarget) { return pTarget->GetComponent<Image>(); };
    // Numbers and colours are blended halfway, while sprites and the active flag hold the last key
    // reached: at 0.5 s the sprite is the one keyed at 0.25 s, and an active key at exactly 0.5 s
    // already counts. Tracks with fewer values than the property leave the rest as it was, so a
    // flat scale from [1, 0] to [3, 2] gives 2 and 1 with the depth still 1.
    const std::vector<Case> cases = {
        {"position with depth", R"("property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [100, -50, 10]}])",
         nothing, [](GameObject* t) { EXPECT_EQ(t->rect().anchoredPosition, (Vec3{50, -25, 5})); }},
        {"anchored position keeps depth", R"("property": "anchoredPosition", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [20, 40]}])",
         [](GameObject* t) { t->rect().anchoredPosition.z = 7; },
         [](GameObject* t) { EXPECT_EQ(t->rect().anchoredPosition, (Vec3{10, 20, 7})); }},
        {"uniform scale", R"("property": "scale", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 3}])",
         nothing, [](GameObject* t) { EXPECT_EQ(t->rect().localScale, (Vec3{2, 2, 2})); }},
        {"flat scale keeps depth", R"("property": "scale", "keys": [{"time": 0, "value": [1, 0]}, {"time": 1, "value": [3, 2]}])",
         nothing, [](GameObject* t) { EXPECT_EQ(t->rect().localScale, (Vec3{2, 1, 1})); }},
        {"rotation", R"("property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 90}])",
         nothing, [](GameObject* t) { EXPECT_EQ(t->rect().rotation, 45); }},
        {"opacity of the graphic", R"("property": "opacity", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}])",
         nothing, [&](GameObject* t) { EXPECT_EQ(image(t)->color().a, 0.5f); }},
        {"opacity of the canvas group", R"("property": "opacity", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}])",
         [](GameObject* t) { t->AddComponent<CanvasGroup>(); },
         [&](GameObject* t) {
             // With a CanvasGroup on the node the opacity goes to the group alone; fading the
             // image as well would apply it twice.
             EXPECT_EQ(t->GetComponent<CanvasGroup>()->alpha(), 0.5f);
             EXPECT_EQ(image(t)->color().a, 1);
         }},
        {"colour keeps alpha", R"("property": "color", "keys": [{"time": 0, "value": [1, 0, 0]}, {"time": 1, "value": [0, 0, 1]}])",
         [&](GameObject* t) { image(t)->SetColor({1, 1, 1, 0.25f}); },
         [&](GameObject* t) { EXPECT_EQ(image(t)->color(), (Color{0.5f, 0, 0.5f, 0.25f})); }},
        {"colour as text", R"("property": "color", "keys": [{"time": 0, "value": "#00000000"}, {"time": 1, "value": "#FFFFFFFF"}])",
         nothing, [&](GameObject* t) { EXPECT_EQ(image(t)->color(), (Color{0.5f, 0.5f, 0.5f, 0.5f})); }},
        {"sprite steps", R"("property": "sprite", "keys": [{"time": 0, "value": "A/a"}, {"time": 0.25, "value": "A/b"}, {"time": 0.75, "value": "A/c"}])",
         nothing, [&](GameObject* t) { EXPECT_EQ(image(t)->sprite(), "A/b"); }},
        {"active steps", R"("property": "active", "keys": [{"time": 0, "value": true}, {"time": 0.5, "value": false}])",
         nothing, [](GameObject* t) { EXPECT_FALSE(t->activeSelf()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* root = GameObject::Create("Root");
        GameObject* target = GameObject::Create("Target", root);
        target->AddComponent<Image>();
        c.prepare(target);
        auto* animator = root->AddComponent<Animator>();
        std::string error;
        auto props = Props::Parse(std::string(R"({"states": [{"name": "S", "duration": 1, "tracks": [{"path": "Target", )") +
                                  c.track + "}]}]}");
        AnimatorController controller;
        ASSERT_TRUE(ParseAnimatorController(*props, &controller, &error)) << error;
        // The animator was added without any states; handing over the controller is what starts
        // "S".
        animator->SetController(std::move(controller));
        // Four frames of 0.125 s make the 0.5 s that the expected values are worked out for.
        Step(4);
        c.check(target);
        // Clears this case's objects, so that the next case starts with an empty world.
        World::Instance().Reset();
    }
}

TEST_F(AnimatorTest, KeysInterpolateByTheirTrackOrTheirOwnTangents) {
    struct Case {
        const char* name;
        // Extra track fields pasted in front of the keys, so any text here must end with a comma.
        const char* track;
        float time;
        float value;
    };
    const char* keys = R"("keys": [{"time": 0, "value": 0}, {"time": 1, "value": 100}])";
    // The eased value follows 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625, times
    // 100. The step cases check both sides of the last key: 0.99 s still holds the first value, 1
    // s already has the second.
    const std::vector<Case> cases = {
        {"linear by default", "", 0.25f, 25},
        {"ease in and out", R"("interpolation": "EaseInOut", )", 0.25f, 15.625f},
        {"step holds", R"("interpolation": "Step", )", 0.99f, 0},
        {"step lands on the key", R"("interpolation": "Step", )", 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto props = Props::Parse(std::string(R"({"states": [{"name": "S", "tracks": [{"property": "rotation", )") +
                                  c.track + keys + "}]}]}");
        AnimatorController controller;
        std::string error;
        ASSERT_TRUE(ParseAnimatorController(*props, &controller, &error)) << error;
        // A rotation has a single value and so a single curve; the curve is asked directly, with
        // no object or clock involved.
        EXPECT_FLOAT_EQ(controller.states[0].clip.tracks[0].curves[0].Evaluate(c.time), c.value);
        EXPECT_EQ(controller.states[0].clip.duration, 1);  // the last key's time
    }

    // A flat start and a steep end, per value: the Hermite shape, not the straight line.
    auto props = Props::Parse(R"({"states": [{"name": "S", "tracks": [{"property": "anchoredPosition",
        "keys": [{"time": 0, "value": [0, 0], "outTangent": [0, 100]}, {"time": 1, "value": [100, 100], "inTangent": 100}]}]}]})");
    AnimatorController controller;
    std::string error;
    ASSERT_TRUE(ParseAnimatorController(*props, &controller, &error)) << error;
    const auto& curves = controller.states[0].clip.tracks[0].curves;
    // Both curves run from 0 to 100, and halfway the tangents add an eighth of the start slope and
    // take off an eighth of the end slope. The first gives 50 + 0 - 12.5 = 37.5. The second starts
    // at slope 100 and gives 50 + 12.5 - 12.5 = 50. The single inTangent number therefore counts
    // for both values.
    EXPECT_FLOAT_EQ(curves[0].Evaluate(0.5f), 37.5f);
    EXPECT_FLOAT_EQ(curves[1].Evaluate(0.5f), 50);
}

TEST_F(AnimatorTest, BadDataIsRefusedNamingWhatIsWrong) {
    struct Case {
        const char* name;
        const char* json;
        // Only a part of the error has to match, so the text around it may change without breaking
        // the case.
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no states", R"({})", "no 'states'"},
        {"unnamed state", R"({"states": [{}]})", "needs a 'name'"},
        {"state called any", R"({"states": [{"name": "any"}]})", "other than \"any\""},
        {"state twice", R"({"states": [{"name": "A"}, {"name": "A"}]})", "state 'A': named twice"},
        {"unknown property", R"({"states": [{"name": "A", "tracks": [{"path": "Lid", "property": "size", "keys": [{"time": 0, "value": 1}]}]}]})",
         "state 'A': track 0 ('Lid' size): 'property': unknown value 'size'"},
        {"no keys", R"({"states": [{"name": "A", "tracks": [{"property": "rotation"}]}]})", "no 'keys'"},
        {"too many values", R"({"states": [{"name": "A", "tracks": [{"property": "anchoredPosition", "keys": [{"time": 0, "value": [1, 2, 3]}]}]}]})",
         "key 0: a key holds 3 values"},
        {"keys of different sizes", R"({"states": [{"name": "A", "tracks": [{"property": "position", "keys": [{"time": 0, "value": [1, 2]}, {"time": 1, "value": [1, 2, 3]}]}]}]})",
         "key 1: holds 3 values where the first key holds 2"},
        {"sprite as number", R"({"states": [{"name": "A", "tracks": [{"property": "sprite", "keys": [{"time": 0, "value": 3}]}]}]})",
         "sprite name"},
        {"bad colour", R"({"states": [{"name": "A", "tracks": [{"property": "color", "keys": [{"time": 0, "value": "#12"}]}]}]})",
         "malformed colour '#12'"},
        {"tangent size", R"({"states": [{"name": "A", "tracks": [{"property": "scale", "keys": [{"time": 0, "value": [1, 1], "inTangent": [1, 2, 3]}]}]}]})",
         "'inTangent' must be a number or 2 numbers"},
        {"key without time", R"({"states": [{"name": "A", "tracks": [{"property": "rotation", "keys": [{"value": 0}]}]}]})",
         "needs a 'time'"},
        {"event past the end", R"({"states": [{"name": "A", "duration": 1, "events": [{"time": 2, "name": "Late"}]}]})",
         "event 'Late' at 2 s lies outside the clip (0 to 1 s)"},
        {"unknown target state", R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "trigger": "go"}]})",
         "transition 0: no state 'B' to enter"},
        {"unknown source state", R"({"states": [{"name": "A"}], "transitions": [{"from": "C", "to": "A", "trigger": "go"}]})",
         "no state 'C' to leave"},
        {"trigger and exit", R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "trigger": "go", "exit": true}]})",
         "either a 'trigger' or"},
        {"neither trigger nor exit", R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "either a 'trigger' or"},
        {"exit from any", R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "exit": true}]})",
         "not any"},
        {"unknown default", R"({"states": [{"name": "A"}], "defaultState": "B"})", "'defaultState': no state 'B'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto props = Props::Parse(c.json);
        // The JSON itself must parse, so that the refusal below comes from the controller's own
        // checks.
        ASSERT_TRUE(props);
        AnimatorController controller;
        std::string error;
        EXPECT_FALSE(ParseAnimatorController(*props, &controller, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }

    // In a template the error names the node and the component, and nothing is built.
    std::string error;
    EXPECT_EQ(Build(R"({"name": "Lock", "components": [{"type": "Animator", "states": []}]})", &error), nullptr);
    EXPECT_NE(error.find("Lock"), std::string::npos) << error;
    EXPECT_NE(error.find("[Animator]: no 'states'"), std::string::npos) << error;
    // A refused component must not leave a half-built "Lock" behind in the world.
    EXPECT_TRUE(World::Instance().Roots().empty());
}

TEST_F(AnimatorTest, ScaledClockStateSpeedAndTheUnscaledOption) {
    const char* clip = R"("duration": 1, "tracks": [{"path": "Target", "property": "rotation",
        "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 100}]}])";
    // The three animators share one clip and differ only in their clock or speed. The third pastes
    // its speed after the clip's fields, where it belongs to the state.
    Animator* scaled = Playing(clip);
    Animator* unscaled = Playing(clip);
    unscaled->SetUnscaledTime(true);
    Animator* fast = Playing(std::string(clip) + R"(, "speed": 2)");
    // With time stopped, two frames still give the unscaled animator 2 * 0.125 = 0.25 s, a quarter
    // of the turn to 100.
    Time::SetTimeScale(0);
    Step(2);
    EXPECT_EQ(scaled->StateTime(), 0);
    EXPECT_EQ(unscaled->StateTime(), 0.25f);
    EXPECT_FLOAT_EQ(unscaled->gameObject()->Find("Target")->rect().rotation, 25);
    Time::SetTimeScale(0.5f);
    Step(2);
    // Half speed makes two frames worth 0.125 s. The state's own speed of 2 doubles that to 0.25
    // s, so StateTime counts clip time, not clock time. None of it stems from the stopped frames
    // before.
    EXPECT_EQ(scaled->StateTime(), 0.125f);
    EXPECT_EQ(fast->StateTime(), 0.25f);
    EXPECT_FLOAT_EQ(fast->NormalizedTime(), 0.25f);
}

TEST_F(AnimatorTest, TriggersWaitForATransitionThatTakesThem) {
    // Closes "S" early and adds two bare states; the helper's own brace ends "C".
    Animator* animator = Playing(R"("loop": true, "duration": 1}, {"name": "B"}, {"name": "C")");
    AnimatorController controller = animator->controller();
    // Each entry is source, target and trigger, and an empty source stands for any state. The
    // order matters little to "go": from "S" two entries fit it, from "B" only the one to "C".
    controller.transitions = {{"S", "B", "go"}, {"", "C", "go"}, {"", "S", "back"}, {"B", "S", "only-from-b"}};
    animator->SetController(controller);

    // The state's own transition comes before the one from any state.
    animator->SetTrigger("go");
    Step();
    EXPECT_EQ(animator->CurrentState(), "B");
    animator->SetTrigger("go");
    Step();
    EXPECT_EQ(animator->CurrentState(), "C");

    // A trigger no transition of the current state takes stays set for a later state.
    animator->SetTrigger("only-from-b");
    Step();
    EXPECT_EQ(animator->CurrentState(), "C");
    EXPECT_TRUE(animator->IsTriggerSet("only-from-b"));
    // Has to be cleared before "B" is entered again below, or it would lead straight back to "S".
    animator->ResetTrigger("only-from-b");
    animator->SetTrigger("back");
    Step();
    EXPECT_EQ(animator->CurrentState(), "S");
    animator->SetTrigger("go");
    Step();
    EXPECT_EQ(animator->CurrentState(), "B");
    // One more frame proves that "go" was used up on the way in. Were it still set, the transition
    // from any state would move on to "C".
    Step();
    EXPECT_EQ(animator->CurrentState(), "B");
}

TEST_F(AnimatorTest, LoopingClipsRaiseTheirEventsEveryPass) {
    Animator* animator = Playing(R"("duration": 0.5, "loop": true,
        "events": [{"time": 0, "name": "start"}, {"time": 0.25, "name": "half"}])");
    auto events = Record(animator);
    // The event at 0 s is raised by the first update and not while the object is built, so a
    // listener attached in between still hears it.
    Step();
    EXPECT_EQ(*events, std::vector<std::string>{"start"});
    // These frames reach 0.25, 0.375 and 0.5 s. The last one wraps to 0 and raises "start" for the
    // new pass at once.
    Step(3);
    EXPECT_EQ(*events, (std::vector<std::string>{"start", "half", "start"}));
    events->clear();
    // One long frame of two passes (from 0.5 s into the clip to 0.125 s of the pass after next).
    Step(1, 1.125f);
    // "start" at 0 s was raised by the frame before and isn't repeated. The 1.125 s then cross
    // 0.25, 0.5, 0.75 and 1 s, and the remaining 0.125 s is the new state time.
    EXPECT_EQ(*events, (std::vector<std::string>{"half", "start", "half", "start"}));
    EXPECT_EQ(animator->StateTime(), 0.125f);
}

TEST_F(AnimatorTest, PlayJumpsAndAListenerThatPlaysEndsTheOldState) {
    Animator* animator = Playing(R"("duration": 0.25, "events": [{"time": 0.125, "name": "first"},
        {"time": 0.125, "name": "second"}]}, {"name": "Exit"}, {"name": "Moved", "duration": 1,
        "tracks": [{"path": "Target", "property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 80}]}])");
    AnimatorController controller = animator->controller();
    // An empty trigger makes this the exit transition, taken when "S" ends.
    controller.transitions = {{"S", "Exit", ""}};
    animator->SetController(controller);
    GameObject* target = animator->gameObject()->Find("Target");

    // An unknown name is refused and leaves the current state as it is.
    EXPECT_FALSE(animator->Play("Nowhere"));
    EXPECT_EQ(animator->CurrentState(), "S");
    EXPECT_TRUE(animator->Play("Moved", 0.5f));
    EXPECT_EQ(target->rect().rotation, 40);  // shown at once
    Step();
    // One frame on, the clip is at 0.625 s: 0.625 * 80 = 50.
    EXPECT_EQ(target->rect().rotation, 50);

    auto events = Record(animator);
    animator->onEvent().AddListener([animator](const std::string& pEvent) {
        // Changes the state from inside the event call. "second" has the same time as "first" but
        // belongs to the state just left, so it must not be raised any more.
        if (pEvent == "first") animator->Play("Moved");
    });
    animator->Play("S");
    // The first frame brings "S" to 0.125 s, where the listener switches to "Moved" at 0 s; the
    // second frame advances "Moved".
    Step(2);
    EXPECT_EQ(*events, std::vector<std::string>{"first"});
    EXPECT_EQ(animator->CurrentState(), "Moved");
    EXPECT_EQ(animator->StateTime(), 0.125f);  // played on in the next frame, not the Exit state
}

TEST_F(AnimatorTest, AnInactiveAnimatorStartsWhenItsObjectWakes) {
    GameObject* door = Build(std::string(R"({"name": "Holder", "active": false, "children": [)") + DOOR + "]}");
    auto* animator = door->Find("Door")->GetComponent<Animator>();
    EXPECT_EQ(animator->CurrentState(), "");
    // Accepted although nothing runs yet: the request is kept for the moment the object wakes. The
    // second argument is a share of the clip and not seconds, since half of the 0.5 s clip puts
    // the panel at 150 below.
    EXPECT_TRUE(animator->Play("Unlocked", 0.5f));
    Step(2);
    EXPECT_EQ(animator->CurrentState(), "");
    // Waking starts the requested state in place of the default "Idle" and shows its pose at once,
    // with no frame in between.
    door->SetActive(true);
    EXPECT_EQ(animator->CurrentState(), "Unlocked");
    EXPECT_FLOAT_EQ(door->Find("Door/Panel")->rect().anchoredPosition.y, 150);
}

}  // namespace
}  // namespace Engine
