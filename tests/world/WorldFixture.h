#pragma once
// Worlds built from small test templates, fed with game data written in a line per node, and
// frames stepped as the main loop runs them on the simulated clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/messages/GameMessages.h"
#include "app/world/DestinationNode.h"
#include "app/world/WorldContainer.h"
#include "app/world/WorldLibrary.h"
#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/TweenEngine.h"
#include "engine/core/Props.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/UiComponents.h"

namespace Obrin::QELWorld::WorldTest {

// A node as the map's node template makes it: a door with its four states, a padlock whose
// "Unlock" clip ends with the event the controller waits for, a check mark drawn at scale 0 until
// revealed, one chest artwork per world index and a button.
inline const char* NODE_TEMPLATE = R"({"name": "Node",
  "components": [{"type": "DestinationNode", "fields": {"_doorAnimator": "Door", "_lockAnimator": "Door/Padlock",
    "_check": "Check", "_nodeContainer": "Door", "_chestContainer": "Chest", "_chests": ["Chest/C0", "Chest/C1"],
    "_button": "Button", "_beam": "Beam"}}],
  "children": [
    {"name": "Door", "components": [{"type": "Animator", "defaultState": "Locked",
       "states": [{"name": "Locked"}, {"name": "Unlocked"}, {"name": "Idle"}, {"name": "Reveal"}],
       "transitions": [{"to": "Unlocked", "trigger": "Unlocked"}, {"to": "Idle", "trigger": "Idle"},
                       {"to": "Reveal", "trigger": "Reveal"}]}],
     "children": [{"name": "Padlock", "components": [
       {"type": "Animator", "defaultState": "Locked",
        "states": [{"name": "Locked"}, {"name": "Unlock", "duration": 0.5, "events": [{"name": "OnUnlockAnimationComplete"}]}],
        "transitions": [{"from": "Locked", "to": "Unlock", "trigger": "Unlock"}]},
       {"type": "LockAnimationController", "fields": {"_animator": "."}}]}]},
    {"name": "Check", "rect": {"scale": [0, 0, 1]}, "components": [{"type": "Image"}]},
    {"name": "Chest", "children": [{"name": "C0"}, {"name": "C1"}]},
    {"name": "Button", "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Beam", "components": [{"type": "Image"}]}]})";

// One node's statuses: the token game's, the sweepstakes' (-1: no such action). For the chest
// (the last node) only the sweepstakes counts, as the chest's own.
struct NodeState {
    int game = -1;
    int sweep = -1;
};
inline constexpr NodeState FRESH{-1, -1};
inline constexpr NodeState CLEARED{3, 0};      // game cleared, no entry
inline constexpr NodeState DONE{3, 2};         // cleared and entered
inline constexpr NodeState CHEST_SHUT{-1, 0};  // chest sweepstakes not entered
inline constexpr NodeState CHEST_OPEN{-1, 2};

inline QelAction MakeAction(const std::string& pType, const std::string& pClass, int pDestination, int pStatus,
                            int pWorld, int pId, int pGame = 1) {
    QelAction action;
    action.type = pType;
    action.game_class = pClass;
    action.destination = pDestination;
    action.status = pStatus;
    action.world = pWorld;
    action.id = pId;
    action.game = pGame;
    action.name = pType + "-" + pClass + "-" + std::to_string(pDestination);
    return action;
}

class WorldFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 0.05f;
    // 2026-12-24 at noon in UTC minus 5 hours.
    static constexpr double NOON = 1798131600;

    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() / ("qel_world_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir / "UI");
        std::ofstream(_dir / "UI" / "TestNode.json") << NODE_TEMPLATE;
        Engine::Resources::SetDataFolder(_dir.string());
        Engine::RegisterUiComponents(Engine::ComponentRegistry::Instance());
        Engine::RegisterAnimComponents(Engine::ComponentRegistry::Instance());
        WorldLibrary().registerComponents();
        Engine::PlayerPrefs::SetFile("");
        Engine::PlayerPrefs::DeleteAll();
        WorldContainer::SetMemberHashSource([this] { return _member; });
        Reset();
        SetDay(0);
    }
    void TearDown() override {
        Reset();
        WorldContainer::SetMemberHashSource(nullptr);
        Engine::WallClock::SetUtcStart(std::nullopt);
        Engine::PlayerPrefs::DeleteAll();
        std::filesystem::remove_all(_dir);
    }
    static void Reset() {
        Engine::World::Instance().Reset();
        Engine::TweenEngine::Default().KillAll();
        Engine::TweenEngine::Default().Update(0, 0);
        Engine::Time::Reset();
        Engine::Template::ClearCache();
    }

    // Puts the wall clock at noon (UTC-5) pDays after the first test day.
    static void SetDay(int pDays) {
        Engine::WallClock::SetUtcStart(NOON + pDays * 86400.0 - Engine::Time::realtimeSinceStartup());
    }

    // A world container with pNodes positions (the last one for the chest), its nodes built.
    WorldContainer* MakeWorld(int pWorld, int pNodes = 6) {
        std::string positions, children;
        for (int i = 0; i < pNodes; ++i) {
            positions += (i ? ", " : "") + ("\"P" + std::to_string(i) + "\"");
            children += (i ? ", " : "") + ("{\"name\": \"P" + std::to_string(i) + "\"}");
        }
        std::string text = R"({"name": "World", "components": [{"type": "WorldContainer", "world": )" +
                           std::to_string(pWorld) + R"(, "nodeTemplate": "UI/TestNode", "fields": {"_nodePositions": [)" +
                           positions + "]}}], \"children\": [" + children + "]}";
        std::string error;
        auto props = Engine::Props::Parse(text, &error);
        Engine::GameObject* object = props ? Engine::Template::InstantiateProps(*props, nullptr, "test", &error) : nullptr;
        EXPECT_NE(object, nullptr) << error;
        if (!object) return nullptr;
        auto* world = object->GetComponent<WorldContainer>();
        world->BuildNodes();
        return world;
    }

    // The "world" content entry of pWorld from one state per node (the last is the chest).
    static QelContent Content(int pWorld, const std::vector<NodeState>& pNodes) {
        QelContent content;
        content.type = "world";
        content.order = pWorld + 1;
        content.actions.emplace();
        int id = (pWorld + 1) * 1000;
        const int count = static_cast<int>(pNodes.size());
        for (int i = 0; i < count; ++i) {
            const NodeState& state = pNodes[i];
            if (i == count - 1) {
                if (state.sweep >= 0)
                    content.actions->push_back(MakeAction("chest", "sweepstake", 0, state.sweep, pWorld + 1, ++id));
                content.actions->push_back(MakeAction("chest", "sbg", 0, 0, pWorld + 1, ++id));
                continue;
            }
            if (state.game >= 0) content.actions->push_back(MakeAction("game", "sbg", i + 1, state.game, pWorld + 1, ++id));
            if (state.sweep >= 0)
                content.actions->push_back(MakeAction("game", "sweepstake", i + 1, state.sweep, pWorld + 1, ++id));
        }
        return content;
    }

    static void Feed(WorldContainer* pWorld, const std::vector<NodeState>& pNodes) {
        pWorld->InitializeWithWorldData({Content(pWorld->WorldIndex(), pNodes)});
    }

    // Frames as the main loop runs them: updates (the animators), then the tweens.
    static void Step(float pSeconds) {
        for (int frames = static_cast<int>(pSeconds / FRAME + 0.5f); frames > 0; --frames) {
            Engine::Time::BeginFrame(FRAME);
            Engine::World::Instance().RunUpdate();
            Engine::TweenEngine::Default().Update(Engine::Time::deltaTime(), Engine::Time::unscaledDeltaTime());
            Engine::World::Instance().RunLateUpdate();
            Engine::World::Instance().EndOfFrame();
        }
    }

    static std::string DoorState(DestinationNode* pNode) {
        auto* door = pNode->gameObject()->Find("Door")->GetComponent<Engine::Animator>();
        return door->CurrentState();
    }
    static bool PadlockShown(DestinationNode* pNode) { return pNode->gameObject()->Find("Door/Padlock")->activeSelf(); }
    static bool CheckShown(DestinationNode* pNode) { return pNode->gameObject()->Find("Check")->activeSelf(); }

    // "U" unlocked, "L" locked, one letter per node.
    static std::string Locks(WorldContainer* pWorld) {
        std::string text;
        for (int i = 0; i < pWorld->GetNodeCount(); ++i) text += pWorld->GetNode(i)->Locked() ? 'L' : 'U';
        return text;
    }

    std::string _member = "member-hash";
    std::filesystem::path _dir;
};

}  // namespace Obrin::QELWorld::WorldTest
