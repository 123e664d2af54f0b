// The token's throw, driven frame by frame on the simulated clock against a stand-in round that
// answers the landing checks from a hazard function and records what the token reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/frame/ConstantsAudio.h"
#include "app/game/Token.h"
#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/TweenEngine.h"
#include "engine/core/Props.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/routine/RoutineRunner.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiComponents.h"

namespace Obrin::QELWorld::TokenThrowTest {
namespace {

using Engine::Vec2;

// The token at rest 200 above the bottom centre of a game area as large as the canvas: linear flight and
// sideways curves and an arc that peaks (1) at half the flight and touches down at its end.
const char* TOKEN_TEMPLATE = R"({"name": "Area", "rect": {"size": [1080, 1920]}, "children": [
  {"name": "Token", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pos": [0, 200], "size": [100, 100]},
   "components": [{"type": "Token",
     "accelerationCurve": [{"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1, "inTangent": 1}],
     "translateCurve": [{"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1, "inTangent": 1}],
     "heightCurve": [{"time": 0, "value": 0, "outTangent": 4}, {"time": 0.5, "value": 1},
                     {"time": 1, "value": 0, "inTangent": -4}],
     "fields": {"_animators": ["Face0", "Face1"], "_images": ["Face0", "Face1"], "_arrow": "Arrow", "_beam": "Beam",
                "_trajectoryLineRenderer": "Line", "_trajectoryLanding": "Marker"}}],
   "children": [
     {"name": "Face0", "components": [{"type": "Image"}, {"type": "Animator", "defaultState": "Idle", "states": [{"name": "Idle"}]}]},
     {"name": "Face1", "components": [{"type": "Image"}, {"type": "Animator", "defaultState": "Idle", "states": [{"name": "Idle"}]}]},
     {"name": "Arrow"}, {"name": "Beam", "components": [{"type": "Image"}]},
     {"name": "Line", "components": [{"type": "LineRenderer"}]},
     {"name": "Marker", "components": [{"type": "Image"}]}]}]})";

constexpr float FRAME = 0.05f;
constexpr Vec2 REST{0, 200};
// Full power pulled straight down: the target is straight above at power x 500 over the rest
// height, and the flight lasts a second.
constexpr Vec2 STRAIGHT_DOWN{0, 100};
constexpr Vec2 FULL_TARGET{0, 700};

// A cauldron of scale 1 at (x, y) as the round describes it: its rim and its body.
struct CauldronAt {
    float x = 0, y = 0;
    Vec4 Rim() const { return {x, y, 120, 50}; }
    Engine::Rect Base() const { return {x - 90, y - 50 - 87.5f, 180, 175}; }
};

class TokenThrow : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        auto& registry = Engine::ComponentRegistry::Instance();
        Engine::RegisterUiComponents(registry);
        Engine::RegisterAnimComponents(registry);
        registry.Register<Token>("Token");
        _screen = {Engine::Screen::TargetWidth(), Engine::Screen::TargetHeight()};
        Engine::Screen::SetTargetSize(540, 960);  // the layout's own aspect: the landing scale is not adjusted
        Engine::Random::Seed(7);
        std::string error;
        auto props = Engine::Props::Parse(TOKEN_TEMPLATE, &error);
        ASSERT_TRUE(props) << error;
        _area = Engine::Template::InstantiateProps(*props, nullptr, "test", &error);
        ASSERT_NE(_area, nullptr) << error;
        _token = _area->Find("Token")->GetComponent<Token>();
        _token->LandingCheck.AddListener([this](Vec2 pPoint, const Token::LandingAnswer& pAnswer) {
            _checks.push_back(pPoint);
            pAnswer(_hazard(pPoint));
        });
        _token->PlaySound.AddListener([this](const std::string& pSound) { _sounds.push_back(pSound); });
        _token->PointsEarned.AddListener([this](int pRing, int pCauldron) { _points.push_back({pRing, pCauldron}); });
        _token->SetType(1);
        Step(1);  // the token starts: it remembers its rest
    }
    void TearDown() override {
        Reset();
        Engine::Screen::SetTargetSize(_screen.first, _screen.second);
    }

    static void Reset() {
        Engine::RoutineRunner::Default().StopAll();
        Engine::World::Instance().Reset();
        Engine::TweenEngine::Default().KillAll();
        Engine::TweenEngine::Default().Update(0, 0);
        Engine::Time::Reset();
        Engine::Template::ClearCache();
    }

