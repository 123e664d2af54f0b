/*
 * Boots the app inside the test process on a temporary state folder and turns its drawn frames
 * into values a test can compare. A test may call SetShape, then Boot, then steps frames with
 * RunUntil or StepFrame before it reads anything. The counting and edge helpers all read through
 * Pixel and take their bounds from _width and _height, so a shape set after Boot would make them
 * disagree with the picture. Boot and CopyOfData share one temporary folder, which TearDown
 * deletes when the test has passed.
 */
#include "tests/look/LookFixture.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/RectLayout.h"
#include "engine/render/Renderer.h"
#include "engine/app/Presentation.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "tests/support/AppProcess.h"
#include "tests/support/HeadlessOptions.h"

namespace LookTest {

namespace fs = std::filesystem;

bool Near(Rgb pA, Rgb pB, int pTolerance) {
    return std::abs(pA.r - pB.r) <= pTolerance && std::abs(pA.g - pB.g) <= pTolerance &&
           std::abs(pA.b - pB.b) <= pTolerance;
}

// Reads two digits each at positions 1, 3 and 5: "#ffc02e" gives 255, 192, 46. Text that is not
// hexadecimal counts as 0, and a string shorter than five characters makes substr throw.
Rgb Hex(const std::string& pText) {
    auto channel = [&](size_t pAt) { return static_cast<int>(std::strtol(pText.substr(pAt, 2).c_str(), nullptr, 16)); };
    return {channel(1), channel(3), channel(5)};
}

// Whole-number division rounds down: 200 tinted by 128 is 25600 / 255 = 100. A tint of 255 leaves
// the channel as it was.
Rgb Tinted(Rgb pSprite, Rgb pTint) {
    return {pSprite.r * pTint.r / 255, pSprite.g * pTint.g / 255, pSprite.b * pTint.b / 255};
}

std::string LookFixture::SourceData() { return std::string(QEL_SOURCE_DIR) + "/data"; }

void LookFixture::Boot(const std::vector<std::string>& pSets, const std::string& pDataDir) {
    // Made once per test, so a second Boot after Shutdown starts on the same state folder.
    if (_state.empty()) _state = QelTest::MakeTempFolder("qel_look");
    Obrin::QELWorld::AppOptions options = QelTest::HeadlessOptions(_state + "/state");
    options.width = _width;
    options.height = _height;
    if (!pDataDir.empty()) options.dataDir = pDataDir;
    options.sets = {"scaffold.viewAfterSplash=Home"};
    // The test's own settings are listed after the default view, so a test can name that setting
    // again.
    options.sets.insert(options.sets.end(), pSets.begin(), pSets.end());
    std::string error;
    // A failure here returns from Boot alone and leaves _booted false, so the app is not shut down
    // later. The calling test goes on unless it checks HasFatalFailure().
    ASSERT_TRUE(_app.Boot(options, &error)) << error;
    _booted = true;
}

void LookFixture::SetShape(int pWidth, int pHeight) {
    _width = pWidth;
    _height = pHeight;
}

void LookFixture::Shutdown() {
    // The flag lets TearDown call this again after a test has already shut the app down itself.
    if (_booted) _app.Shutdown();
    _booted = false;
}

void LookFixture::TearDown() {
    Shutdown();
    std::error_code ec;
    // A failed test keeps its folder for inspection. The error code overload keeps a failed delete
    // from throwing.
    if (!_state.empty() && !HasFailure()) fs::remove_all(_state, ec);
}

bool LookFixture::RunUntil(const std::function<bool()>& pDone, double pSeconds) {
    return _app.RunUntil(pDone, pSeconds);
}

void LookFixture::StepFrame() { _app.StepFrame(); }

Rgb LookFixture::Pixel(int pX, int pY) const {
    Engine::Renderer* renderer = Engine::ActiveRenderer();
    // Without a renderer or a readable pixel the result is black, so a test that looks for black
    // edges fails instead of passing unseen.
    if (!renderer) return {};
    auto pixel = renderer->ReadPixel(pX, pY);
    if (!pixel) return {};
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFFC02E gives 255, 192, 46.
    return {static_cast<int>((*pixel >> 16) & 0xFF), static_cast<int>((*pixel >> 8) & 0xFF),
            static_cast<int>(*pixel & 0xFF)};
}

Engine::Rect LookFixture::PixelRect(const Engine::GameObject* pNode) {
    Engine::Rect canvas = Engine::RectLayout::CanvasRect(pNode);
    // Canvas y grows upwards, so the top edge is y + h. Converting two opposite corners and
    // subtracting gives a positive height in the target, where y grows down.
    Engine::Vec2 topLeft = Engine::Screen::CanvasToTarget({canvas.x, canvas.y + canvas.h});
    Engine::Vec2 bottomRight = Engine::Screen::CanvasToTarget({canvas.x + canvas.w, canvas.y});
    return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

int LookFixture::CountInside(Engine::Rect pArea, const std::function<bool(Rgb)>& pWanted, int pStep) const {
    int count = 0;
    // Clips the area to the frame, so a node partly off screen is counted by its visible part. The
    // right and bottom limits are exclusive.
    int x0 = std::max(0, static_cast<int>(pArea.x)), y0 = std::max(0, static_cast<int>(pArea.y));
    int x1 = std::min(_width, static_cast<int>(pArea.x + pArea.w));
    int y1 = std::min(_height, static_cast<int>(pArea.y + pArea.h));
    // With a step of 2 a 20 x 20 area is read at 100 points, so limits on the count must fit the
    // step. The step must be above 0 or the loops would not end.
    for (int y = y0; y < y1; y += pStep)
        for (int x = x0; x < x1; x += pStep)
            if (pWanted(Pixel(x, y))) ++count;
    return count;
}

std::vector<std::string> LookFixture::EdgeLinesWith(const std::function<bool(Rgb)>& pEmpty, int pDepth) const {
    std::vector<std::string> lines;
    // Names a line once, at its first match, however many pixels of it match.
    auto check = [&](const std::string& pName, int pIndex, bool pRow) {
        int length = pRow ? _width : _height;
        for (int i = 0; i < length; ++i)
            if (pEmpty(pRow ? Pixel(i, pIndex) : Pixel(pIndex, i))) {
                lines.push_back(pName + " " + std::to_string(pIndex));
                return;
            }
    };
    for (int d = 0; d < pDepth; ++d) {
        check("top row", d, true);
        check("bottom row", _height - 1 - d, true);
        check("left column", d, false);
        check("right column", _width - 1 - d, false);
    }
    return lines;
}

int LookFixture::FirstRowWith(const std::function<bool(Rgb)>& pWanted, int pX0, int pX1, int pAtLeast) const {
    pX0 = std::max(0, pX0);
    pX1 = std::min(_width, pX1);
    for (int y = 0; y < _height; ++y) {
        int count = 0;
        // Stops reading a row once the count exceeds pAtLeast: with 3, the fourth match settles
        // it. Column pX1 itself is not read.
        for (int x = pX0; x < pX1 && count <= pAtLeast; ++x)
            if (pWanted(Pixel(x, y))) ++count;
        if (count > pAtLeast) return y;
    }
    return -1;
}

std::vector<std::string> LookFixture::Texts(const Engine::GameObject* pNode) {
    std::vector<Engine::Text*> texts;
    pNode->GetComponentsInChildren<Engine::Text>(texts, true);
    std::vector<std::string> out;
    for (Engine::Text* text : texts) out.push_back(text->text());
    return out;
}

std::string LookFixture::CopyOfData() {
    if (_state.empty()) _state = QelTest::MakeTempFolder("qel_look");
    std::string copy = _state + "/data";
    // Without an overwrite option fs::copy throws on files that already exist, so this can be
    // called once per test.
    fs::copy(SourceData(), copy, fs::copy_options::recursive);
    return copy;
}

}  // namespace LookTest
