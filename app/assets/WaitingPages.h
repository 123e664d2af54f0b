#pragma once
// Atlas pages that pictures in the scene wait for. When a bundle loads, the pages of it that the
// scene's active images name already (pictures that waited for it, such as a header slid out of
// sight until the game data arrives) and that no frame has drawn yet are inflated from the bundle and then decoded
// (Engine::QoiDecodedAhead) in frames that wait for a reply anyway, one step a frame, so that the
// frame that first draws such a page finds its bytes and copies its pixels instead of making
// them. Main thread only, like the bundles. What no frame took within WINDOW_SECONDS of the
// start is let go.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/FrameworkEnums.h"

namespace Engine {
class AssetBundle;
}

namespace Obrin::QELWorld {

class WaitingPages {
public:
    static constexpr double WINDOW_SECONDS = 10;

    // Starts a run's window (again, after End).
    static void Begin();
    // The renderer was handed a bundle page ("Common:atlases/Common/16.qoi").
    static void Noted(const std::string& pTexture);
    // pBundle was loaded as pType: its pages that the scene's active images name are queued.
    static void BundleLoaded(BundleType pType, const std::shared_ptr<Engine::AssetBundle>& pBundle);
    // Inflates the next queued page now; false when none was left. The frame loop does it in
    // frames that wait for a reply.
    static bool InflateOne();
    // Decodes the next inflated page now; false when none was left.
    static bool DecodeOne();
    // The bytes of a page inflated ahead from this very bundle, once; nullopt otherwise.
    static std::optional<std::vector<uint8_t>> Take(const std::string& pTexture, const Engine::AssetBundle* pBundle);
    // Closes the window: what is queued or inflated and not taken is let go.
    static void End();
    static size_t Queued();
    static size_t Inflated();
};

}  // namespace Obrin::QELWorld
