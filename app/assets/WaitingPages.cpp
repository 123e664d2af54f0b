#include "app/assets/WaitingPages.h"

#include <algorithm>

#include "engine/app/AppLoop.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/QoiImage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/render/TextureProvider.h"
#include "engine/ui/Image.h"

namespace Obrin::QELWorld {

namespace {

// Texture keys are "<bundle type>:<page asset>", as BundleTextureProvider makes them.
constexpr char WAITING_PAGE_SEPARATOR = ':';

struct WaitingPage {
    std::string texture;
    std::weak_ptr<Engine::AssetBundle> bundle;
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // null until inflated
    bool decoded = false;
};

struct WaitingPagesState {
    bool running = false;
    int hook = 0;
    double windowEnd = 0;
    std::vector<std::string> drawn;  // pages handed to the renderer
    std::vector<WaitingPage> queued;
    std::vector<WaitingPage> inflated;
};

WaitingPagesState& TheWaitingPages() {
    static WaitingPagesState state;
    return state;
}

bool WaitingPageDrawn(const WaitingPagesState& pState, const std::string& pTexture) {
    return std::find(pState.drawn.begin(), pState.drawn.end(), pTexture) != pState.drawn.end();
}

// The first queued page whose bundle is still loaded and that no frame drew meanwhile.
bool InflateOneWaitingPage(WaitingPagesState& pState) {
    while (!pState.queued.empty()) {
        WaitingPage page = std::move(pState.queued.front());
        pState.queued.erase(pState.queued.begin());
        auto bundle = page.bundle.lock();
        if (!bundle || WaitingPageDrawn(pState, page.texture)) continue;
        auto bytes = bundle->LoadBytes(page.texture.substr(page.texture.find(WAITING_PAGE_SEPARATOR) + 1));
        if (!bytes) continue;
        page.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
        pState.inflated.push_back(std::move(page));
        return true;
    }
    return false;
}

// The first inflated page not decoded yet, decoded as the renderer fills its textures (ARGB).
bool DecodeOneWaitingPage(WaitingPagesState& pState) {
    for (WaitingPage& page : pState.inflated)
        if (!page.decoded) {
            page.decoded = true;
            Engine::QoiDecodedAhead::Decode(page.bytes, true);
            return true;
        }
    return false;
}

}  // namespace

void WaitingPages::Begin() {
    End();
    WaitingPagesState& state = TheWaitingPages();
    state.running = true;
    state.windowEnd = Engine::Time::realtimeSinceStartup() + WINDOW_SECONDS;
    state.hook = Engine::AppLoop::Instance().AddHook(Engine::FramePhase::EndOfFrame, [] {
        WaitingPagesState& now = TheWaitingPages();
        if (Engine::Time::realtimeSinceStartup() >= now.windowEnd) {
            End();
            return;
        }
        // A request is out: the next frame starts by waiting for its reply, so this one has time
        // for one page's step.
        if (Engine::WebRequestSystem::Default().ActiveCount() > 0 && !DecodeOneWaitingPage(now))
            InflateOneWaitingPage(now);
    });
}

void WaitingPages::Noted(const std::string& pTexture) {
    WaitingPagesState& state = TheWaitingPages();
    if (state.running && !WaitingPageDrawn(state, pTexture)) state.drawn.push_back(pTexture);
}

void WaitingPages::BundleLoaded(BundleType pType, const std::shared_ptr<Engine::AssetBundle>& pBundle) {
    WaitingPagesState& state = TheWaitingPages();
    if (!state.running || !pBundle) return;
    const std::string prefix = FrameworkEnums::Name(pType) + WAITING_PAGE_SEPARATOR;
    // Active images only: what is switched off is less likely to be shown soon than what is only
    // out of sight (a header slid out, a view behind another).
    std::vector<Engine::Image*> images;
    for (Engine::GameObject* root : Engine::World::Instance().Roots())
        if (root->activeSelf()) root->GetComponentsInChildren<Engine::Image>(images, false);
    for (Engine::Image* image : images) {
        auto found = Engine::Textures::FindSprite(image->activeSprite());
        if (!found || found->frame.texture.rfind(prefix, 0) != 0) continue;
        const std::string& texture = found->frame.texture;
        bool known = WaitingPageDrawn(state, texture) ||
                     std::any_of(state.queued.begin(), state.queued.end(),
                                 [&](const WaitingPage& p) { return p.texture == texture; });
        if (!known) state.queued.push_back({texture, pBundle, {}});
    }
}

bool WaitingPages::InflateOne() { return InflateOneWaitingPage(TheWaitingPages()); }

bool WaitingPages::DecodeOne() { return DecodeOneWaitingPage(TheWaitingPages()); }

std::optional<std::vector<uint8_t>> WaitingPages::Take(const std::string& pTexture, const Engine::AssetBundle* pBundle) {
    WaitingPagesState& state = TheWaitingPages();
    auto it = std::find_if(state.inflated.begin(), state.inflated.end(), [&](const WaitingPage& p) {
        return p.texture == pTexture && p.bundle.lock().get() == pBundle;
    });
    if (it == state.inflated.end()) return std::nullopt;
    std::vector<uint8_t> bytes = *it->bytes;
    state.inflated.erase(it);
    return bytes;
}

void WaitingPages::End() {
    WaitingPagesState& state = TheWaitingPages();
    if (state.hook) Engine::AppLoop::Instance().RemoveHook(state.hook);
    state.hook = 0;
    state.running = false;
    state.drawn.clear();
    state.queued.clear();
    state.inflated.clear();
    Engine::QoiDecodedAhead::Clear();
}

size_t WaitingPages::Queued() { return TheWaitingPages().queued.size(); }
size_t WaitingPages::Inflated() { return TheWaitingPages().inflated.size(); }

}  // namespace Obrin::QELWorld