    // Frames as the main loop runs them.
    static void Step(int pFrames) {
        for (; pFrames > 0; --pFrames) {
            Engine::Time::BeginFrame(FRAME);
            Engine::World::Instance().RunUpdate();
            Engine::RoutineRunner::Default().Update();
            Engine::TweenEngine::Default().Update(Engine::Time::deltaTime(), Engine::Time::unscaledDeltaTime());
            Engine::World::Instance().RunLateUpdate();
            Engine::World::Instance().EndOfFrame();
        }
    }

    void Aim(float pPower, Vec2 pPosition) {
        std::vector<Vec4> rims;
        std::vector<Engine::Rect> bases;
        std::vector<float> scales;
        for (const CauldronAt& cauldron : _cauldrons) {
            rims.push_back(cauldron.Rim());
            bases.push_back(cauldron.Base());
            scales.push_back(1);
        }
        _token->UpdatePositionAndArrow(pPower, pPosition, rims, bases, scales, 1);
    }

    // Throws and runs frames until the throw has reported; returns the frames it took.
    int ThrowAndLand(float pPower = 1, Vec2 pPosition = STRAIGHT_DOWN) {
        Aim(pPower, pPosition);
        _token->Throw();
        int frames = 0;
        while (_token->IsThrowing() && frames < 1000) {
            Step(1);
            ++frames;
        }
        EXPECT_FALSE(_token->IsThrowing());
        return frames;
    }

    Vec2 Position() const { return _token->gameObject()->rect().anchoredPosition.XY(); }
    float Scale() const { return _token->gameObject()->rect().localScale.x; }
    Engine::GameObject* Part(const char* pName) const { return _area->Find(std::string("Token/") + pName); }

