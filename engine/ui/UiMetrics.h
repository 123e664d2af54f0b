#pragma once
// Sizes that only the rendering side knows (font metrics, sprite pixel sizes), for layout.
// The renderer installs an implementation; without one, texts and sprites have no preferred size.
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace Engine {

class Text;

class UiMetrics {
public:
    virtual ~UiMetrics() = default;
    // The size of pText's block in canvas units, wrapped at pMaxWidth (<= 0: no wrapping).
    virtual Vec2 MeasureText(const Text& pText, float pMaxWidth) = 0;
    // The pixel size of a sprite reference; nullopt when it cannot be found.
    virtual std::optional<Vec2> SpriteSize(const std::string& pSprite) = 0;

    static UiMetrics* Current() { return _current; }
    // The installer keeps the object alive while installed; nullptr uninstalls.
    static void Install(UiMetrics* pMetrics) { _current = pMetrics; }

private:
    static inline UiMetrics* _current = nullptr;
};

}  // namespace Engine
