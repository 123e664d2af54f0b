/*
 * Builds a full-screen advertisement out of canvas objects and runs it from countdown to
 * dismissal. Show takes away an ad that is still up, builds the root with its card and hidden
 * close control, and hands the texts, buttons and callbacks to a TestAdCountdown on that root.
 * From then on Update counts down, and Finish either reveals the close control or closes the ad by
 * itself. Close and Hide both end in TestAdRemove, but only Close reports the dismissal.
 */
#include "app/ui/TestAdOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Props.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {
namespace {

using Engine::Vec2;

// Splits 0xRRGGBB into channels from 0 to 1: 0x5a2d0c gives 90/255, 45/255 and 12/255, about 0.35,
// 0.18 and 0.05. Alpha comes only from pAlpha.
constexpr Engine::Color TestAdRgb(unsigned pRgb, float pAlpha = 1) {
    return {static_cast<float>((pRgb >> 16) & 0xff) / 255.0f, static_cast<float>((pRgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(pRgb & 0xff) / 255.0f, pAlpha};
}

// The game's popup look: a cream card with a golden rim, dark brown lettering.
constexpr Vec2 TEST_AD_CARD{880, 1240};
constexpr Engine::Color TEST_AD_BACKDROP = TestAdRgb(0x0d0a1e, 0.9f);
constexpr Engine::Color TEST_AD_INK = TestAdRgb(0x5a2d0c);
constexpr Engine::Color TEST_AD_SOFT_INK = TestAdRgb(0x8a6a4a);

// A child placed by its top-centre (pTop below the parent's top edge) or, with pFromBottom, by
// its bottom-centre above the parent's bottom edge.
Engine::GameObject* TestAdNode(const char* pName, Engine::GameObject* pParent, float pY, Vec2 pSize,
                               bool pFromBottom = false) {
    Engine::GameObject* node = Engine::GameObject::Create(pName, pParent);
    Engine::RectTransform& rect = node->rect();
    float edge = pFromBottom ? 0.0f : 1.0f;
    // Anchor and pivot sit on the same edge, so pY is the gap between the parent's edge and the
    // node's own, whatever its size.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, edge};
    // Y grows upwards, so a distance down from the top edge has to be negated.
    rect.anchoredPosition = {0, pFromBottom ? pY : -pY, 0};
    rect.sizeDelta = pSize;
    return node;
}

Engine::Image* TestAdImage(Engine::GameObject* pNode, const char* pSprite, Engine::Color pColor = {}) {
    auto* image = pNode->AddComponent<Engine::Image>();
    if (pSprite) {
        image->SetSprite(pSprite);
        image->SetType(Engine::Image::Type::Sliced);
    }
    image->SetColor(pColor);
    // Off by default, so that badge and panels don't take the taps meant for the card's button;
    // surfaces that need taps turn it on again.
    image->SetRaycastTarget(false);
    return image;
}

Engine::Text* TestAdLabel(Engine::GameObject* pNode, const std::string& pText, const char* pFont, float pSize,
                          Engine::Color pColor) {
    auto* text = pNode->AddComponent<Engine::Text>();
    text->SetFont(pFont);
    text->SetFontSize(pSize);
    text->SetColor(pColor);
    text->SetAlignment(Engine::Text::Align::Center);
    text->SetBestFit(true);
    text->SetText(pText);
    return text;
}

// Rounds up, so 2.1 seconds read as 3. The 1e-6 absorbs rounding drift (3.0000004 stays 3, not 4),
// and the lower bound of 1 keeps a running countdown from showing 0.
std::string TestAdCountdownText(double pSeconds) {
    return "Closes in " + std::to_string(std::max(1, static_cast<int>(std::ceil(pSeconds - 1e-6))));
}

// The root goes at once for the event system and the scripts, and is freed at the end of the frame.
void TestAdRemove(Engine::GameObject* pRoot) {
    // The root lives on until the end of the frame, so the callbacks go first and a late tap in
    // that time reports nothing.
    if (auto* countdown = pRoot->GetComponent<TestAdCountdown>()) countdown->Drop();
    pRoot->SetActive(false);
    Engine::Destroy(pRoot);
}

}  // namespace

// Meant for one call per component: a second one would add the listeners again, and _clicked and
// _finished are not reset.
void TestAdCountdown::Begin(double pSeconds, bool pHeadless, Engine::Text* pCountdown, Engine::Button* pBody,
                            Engine::Button* pClose, std::function<void()> pOnClick, std::function<void()> pOnDismiss) {
    _seconds = pSeconds;
    _headless = pHeadless;
    _countdown = pCountdown;
    _close = pClose->gameObject();
    _onClick = std::move(pOnClick);
    _onDismiss = std::move(pOnDismiss);
    // The buttons keep these listeners, so they hold a weak handle and do nothing once the
    // component is gone.
    Engine::Weak<TestAdCountdown> self(this);
    pBody->onClick().AddListener([self] {
        if (!self || !self->_onClick) return;
        // Remembered for Finish, which keeps a headless ad open once its body was tapped.
        self->_clicked = true;
        self->_onClick();
    });
    pClose->onClick().AddListener([self] {
        if (self) self->Close();
    });
    // A zero or negative duration ends here without waiting for an Update. Headless, that closes
    // the ad and calls pOnDismiss before Begin returns, so Begin has to stay the last step of
    // Show.
    if (_seconds <= 0) Finish();
}

void TestAdCountdown::Drop() {
    _onClick = nullptr;
    _onDismiss = nullptr;
}

void TestAdCountdown::Update() {
    if (_finished) return;
    // Unscaled time keeps the ad counting while the game's time scale is zero.
    _seconds -= Engine::Time::unscaledDeltaTime();
    // The same tolerance as in the label, so a remainder that is only rounding error doesn't cost
    // another frame.
    if (_seconds <= 1e-6) {
        Finish();
        return;
    }
    if (auto* text = _countdown.Get()) text->SetText(TestAdCountdownText(_seconds));
}

void TestAdCountdown::Finish() {
    _finished = true;
    // The last frame usually overshoots (0.010 left minus 0.016 is -0.006); SecondsLeft then
    // reports 0 instead of a negative rest.
    _seconds = 0;
    // Headless nobody is there to close an ad that no one engaged with.
    if (_headless && !_clicked) {
        Close();
        return;
    }
    if (auto* text = _countdown.Get()) text->SetText("Tap X to close");
    if (auto* close = _close.Get()) close->SetActive(true);
}

void TestAdCountdown::Close() {
    // Taken out before TestAdRemove, whose Drop would clear it. The exchange also leaves
    // _onDismiss empty, so a second Close in the same frame reports nothing. The callback runs
    // last, from a local, when this ad is already down.
    std::function<void()> onDismiss = std::exchange(_onDismiss, nullptr);
    TestAdRemove(gameObject());
    if (onDismiss) onDismiss();
}

TestAdOverlay::~TestAdOverlay() { Hide(); }

void TestAdOverlay::Show(const std::string& pAdUnit, Engine::AdFormat pFormat, double pSeconds,
                         std::function<void()> pOnClick, std::function<void()> pOnDismiss) {
    // One ad at a time: the earlier one goes without its pOnDismiss being called.
    Hide();
    Engine::GameObject* root = Engine::GameObject::Create(ROOT_NAME);
    Engine::DontDestroyOnLoad(root);
    root->rect().Stretch();
    root->AddComponent<Engine::Canvas>()->SetSortingOrder(SORTING_ORDER);
    _root = root;

    Engine::GameObject* backdrop = Engine::GameObject::Create("Backdrop", root);
    backdrop->rect().Stretch();
    TestAdImage(backdrop, nullptr, TEST_AD_BACKDROP)->SetRaycastTarget(true);

    Engine::GameObject* body = Engine::GameObject::Create("Body", root);
    body->rect().sizeDelta = TEST_AD_CARD;
    Engine::Image* card = TestAdImage(body, "Common/popup_panel");
    card->SetRaycastTarget(true);
    auto* bodyButton = body->AddComponent<Engine::Button>();
    // Pressed looks pressed; the pointer resting on the card after a tap leaves it as it was.
    std::string error;
    if (auto props = Engine::Props::Parse(R"({"highlightedColor": "#ffffffff", "pressedColor": "#e6e6e6ff"})"))
        bodyButton->Configure(*props, &error);
    bodyButton->SetTargetGraphic(card);

    TestAdLabel(TestAdNode("Title", body, 110, {760, 170}), "TEST AD", "bold", 140, TEST_AD_INK);
    Engine::GameObject* badge = TestAdNode("Format", body, 300, {600, 128});
    TestAdImage(badge, "Common/button_blue");
    Engine::GameObject* badgeLabel = Engine::GameObject::Create("Label", badge);
    badgeLabel->rect().Stretch();
    // On a stretched rect the size is relative to the parent: the 600 by 128 badge leaves a label
    // of 540 by 92.
    badgeLabel->rect().sizeDelta = {-60, -36};
    badgeLabel->rect().anchoredPosition = {0, 5, 0};
    TestAdLabel(badgeLabel, pFormat == Engine::AdFormat::Interstitial ? "Interstitial" : "Rewarded video", "bold",
                60, {1, 1, 1, 1});

    Engine::GameObject* stage = TestAdNode("Stage", body, 480, {760, 430});
    TestAdImage(stage, "Common/rounded_panel");
    TestAdLabel(TestAdNode("UnitCaption", stage, 60, {680, 60}), "Ad unit", "regular", 42, TEST_AD_SOFT_INK);
    // One line, shrunk to fit: an ad unit is an identifier, not words to break.
    TestAdLabel(TestAdNode("Unit", stage, 140, {680, 110}), pAdUnit, "bold", 56, TEST_AD_INK)->SetWrap(false);
    TestAdLabel(TestAdNode("Hint", stage, 60, {680, 110}, true), "Tap the ad to count a click", "regular", 42,
                TEST_AD_SOFT_INK);

    Engine::Text* countdown = TestAdLabel(TestAdNode("Countdown", body, 120, {700, 90}, true),
                                          TestAdCountdownText(pSeconds), "bold", 60, TEST_AD_INK);

    // On the card's top-right corner, in front of it.
    Engine::GameObject* close = Engine::GameObject::Create("Close", root);
    // 880 / 2 - 34 = 406 to the right and 1240 / 2 - 34 = 586 up. With half its 136 units being
    // 68, the control sticks out 34 units past both card edges.
    close->rect().anchoredPosition = {TEST_AD_CARD.x / 2 - 34, TEST_AD_CARD.y / 2 - 34, 0};
    close->rect().sizeDelta = {136, 136};
    Engine::Image* closeImage = TestAdImage(close, "Common/button_close");
    closeImage->SetType(Engine::Image::Type::Simple);
    closeImage->SetRaycastTarget(true);
    auto* closeButton = close->AddComponent<Engine::Button>();
    closeButton->SetTargetGraphic(closeImage);
    close->SetActive(false);

    root->AddComponent<TestAdCountdown>()->Begin(pSeconds, _headless, countdown, bodyButton, closeButton,
                                                 std::move(pOnClick), std::move(pOnDismiss));
}

void TestAdOverlay::Hide() {
    // After Close the handle can still yield a root that is waiting for the end of the frame; the
    // check keeps it from being removed twice.
    if (Engine::GameObject* root = _root.Get(); root && !root->IsDestroyed()) TestAdRemove(root);
    _root.Reset();
}

}  // namespace Obrin::QELWorld
