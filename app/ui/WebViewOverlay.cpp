/*
 * Shows each opened web address as a full-screen page of canvas objects that offers to hand the
 * address to the system browser. _pages keeps the view ids with weak handles to their roots,
 * oldest first. Show deactivates the page on top and pushes a new one; Hide removes a page by its
 * id and wakes the one below if the newest went. The close control only passes on the user's
 * request: the page stays until Hide is called with its id.
 */
#include "app/ui/WebViewOverlay.h"

#include <algorithm>
#include <utility>

#include "engine/core/Props.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {
namespace {

using Engine::Vec2;

// Splits 0xRRGGBB into channels from 0 to 1: 0xe0a83a gives 224/255, 168/255 and 58/255, about
// 0.88, 0.66 and 0.23.
constexpr Engine::Color WebViewRgb(unsigned pRgb, float pAlpha = 1) {
    return {static_cast<float>((pRgb >> 16) & 0xff) / 255.0f, static_cast<float>((pRgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(pRgb & 0xff) / 255.0f, pAlpha};
}

// The game's palette: a night-blue bar with a golden rim over a cream page, dark brown lettering.
constexpr Engine::Color WEB_VIEW_PAGE = WebViewRgb(0xf7ecd4);
constexpr Engine::Color WEB_VIEW_BAR = WebViewRgb(0x1b1538);
constexpr Engine::Color WEB_VIEW_RIM = WebViewRgb(0xe0a83a);
constexpr Engine::Color WEB_VIEW_BAR_INK = WebViewRgb(0xffffff);
constexpr Engine::Color WEB_VIEW_BAR_SOFT_INK = WebViewRgb(0xb9b0dc);
constexpr Engine::Color WEB_VIEW_INK = WebViewRgb(0x5a2d0c);
constexpr Engine::Color WEB_VIEW_SOFT_INK = WebViewRgb(0x8a6a4a);
constexpr float WEB_VIEW_BAR_HEIGHT = 200;
constexpr Vec2 WEB_VIEW_CARD{900, 880};
constexpr float WEB_VIEW_CARD_Y = -60;  // the card's centre below the screen's

// A child at the top-left of its parent's top edge (pX, pY below it), or centred with pCentred.
Engine::GameObject* WebViewNode(const char* pName, Engine::GameObject* pParent, float pX, float pY,
                                Vec2 pSize, bool pCentred) {
    Engine::GameObject* node = Engine::GameObject::Create(pName, pParent);
    Engine::RectTransform& rect = node->rect();
    float x = pCentred ? 0.5f : 0.0f;
    // The pivot equals the anchor, so pX runs from left edge to left edge, or from centre line to
    // centre line when centred, whatever the node's size.
    rect.anchorMin = rect.anchorMax = rect.pivot = {x, 1.0f};
    rect.anchoredPosition = {pX, -pY, 0};
    rect.sizeDelta = pSize;
    return node;
}

Engine::Image* WebViewImage(Engine::GameObject* pNode, const char* pSprite,
                            Engine::Color pColor = {1, 1, 1, 1}, bool pSliced = true) {
    auto* image = pNode->AddComponent<Engine::Image>();
    if (pSprite) {
        image->SetSprite(pSprite);
        // The close control passes false, as its icon is drawn whole and not as a panel with
        // stretched middle parts.
        if (pSliced) image->SetType(Engine::Image::Type::Sliced);
    }
    image->SetColor(pColor);
    image->SetRaycastTarget(false);
    return image;
}

Engine::Text* WebViewLabel(Engine::GameObject* pNode, const std::string& pText, const char* pFont,
                           float pSize, Engine::Color pColor,
                           Engine::Text::Align pAlign = Engine::Text::Align::Center) {
    auto* text = pNode->AddComponent<Engine::Text>();
    text->SetFont(pFont);
    text->SetFontSize(pSize);
    text->SetColor(pColor);
    text->SetAlignment(pAlign);
    text->SetBestFit(true);
    text->SetText(pText);
    return text;
}

Engine::Button* WebViewButton(Engine::GameObject* pNode, Engine::Image* pImage,
                              std::function<void()> pOnClick) {
    // WebViewImage turned this off; without it the button would get no taps.
    pImage->SetRaycastTarget(true);
    auto* button = pNode->AddComponent<Engine::Button>();
    button->SetTargetGraphic(pImage);
    button->onClick().AddListener(std::move(pOnClick));
    return button;
}

std::string WebViewHost(const std::string& pAddress) {
    size_t start = pAddress.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    return pAddress.substr(start, pAddress.find_first_of("/?#", start) - start);
}

// The safe area's distance from the picture's top edge, in canvas units (a notch).
float WebViewTopInset() {
    Engine::Rect area = Engine::Screen::safeArea();
    // The safe area is measured from the bottom, so y + h is its top edge. On a 2400 pixel high
    // screen with a safe area from 0 to 2280 that leaves 120 pixels, or 80 canvas units at a scale
    // of 1.5.
    float pixels = static_cast<float>(Engine::Screen::height()) - (area.y + area.h);
    float scale = Engine::Screen::Scale();
    // Also guards the division against a scale of zero.
    return pixels > 0 && scale > 0 ? pixels / scale : 0;
}

// The root over the view's frame (screen pixels from the top-left corner); the whole screen when
// the frame is empty.
void WebViewPlace(Engine::GameObject* pRoot, const Engine::WebViewFrame& pFrame) {
    Engine::RectTransform& rect = pRoot->rect();
    // Done first, so that the early return below leaves the root over the whole screen, and
    // otherwise only the anchors have to move.
    rect.Stretch();
    float width = static_cast<float>(Engine::Screen::width());
    float height = static_cast<float>(Engine::Screen::height());
    if (pFrame.width <= 0 || pFrame.height <= 0 || width <= 0 || height <= 0) return;
    // The frame counts down from the top and anchors count up from the bottom, so y is flipped. A
    // frame at y 240 with height 1200 on a screen of 2400 runs from 1 - 1440/2400 = 0.4 to 1 -
    // 240/2400 = 0.9.
    rect.anchorMin = {pFrame.x / width, 1 - (pFrame.y + pFrame.height) / height};
    rect.anchorMax = {(pFrame.x + pFrame.width) / width, 1 - pFrame.y / height};
}

void WebViewRemove(Engine::GameObject* pRoot) {
    // Gone at once for the event system and the scripts, freed at the end of the frame.
    pRoot->SetActive(false);
    Engine::Destroy(pRoot);
}

}  // namespace

// The roots are kept across world loads, so they have to be taken down here. No close request is
// raised for them.
WebViewOverlay::~WebViewOverlay() {
    for (Page& page : _pages)
        if (Engine::GameObject* root = page.root.Get(); root && !root->IsDestroyed()) WebViewRemove(root);
}

void WebViewOverlay::Show(int pViewId, const std::string& pAddress, const Engine::WebViewFrame& pFrame,
                          std::function<void()> pOnCloseRequest) {
    // The page below is covered whole: it steps back until the new one closes.
    if (!_pages.empty())
        if (Engine::GameObject* below = _pages.back().root.Get()) below->SetActive(false);

    Engine::GameObject* root = Engine::GameObject::Create(ROOT_NAME);
    Engine::DontDestroyOnLoad(root);
    WebViewPlace(root, pFrame);
    // The size is read before the push, so a first page gets 9000 and one opened over it 9001.
    root->AddComponent<Engine::Canvas>()->SetSortingOrder(SORTING_ORDER + static_cast<int>(_pages.size()));
    _pages.push_back({pViewId, root});

    Engine::GameObject* backdrop = Engine::GameObject::Create("Backdrop", root);
    backdrop->rect().Stretch();
    WebViewImage(backdrop, nullptr, WEB_VIEW_PAGE)->SetRaycastTarget(true);

    const float inset = WebViewTopInset();
    Engine::GameObject* bar = Engine::GameObject::Create("TopBar", root);
    Engine::RectTransform& barRect = bar->rect();
    barRect.anchorMin = {0, 1};
    barRect.anchorMax = {1, 1};
    barRect.pivot = {0.5f, 1};
    // The bar grows with the inset and its lines move down by as much: with an inset of 80 it is
    // 280 high and the host line starts at 114.
    barRect.sizeDelta = {0, WEB_VIEW_BAR_HEIGHT + inset};
    WebViewImage(bar, nullptr, WEB_VIEW_BAR);
    Engine::GameObject* rim = Engine::GameObject::Create("Rim", bar);
    rim->rect().anchorMin = {0, 0};
    rim->rect().anchorMax = {1, 0};
    // Anchored to the bar's bottom edge by its own top, the rim hangs 10 units below the bar
    // instead of covering part of it.
    rim->rect().pivot = {0.5f, 1};
    rim->rect().sizeDelta = {0, 10};
    WebViewImage(rim, nullptr, WEB_VIEW_RIM);
    // Both lines are identifiers, not words to break: one line each, shrunk to fit.
    WebViewLabel(WebViewNode("Host", bar, 48, inset + 34, {800, 76}, false), WebViewHost(pAddress), "bold",
                 56, WEB_VIEW_BAR_INK, Engine::Text::Align::Left)
        ->SetWrap(false);
    WebViewLabel(WebViewNode("Address", bar, 48, inset + 114, {800, 56}, false),
                 Engine::UrlOpener::WithoutQuery(pAddress), "regular", 38, WEB_VIEW_BAR_SOFT_INK,
                 Engine::Text::Align::Left)
        ->SetWrap(false);

    // In the bar's right end, inside the safe area.
    Engine::GameObject* close = Engine::GameObject::Create("Close", root);
    // Corner on corner, so the offsets are plain margins. Below the inset the control covers 34 to
    // 166 of the bar's 200 units, which leaves 34 above and below it.
    close->rect().anchorMin = close->rect().anchorMax = close->rect().pivot = {1, 1};
    close->rect().anchoredPosition = {-36, -(inset + 34), 0};
    close->rect().sizeDelta = {132, 132};
    WebViewButton(close, WebViewImage(close, "Common/button_close", {1, 1, 1, 1}, false),
                  std::move(pOnCloseRequest));

    Engine::GameObject* body = Engine::GameObject::Create("Body", root);
    body->rect().anchoredPosition = {0, WEB_VIEW_CARD_Y, 0};
    body->rect().sizeDelta = WEB_VIEW_CARD;
    WebViewImage(body, "Common/popup_panel");
    WebViewLabel(WebViewNode("Title", body, 0, 100, {780, 110}, true), "Opens in your browser", "bold", 80,
                 WEB_VIEW_INK);
    Engine::GameObject* stage = WebViewNode("Stage", body, 0, 250, {780, 300}, true);
    WebViewImage(stage, "Common/rounded_panel");
    WebViewLabel(WebViewNode("Host", stage, 0, 50, {700, 80}, true), WebViewHost(pAddress), "bold", 56,
                 WEB_VIEW_INK)
        ->SetWrap(false);
    WebViewLabel(WebViewNode("Note", stage, 0, 140, {700, 130}, true),
                 "This page is shown in your web browser. Come back here when you are done.", "regular", 42,
                 WEB_VIEW_SOFT_INK);

    // On the card's lower part, in front of it.
    Engine::GameObject* open = Engine::GameObject::Create("OpenInBrowser", root);
    // -60 - 880 / 2 + 190 = -310 is the button's centre. At 160 high it ends at -390, which is 110
    // units above the card's bottom edge at -500.
    open->rect().anchoredPosition = {0, WEB_VIEW_CARD_Y - WEB_VIEW_CARD.y / 2 + 190, 0};
    open->rect().sizeDelta = {700, 160};
    Engine::GameObject* openLabel = Engine::GameObject::Create("Label", open);
    openLabel->rect().Stretch();
    // Relative to the stretched parent: 700 by 160 leaves a label of 620 by 110.
    openLabel->rect().sizeDelta = {-80, -50};
    openLabel->rect().anchoredPosition = {0, 6, 0};
    WebViewLabel(openLabel, "OPEN IN BROWSER", "bold", 64, {1, 1, 1, 1});
    // The whole address: the browser needs the page's query too.
    WebViewButton(open, WebViewImage(open, "Common/button_green"),
                  [pAddress] { Engine::UrlOpener::Open(pAddress); });
}

void WebViewOverlay::Hide(int pViewId) {
    auto page =
        std::find_if(_pages.begin(), _pages.end(), [&](const Page& pPage) { return pPage.id == pViewId; });
    // An unknown id, or one already hidden, changes nothing.
    if (page == _pages.end()) return;
    // The root may be gone already; the entry is erased all the same, so that the stack stays
    // right.
    if (Engine::GameObject* root = page->root.Get(); root && !root->IsDestroyed()) WebViewRemove(root);
    // Worked out before the erase, which invalidates the iterator. If an older page is closed, the
    // newest stays active and the others stay asleep.
    bool newest = page + 1 == _pages.end();
    _pages.erase(page);
    if (newest && !_pages.empty())
        if (Engine::GameObject* below = _pages.back().root.Get()) below->SetActive(true);
}

}  // namespace Obrin::QELWorld
