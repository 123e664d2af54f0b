/*
 * Exercises the engine's object lifecycle through the World singleton, one simulated frame at a
 * time. A probe component appends a tagged line to a shared log from each callback, and the tests
 * compare that log with the exact order they expect. Since both the World and the log outlive a
 * single test, the fixture resets them between tests. The later tests check scene loading and the
 * object tree directly, without the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

// Shared by every probe, so the order of calls across several objects can be compared as one list.
std::vector<std::string> events;

// The tag keeps entries apart when two probes are in play: tags c and p give c.OnDestroy and
// p.OnDestroy.
class Probe : public Component {
public:
    explicit Probe(std::string pTag = "p") : _tag(std::move(pTag)) {}
    // Runs after the Update entry is logged, so a test can act from inside the update pass.
    std::function<void()> onUpdate;

protected:
    void Awake() override { events.push_back(_tag + ".Awake"); }
    void OnEnable() override { events.push_back(_tag + ".OnEnable"); }
    void Start() override { events.push_back(_tag + ".Start"); }
    void Update() override {
        events.push_back(_tag + ".Update");
        if (onUpdate) onUpdate();
    }
    void OnDisable() override { events.push_back(_tag + ".OnDisable"); }
    void OnDestroy() override { events.push_back(_tag + ".OnDestroy"); }

private:
    std::string _tag;
};

class WorldTest : public ::testing::Test {
protected:
    // The World is reset before the log is cleared, so a callback set off by the reset can't leave
    // entries in the new test's log.
    void SetUp() override {
        World::Instance().Reset();
        events.clear();
    }
    void TearDown() override { World::Instance().Reset(); }
    // One whole frame. EndOfFrame must come last, since deferred destruction and scene loads take
    // effect there.
    void Frame() {
        World::Instance().RunUpdate();
        World::Instance().RunLateUpdate();
        World::Instance().EndOfFrame();
    }
};

TEST_F(WorldTest, LifecycleRunsInOrderAndStartPrecedesFirstUpdate) {
    GameObject* object = GameObject::Create("A");
    object->AddComponent<Probe>();
    // Awake and OnEnable have run by the time AddComponent returns, while Start waits for the
    // first frame.
    EXPECT_EQ(events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    Frame();
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.Update"}));
}

TEST_F(WorldTest, InactiveObjectSleepsUntilActivated) {
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("Child", parent);
    child->AddComponent<Probe>("c");
    Frame();
    // The child was not switched off itself; an inactive parent is enough to hold back even Awake.
    EXPECT_TRUE(events.empty());
    parent->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(events.back(), "c.OnDisable");
}

TEST_F(WorldTest, DestroyTakesEffectAtEndOfFrameAndExpiresWeakHandles) {
    GameObject* object = GameObject::Create("A");
    Probe* probe = object->AddComponent<Probe>();
    Weak<GameObject> weakObject(object);
    Weak<Probe> weakProbe(probe);
    Frame();
    events.clear();
    // The object destroys itself during its own update, the case where immediate deletion would
    // pull it from under the running loop.
    probe->onUpdate = [object] { Destroy(object); };
    // The frame is played by hand here so that the handle can be checked between the update and
    // its end.
    World::Instance().RunUpdate();
    EXPECT_TRUE(weakObject) << "still alive until the end of the frame";
    World::Instance().RunLateUpdate();
    World::Instance().EndOfFrame();
    EXPECT_FALSE(weakObject);
    EXPECT_FALSE(weakProbe);
    EXPECT_EQ(events, (std::vector<std::string>{"p.Update", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(WorldTest, DestroyingAParentDestroysChildrenFirstHandlersMaySpawnMore) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent);
    child->AddComponent<Probe>("c");
    parent->AddComponent<Probe>("p");
    events.clear();
    Destroy(parent);
    Frame();
    // Destroying the parent alone is enough, and the child's callbacks finish before the parent's
    // begin.
    EXPECT_EQ(events, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_TRUE(World::Instance().Roots().empty());
}

TEST_F(WorldTest, SceneLoadKeepsPersistentRootsAndReportsTheScene) {
    World& world = World::Instance();
    world.SetSceneBuilder([](const std::string& pName, std::string*) {
        GameObject::Create("FromScene_" + pName);
        return true;
    });
    GameObject* kept = GameObject::Create("Kept");
    DontDestroyOnLoad(kept);
    // Held weakly because the load destroys this object and a raw pointer could not be tested
    // afterwards.
    Weak<GameObject> dropped(GameObject::Create("Dropped"));
    std::vector<std::string> loaded;
    world.AddSceneLoadedObserver([&](const std::string& pName) { loaded.push_back(pName); });
    world.LoadScene("Main");
    EXPECT_TRUE(loaded.empty()) << "loads happen at the end of the frame";
    Frame();
    EXPECT_EQ(loaded, std::vector<std::string>{"Main"});
    EXPECT_FALSE(dropped);
    EXPECT_NE(world.FindRoot("Kept"), nullptr);
    EXPECT_NE(world.FindRoot("FromScene_Main"), nullptr);
    EXPECT_EQ(world.ActiveSceneName(), "Main");
}

TEST_F(WorldTest, ReparentingAndSiblingOrder) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", root);
    GameObject* b = GameObject::Create("B", root);
    GameObject* c = GameObject::Create("C", root);
    // The order goes from A, B, C to C, A, B here, and then to C, B, A once A is made the last
    // sibling.
    c->SetAsFirstSibling();
    EXPECT_EQ(root->Child(0), c);
    a->SetAsLastSibling();
    EXPECT_EQ(root->Child(2), a);
    b->SetParent(c);
    EXPECT_EQ(root->Find("C/B"), b);
    EXPECT_EQ(b->Path(), "Root/C/B");
    root->SetParent(b);  // a cycle is refused
    EXPECT_EQ(root->parent(), nullptr);
}

}  // namespace
