// The treasure chest in the booted app without a session: its steps and their pacing on the
// simulated clock, the particle cap and spacing, awards of nothing, the line break of a step text,
// the single tap, and the way back to the map.
#include <algorithm>

#include "app/model/PopupChestUnlockToken.h"
#include "app/sweeps/PopupChestUnlock.h"
#include "tests/popups/PopupTestSupport.h"

namespace {

using namespace PopupTest;

class PopupChestUnlockTest : public PopupAppTest {
protected:
    // Opens a chest and runs until it waits for its tap.
    PopupChestUnlock* OpenChest(int pWorld, int pTokens, int pEntries) {
        _token = std::make_shared<PopupChestUnlockToken>([this](std::shared_ptr<PopupToken>) { ++_answers; });
        _token->World = pWorld;
        _token->Tokens = pTokens;
        _token->Entries = pEntries;
        Open(_token);
        EXPECT_TRUE(_app.RunUntil([&] { return Chest() && Chest()->PositiveControl(); }, 5));
        return Chest();
    }
    PopupChestUnlock* Chest() const { return dynamic_cast<PopupChestUnlock*>(Find(_token)); }
    void TapChest() {
        Engine::GameObject* button = Node(Chest(), "ButtonChest");
        ASSERT_NE(button, nullptr);
        button->GetComponent<Engine::Button>()->onClick().Invoke();
    }
    double Now() const { return Engine::Time::realtimeSinceStartup(); }
    // Steps frames until the chest shows pStep; the simulated time that took.
    double RunToStep(int pStep, double pLimit = 10) {
        const double start = Now();
        EXPECT_TRUE(_app.RunUntil([&] { return !Chest() || Chest()->CurrentStep() >= pStep; }, pLimit)) << pStep;
        return Now() - start;
    }
    int ActiveParticles() const {
        const auto& particles = Chest()->Particles();
        return static_cast<int>(std::count_if(particles.begin(), particles.end(), [](const auto& pParticle) {
            return pParticle.Get() && pParticle.Get()->activeSelf();
        }));
    }

    std::shared_ptr<PopupChestUnlockToken> _token;
    int _answers = 0;
};

TEST_F(PopupChestUnlockTest, StepsCountTheAwardsAtTheirPaceAndTheChestReturnsToTheMap) {
    PopupChestUnlock* chest = OpenChest(0, 60, 3);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->CurrentStep(), 0);
    EXPECT_TRUE(ActiveAt(chest, "ChestContainer"));
    EXPECT_NE(chest->LoadedChest(), nullptr);
    EXPECT_EQ(TextAt(chest, "InfoBar/Text"), "Tap the chest to open it!");

    // Two taps in a row open the chest once.
    TapChest();
    TapChest();
    EXPECT_EQ(chest->PositiveControl(), nullptr);
    size_t opens = 0;
    for (const auto& line : TraceLines("chest")) opens += line.value("event", "") == "open";
    EXPECT_EQ(opens, 1u);

    // The bar leaves in 0.15 s, then the token step starts with a 0.25 s delay: 60 tokens fly
    // as the cap of 50 particles, and the count reaches 60.
    EXPECT_NEAR(RunToStep(1), PopupChestUnlock::HIDE_SECONDS, 0.05);
    EXPECT_EQ(static_cast<int>(chest->Particles().size()), PopupChestUnlock::PARTICLE_CAP);
    EXPECT_EQ(TextAt(chest, "Counters/TokenCounter/Count"), "0");
    // The step lasts 0.6 s of slide and delay, 1.25 s of counting, 0.5 s and its 1.25 s pause.
    EXPECT_NEAR(RunToStep(2), 3.6 + PopupChestUnlock::HIDE_SECONDS, 0.05);
    EXPECT_EQ(TextAt(chest, "Counters/TokenCounter/Count"), "60");

    // Three entries: three particles, a third of the counting time apart.
    ASSERT_EQ(chest->Particles().size(), 3u);
    std::vector<double> launches;
    const double stepStart = Now();
    while (launches.size() < 3 && Now() - stepStart < 3) {
        Frame();
        while (static_cast<int>(launches.size()) < ActiveParticles()) launches.push_back(Now());
    }
    ASSERT_EQ(launches.size(), 3u);
    EXPECT_NEAR(launches[1] - launches[0], PopupChestUnlock::COUNT_SECONDS / 3, 0.04);
    EXPECT_NEAR(launches[2] - launches[1], PopupChestUnlock::COUNT_SECONDS / 3, 0.04);

    // The closing step's text breaks its line where the layout wrote backslash-n.
    RunToStep(3);
    EXPECT_EQ(TextAt(chest, "Counters/EntriesCounter/Count"), "3");
    EXPECT_TRUE(chest->Particles().empty());
    EXPECT_NE(TextAt(chest, "InfoBar/Text").find('\n'), std::string::npos);
    EXPECT_EQ(TextAt(chest, "InfoBar/Text").find("\\n"), std::string::npos);

    // It closes, asks for the map and answers its opener once.
    ASSERT_TRUE(_app.RunUntil([&] { return Find(_token) == nullptr; }, 10));
    EXPECT_EQ(_answers, 1);
    ASSERT_TRUE(_app.RunUntil([] { return ViewManager::CurrentViewName() == ViewName::WorldMap; }, 10));
}

TEST_F(PopupChestUnlockTest, AnAwardOfNothingShowsZeroAndMovesOn) {
    struct Case {
        const char* what;
        int world, tokens, entries;
        int shownTokens, shownEntries;
    };
    const Case cases[] = {
        {"no tokens", 0, 0, 2, 0, 2},
        {"a chest past the sixth world", 6, 100, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PopupChestUnlock* chest = OpenChest(c.world, c.tokens, c.entries);
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(chest->AwardedTokens(), c.shownTokens);
        EXPECT_EQ(chest->AwardedEntries(), c.shownEntries);
        TapChest();
        RunToStep(1);
        EXPECT_EQ(static_cast<int>(chest->Particles().size()), std::min(c.shownTokens, PopupChestUnlock::PARTICLE_CAP));
        RunToStep(2);
        EXPECT_EQ(TextAt(chest, "Counters/TokenCounter/Count"), PopupChestUnlock::CountText(c.shownTokens));
        RunToStep(3);
        EXPECT_EQ(TextAt(chest, "Counters/EntriesCounter/Count"), PopupChestUnlock::CountText(c.shownEntries));
        ASSERT_TRUE(_app.RunUntil([&] { return Find(_token) == nullptr; }, 10));
        ASSERT_TRUE(_app.RunUntil([] { return !ViewManager::CurrentlyTransitioning(); }, 10));
    }
}

TEST(PopupChestUnlockText, CountsWithThousandsSeparatorsAndBreaksLines) {
    const std::pair<double, const char*> counts[] = {
        {0, "0"}, {7.4, "7"}, {999.6, "1,000"}, {12345, "12,345"}, {1234567, "1,234,567"}};
    for (const auto& [value, text] : counts) EXPECT_EQ(PopupChestUnlock::CountText(value), text) << value;
    EXPECT_EQ(PopupChestUnlock::StepText("Well done!\\nOn you go"), "Well done!\nOn you go");
    EXPECT_EQ(PopupChestUnlock::StepText("a\\\\nb\\"), "a\\\nb\\");
}

}  // namespace
