// The power meter: a drag on the pull area turns into a power and a token position, and letting
// go throws only with some power and only when the round allows a throw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game/PowerMeter.h"
#include "engine/core/Props.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"

namespace Obrin::QELWorld::PowerMeterTest {
namespace {

using Engine::Vec2;

// A meter 400 high with its pivot at its bottom, 500 below the canvas centre (540, 960): it spans
// canvas y 460 (bottom) to 860 (top); its coloured meter fills it.
const char* METER_TEMPLATE = R"({"name": "Meter", "rect": {"pivot": [0.5, 0], "pos": [0, -500], "size": [200, 400]},
  "components": [{"type": "PowerMeter", "fields": {"_colouredMeter": "Coloured"}}],
  "children": [{"name": "Coloured", "rect": {"stretch": true}, "components": [{"type": "Image"}]}]})";

constexpr float BOTTOM = 460;
constexpr float TOP = 860;

class PowerMeterDrag : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::World::Instance().Reset();
        Engine::Template::ClearCache();
        auto& registry = Engine::ComponentRegistry::Instance();
        Engine::RegisterUiComponents(registry);
        registry.Register<PowerMeter>("PowerMeter");
        std::string error;
        auto props = Engine::Props::Parse(METER_TEMPLATE, &error);
        ASSERT_TRUE(props) << error;
        Engine::GameObject* object = Engine::Template::InstantiateProps(*props, nullptr, "test", &error);
        ASSERT_NE(object, nullptr) << error;
        _meter = object->GetComponent<PowerMeter>();
        _fill = object->Find("Coloured")->GetComponent<Engine::Image>();
        _meter->UpdateTokenPosition.AddListener([this](float pPower, Vec2 pPosition) { _moves.push_back({pPower, pPosition}); });
        _meter->TokenThrown.AddListener([this] { ++_thrown; });
        _meter->ResetCoinPosition.AddListener([this] { ++_resets; });
    }
    void TearDown() override { Engine::World::Instance().Reset(); }

    static Engine::PointerEventData At(float pCanvasY, float pCanvasX = 540) {
        Engine::PointerEventData data;
        data.canvasPosition = {pCanvasX, pCanvasY};
        return data;
    }
    // A drag from the top of the meter through the given heights, released at the last one.
    void Drag(const std::vector<float>& pHeights) {
        auto begin = At(TOP);
        _meter->OnBeginDrag(begin);
        for (float y : pHeights) {
            auto move = At(y);
            _meter->OnDrag(move);
        }
        auto end = At(pHeights.empty() ? TOP : pHeights.back());
        _meter->OnEndDrag(end);
    }

    struct Move {
        float power;
        Vec2 position;
    };
    PowerMeter* _meter = nullptr;
    Engine::Image* _fill = nullptr;
    std::vector<Move> _moves;
    int _thrown = 0;
    int _resets = 0;
};

TEST_F(PowerMeterDrag, ThePullDistanceGivesThePowerUpToItsClamp) {
    struct Case {
        float canvasY;
        float power;
    };
    const Case cases[] = {
        {TOP, 0},                       // not pulled yet
        {TOP + 100, 0},                 // above the meter: no negative power
        {BOTTOM + 200, 0.5f * 1.15f},   // half way down
        {BOTTOM + 400 * (1 - 1 / 1.15f), 1},  // full power before the meter's end
        {BOTTOM, 1},
        {BOTTOM - 300, 1},              // past the end: clamped
    };
    _meter->CanThrow = true;
    auto begin = At(TOP);
    _meter->OnBeginDrag(begin);
    for (const Case& c : cases) {
        auto move = At(c.canvasY, 600);
        _meter->OnDrag(move);
        EXPECT_NEAR(_meter->PowerRating(), c.power, 1e-4f) << c.canvasY;
        EXPECT_NEAR(_fill->fillAmount(), c.power, 1e-4f) << c.canvasY;
        // The pointer in the meter's parent frame: from the meter's pivot, plus its position.
        EXPECT_NEAR(_moves.back().position.x, 60, 1e-3f);
        EXPECT_NEAR(_moves.back().position.y, c.canvasY - BOTTOM - 500, 1e-3f);
        EXPECT_NEAR(_moves.back().power, c.power, 1e-4f);
    }
}

TEST_F(PowerMeterDrag, AReleaseWithPowerThrowsOnceAndLocksTheMeter) {
    _meter->CanThrow = true;
    Drag({700, 600});
    EXPECT_EQ(_thrown, 1);
    EXPECT_EQ(_resets, 0);
    EXPECT_FALSE(_meter->CanThrow);
    EXPECT_FALSE(_meter->Held());
    EXPECT_EQ(_fill->fillAmount(), 0);

    // Locked until the round allows the next throw: a new drag is ignored.
    _moves.clear();
    Drag({500});
    EXPECT_TRUE(_moves.empty());
    EXPECT_EQ(_thrown, 1);
    EXPECT_EQ(_resets, 0);
}

TEST_F(PowerMeterDrag, ADragWithoutPowerDoesNotThrow) {
    _meter->CanThrow = true;
    Drag({700, TOP});
    EXPECT_EQ(_thrown, 0);
    EXPECT_EQ(_resets, 1);
    EXPECT_TRUE(_meter->CanThrow);
    EXPECT_FALSE(_meter->Held());
}

TEST_F(PowerMeterDrag, ADragBeforeThrowingIsAllowedStaysIgnored) {
    _meter->CanThrow = false;
    auto begin = At(TOP);
    _meter->OnBeginDrag(begin);
    // Allowed in the middle of the drag: the drag that began before stays ignored.
    _meter->CanThrow = true;
    auto move = At(500);
    _meter->OnDrag(move);
    auto end = At(500);
    _meter->OnEndDrag(end);
    EXPECT_TRUE(_moves.empty());
    EXPECT_EQ(_thrown + _resets, 0);
}

}  // namespace
}  // namespace Obrin::QELWorld::PowerMeterTest