    std::pair<int, int> _screen;
    Engine::GameObject* _area = nullptr;
    Token* _token = nullptr;
    std::vector<CauldronAt> _cauldrons;
    std::function<TokenHazard(Vec2)> _hazard = [](Vec2) { return TokenHazard::NONE; };
    std::vector<Vec2> _checks;
    std::vector<std::string> _sounds;
    std::vector<std::pair<int, int>> _points;
};

#define EXPECT_AT(pActual, pX, pY)              \
    do {                                        \
        Vec2 at_ = (pActual);                   \
        EXPECT_NEAR(at_.x, (pX), 0.01f) << #pActual; \
        EXPECT_NEAR(at_.y, (pY), 0.01f) << #pActual; \
    } while (0)

TEST_F(TokenThrow, FollowsTheDragBelowItsRestAndAimsAgainstThePull) {
    struct Case {
        Vec2 drag;
        Vec2 token;        // never above the rest height
        float arrow;       // degrees: 0 points straight up
        float targetSign;  // the throw goes the opposite way to the pull sideways
    };
    const Case cases[] = {
        {{0, 100}, {0, 100}, 0, 0},
        {{100, 100}, {100, 100}, 45, -1},
        {{-100, 100}, {-100, 100}, -45, 1},
        {{50, 300}, {50, 200}, 90, -1},
    };
    for (const Case& c : cases) {
        Aim(0.5f, c.drag);
        EXPECT_AT(Position(), c.token.x, c.token.y);
        EXPECT_NEAR(Part("Arrow")->rect().rotation, c.arrow, 0.01f) << c.drag.x << "," << c.drag.y;
        EXPECT_NEAR(_token->ThrowTarget().y, 0.5f * Token::THROW_POSITION + REST.y, 0.01f);
        if (c.targetSign == 0) EXPECT_NEAR(_token->ThrowTarget().x, 0, 0.01f);
        else EXPECT_GT(_token->ThrowTarget().x * c.targetSign, 1);
    }
    EXPECT_TRUE(Part("Arrow")->activeSelf());
    EXPECT_FALSE(Part("Line")->activeSelf());
    EXPECT_TRUE(_token->TrajectoryPoints().empty());
}

TEST_F(TokenThrow, FliesAlongItsCurvesAndLandsOnItsTarget) {
    Aim(1, STRAIGHT_DOWN);
    _token->Throw();
    EXPECT_EQ(_token->CurrentAnimator()->gameObject()->name(), "Face1");
    EXPECT_TRUE(_token->CurrentAnimator()->IsTriggerSet("Spin"));
    EXPECT_FALSE(Part("Arrow")->activeSelf());
    EXPECT_AT(Position(), STRAIGHT_DOWN.x, STRAIGHT_DOWN.y);
    // Half way through the second: half way up, plus the whole arc of 600.
    Step(10);
    EXPECT_AT(Position(), 0, (STRAIGHT_DOWN.y + FULL_TARGET.y) / 2 + 600);
    EXPECT_NEAR(Scale(), (1 + 0.1f) / 2, 0.01f);
    while (_token->IsThrowing()) Step(1);
    EXPECT_AT(Position(), FULL_TARGET.x, FULL_TARGET.y);
    EXPECT_NEAR(Scale(), Token::MIN_SCALE, 1e-4f);
    EXPECT_EQ(_points, (std::vector<std::pair<int, int>>{{6, -1}}));
    EXPECT_EQ(_sounds, std::vector<std::string>{ConstantsAudio::TOKEN_GROUND_HIT});
    EXPECT_TRUE(_token->CurrentAnimator()->IsTriggerSet("Land"));
    EXPECT_FALSE(Part("Beam")->activeSelf());  // no ring: no celebration

    _token->Reset();
    EXPECT_AT(Position(), REST.x, REST.y);
    EXPECT_EQ(Scale(), 1);
    EXPECT_TRUE(_token->CurrentAnimator()->IsTriggerSet("Stop"));
}

TEST_F(TokenThrow, AWeakThrowLandsCloserLargerAndSooner) {
    int strong = ThrowAndLand(1);
    _token->Reset();
    int weak = ThrowAndLand(0.2f);
    EXPECT_AT(Position(), 0, 0.2f * 500 + REST.y);
    EXPECT_NEAR(Scale(), Engine::Lerp(Token::MIN_SCALE, Token::MAX_SCALE, 0.8f), 1e-4f);
    EXPECT_NEAR(weak * FRAME, 0.2f * 0.5f + 0.5f, 2 * FRAME);
    EXPECT_NEAR(strong * FRAME, 1.0f, 2 * FRAME);
}

TEST_F(TokenThrow, ATargetWithinTheEnlargedRimDropsIntoTheCauldron) {
    // 40 above the target: outside the rim's half height (25), inside its 1.75 times (43.75).
    _cauldrons = {{0, FULL_TARGET.y + 40}};
    ThrowAndLand();
    EXPECT_AT(Position(), 0, FULL_TARGET.y + 40);
    EXPECT_EQ(_points, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(_token->CurrentAnimator()->gameObject()->rect().localScale, Engine::Vec3(0, 0, 0));
    EXPECT_EQ(_token->Bounces(), 0);

    // The beam rises from a flat (2, 0) to its size, overshooting on the way.
    Engine::GameObject* beam = Part("Beam");
    EXPECT_TRUE(beam->activeSelf());
    EXPECT_EQ(beam->rect().localScale, Engine::Vec3(2, 0, 0));
    float highest = 0;
    for (int frame = 0; frame < 16; ++frame) {
        Step(1);
        highest = std::max(highest, beam->rect().localScale.y);
    }
    EXPECT_GT(highest, 1.01f);
    EXPECT_NEAR(beam->rect().localScale.x, 1, 1e-4f);
    EXPECT_NEAR(beam->rect().localScale.y, 1, 1e-4f);

    _token->Reset();
    EXPECT_FALSE(beam->activeSelf());
    EXPECT_EQ(_token->CurrentAnimator()->gameObject()->rect().localScale, Engine::Vec3(1, 1, 1));
}

TEST_F(TokenThrow, ATargetOnACauldronsBodyBouncesBelowItMirroredAway) {
    // The body spans x -30..150 and y from 87.5 below the target to 87.5 above; its rim is out
    // of reach.
    _cauldrons = {{60, FULL_TARGET.y + 50}};
    int frames = ThrowAndLand();
    // Below the cauldron (body centre - its height 175) and mirrored about the hit point.
    EXPECT_AT(Position(), -60, FULL_TARGET.y - 175);
    EXPECT_EQ(_sounds, (std::vector<std::string>{ConstantsAudio::TOKEN_HIT_SOUNDS[1], ConstantsAudio::TOKEN_GROUND_HIT}));
    EXPECT_FLOAT_EQ(_token->ThrowPower(), 0.25f);
    EXPECT_EQ(_token->Bounces(), 1);
    // A second of flight and a quarter of it bouncing.
    EXPECT_NEAR(frames * FRAME, 1.25f, 2 * FRAME);
    // (-120, -87.5) from the foot lies within 5 times the rim: ring 2.
    EXPECT_EQ(_points, (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_TRUE(Part("Beam")->activeSelf());
}

TEST_F(TokenThrow, AnObstacleBouncesTheTokenByAQuarterOfTheNearestBody) {
    _cauldrons = {{-300, 300}};  // its body: x -390..-210, y 162.5..337.5
    _hazard = [](Vec2 pPoint) {
        return std::fabs(pPoint.x - FULL_TARGET.x) < 0.01f && std::fabs(pPoint.y - FULL_TARGET.y) < 0.01f
                   ? TokenHazard::BOUNCE
                   : TokenHazard::NONE;
    };
    ThrowAndLand();
    EXPECT_EQ(_token->Bounces(), 1);
    EXPECT_EQ(_sounds, (std::vector<std::string>{ConstantsAudio::TOKEN_GROUND_HIT, ConstantsAudio::TOKEN_GROUND_HIT}));
    Vec2 at = Position();
    EXPECT_GE(at.y, FULL_TARGET.y - 337.5f * 0.25f);
    EXPECT_LE(at.y, FULL_TARGET.y);
    EXPECT_GE(at.x, -390 * 0.25f);
    EXPECT_LE(at.x, -210 * 0.25f);
    ASSERT_EQ(_points.size(), 1u);
}

TEST_F(TokenThrow, ATokenAmongObstaclesBouncesAtMostEightTimes) {
    _cauldrons = {{-300, 300}};
    _hazard = [](Vec2) { return TokenHazard::BOUNCE; };
    int frames = ThrowAndLand();
    EXPECT_EQ(_token->Bounces(), Token::MAX_BOUNCES);
    EXPECT_FLOAT_EQ(_token->ThrowPower(), std::pow(0.25f, 8.0f));
    // Each bounce lasts a quarter of the first flight.
    EXPECT_NEAR(frames * FRAME, 1 + 8 * 0.25f, 9 * FRAME);
    EXPECT_EQ(_points.size(), 1u);
}

TEST_F(TokenThrow, ALandingInsideEachRingReportsThatRing) {
    struct Case {
        float belowFoot;  // how far the target lies below the cauldron's foot
        int ring;
    };
    // The rings' half heights: 25 x max(1, 2.5 r).
    const Case cases[] = {{10, 0}, {50, 1}, {100, 2}, {150, 3}, {200, 4}, {300, 5}, {400, 6}};
    for (const Case& c : cases) {
        // The foot is the bottom of the body: 137.5 below the rim centre.
        _cauldrons = {{0, FULL_TARGET.y + c.belowFoot + 137.5f}};
        _points.clear();
        _token->Reset();
        ThrowAndLand();
        EXPECT_EQ(_points, (std::vector<std::pair<int, int>>{{c.ring, 0}})) << "below the foot by " << c.belowFoot;
        EXPECT_EQ(Part("Beam")->activeSelf(), c.ring <= 5) << c.ring;
        EXPECT_EQ(_token->CurrentAnimator()->gameObject()->rect().localScale.x, 1) << "only a direct hit drops in";
    }
}

TEST_F(TokenThrow, AnOutOfBoundsLandingVanishesTheTokenAndStillReports) {
    _hazard = [](Vec2) { return TokenHazard::MISS; };
    ThrowAndLand();
    EXPECT_EQ(_token->Bounces(), 0);
    EXPECT_EQ(Scale(), 0);
    EXPECT_EQ(_points, (std::vector<std::pair<int, int>>{{6, -1}}));
}

TEST_F(TokenThrow, TheNearestCauldronByRimOrByFoot) {
    _cauldrons = {{0, 300}, {0, 100}, {200, 300}};
    Aim(0.5f, STRAIGHT_DOWN);
    struct Case {
        Vec2 point;
        bool baseOffset;
        int cauldron;
    };
    const Case cases[] = {
        {{0, 290}, false, 0},
        {{0, 120}, false, 1},
        {{0, 120}, true, 0},    // the first's foot (300 - 175) is nearer than the second's rim
        {{100, 300}, false, 2}, // equally far from 0 and 2: the later one, met first, stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(_token->ClosestCauldron(c.point, c.baseOffset), c.cauldron) << c.point.x << "," << c.point.y;
    _cauldrons.clear();
    Aim(0.5f, STRAIGHT_DOWN);
    EXPECT_EQ(_token->ClosestCauldron({0, 0}, false), -1);
}

TEST_F(TokenThrow, TheTutorialPreviewsThePathAndMarksAFreeLanding) {
    _token->IsFtux(true);
    Aim(0.5f, STRAIGHT_DOWN);
    const std::vector<Vec2>& points = _token->TrajectoryPoints();
    ASSERT_EQ(points.size(), static_cast<size_t>(Token::TRAJECTORY_POINTS + 2));
    Vec2 target{0, 0.5f * 500 + REST.y};
    EXPECT_AT(points.front(), STRAIGHT_DOWN.x, STRAIGHT_DOWN.y);
    EXPECT_AT(points[1], STRAIGHT_DOWN.x, STRAIGHT_DOWN.y);
    // Sample 25 of 50: half way there with half the arc of 300 at its top.
    EXPECT_AT(points[26], 0, Engine::Lerp(STRAIGHT_DOWN.y, target.y, 0.5f) + 300);
    EXPECT_AT(points.back(), target.x, target.y);
    EXPECT_FALSE(Part("Arrow")->activeSelf());
    EXPECT_TRUE(Part("Line")->activeSelf());
    // The line's points from its own pivot, here the token's centre; the marker sits on the target.
    auto* line = Part("Line")->GetComponent<Engine::LineRenderer>();
    ASSERT_EQ(line->points().size(), points.size());
    EXPECT_AT(line->points().front(), 0, 0);
    EXPECT_AT(line->points().back(), target.x, target.y - STRAIGHT_DOWN.y);
    Engine::GameObject* marker = Part("Marker");
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_AT(marker->rect().anchoredPosition.XY(), target.x, target.y - STRAIGHT_DOWN.y);
    EXPECT_NEAR(marker->rect().localScale.x, Engine::Lerp(Token::MIN_SCALE, Token::MAX_SCALE, 0.5f), 1e-4f);

    struct Case {
        const char* what;
        std::vector<CauldronAt> cauldrons;
        TokenHazard hazard;
        bool marker;
    };
    const Case cases[] = {
        {"free ground", {}, TokenHazard::NONE, true},
        {"an obstacle", {}, TokenHazard::BOUNCE, false},
        {"out of bounds", {}, TokenHazard::MISS, false},
        {"a cauldron's body", {{60, target.y + 50}}, TokenHazard::NONE, false},
        {"the cauldron itself", {{0, target.y + 40}}, TokenHazard::NONE, false},
    };
    for (const Case& c : cases) {
        _cauldrons = c.cauldrons;
        _hazard = [&c](Vec2) { return c.hazard; };
        Aim(0.5f, STRAIGHT_DOWN);
        EXPECT_EQ(marker->activeSelf(), c.marker) << c.what;
    }
    // A direct hit ends the line in the cauldron.
    EXPECT_AT(_token->TrajectoryPoints().back(), 0, target.y + 40);

    _token->Throw();
    EXPECT_FALSE(Part("Line")->activeSelf());
    EXPECT_FALSE(marker->activeSelf());
}

TEST_F(TokenThrow, PointWithinEllipseUsesTheFullSize) {
    const Vec4 ellipse{10, 20, 120, 50};
    EXPECT_TRUE(Token::PointWithinEllipse(ellipse, {70, 20}));
    EXPECT_TRUE(Token::PointWithinEllipse(ellipse, {10, -5}));
    EXPECT_FALSE(Token::PointWithinEllipse(ellipse, {70.1f, 20}));
    EXPECT_FALSE(Token::PointWithinEllipse(ellipse, {55, 40}));
}

TEST_F(TokenThrow, CancelStopsAThrowInTheAir) {
    Aim(1, STRAIGHT_DOWN);
    _token->Throw();
    Step(5);
    _token->CancelTweens();
    Vec2 at = Position();
    Step(30);
    EXPECT_AT(Position(), at.x, at.y);
    EXPECT_TRUE(_points.empty());
    EXPECT_FALSE(_token->IsThrowing());
}

TEST_F(TokenThrow, ATemplateCurveNeedsTimedValues) {
    const char* texts[] = {
        R"({"name": "T", "components": [{"type": "Token", "heightCurve": [{"time": 0}]}]})",
        R"({"name": "T", "components": [{"type": "Token", "accelerationCurve": []}]})",
    };
    for (const char* text : texts) {
        std::string error;
        auto props = Engine::Props::Parse(text, &error);
        ASSERT_TRUE(props) << error;
        EXPECT_EQ(Engine::Template::InstantiateProps(*props, nullptr, "test", &error), nullptr) << text;
        EXPECT_NE(error.find("Curve"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace Obrin::QELWorld::TokenThrowTest
