#pragma once
// Where the on-screen keyboard covers the picture. A desktop has none, so the setting
// device.keyboardHeight (picture pixels; 0, the default, for no keyboard) stands in for a
// phone's: while a field takes typed text, that many pixels at the bottom are the keyboard's,
// and a plain keyboard-coloured band is drawn there so that screenshots show it.
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace Obrin::QELWorld {

class KeyboardArea {
public:
    static constexpr const char* HEIGHT_SETTING = "device.keyboardHeight";
    static constexpr const char* BAND_NAME = "DesktopKeyboard";

    // The keyboard's height in picture pixels while it is up (0 without one).
    static int Height();
    // A field takes typed text and the keyboard has a height.
    static bool Visible();
    // The keyboard's top edge in target pixels from the top of the target.
    static float TopPixel();
    // Makes the band's root when it is missing (it then follows Visible() by itself).
    static void EnsureBand();
};

// The band's root: a canvas in front of everything that shows its band while the keyboard is up.
class DesktopKeyboardBand : public Engine::Component {
public:
    Engine::Image* band() const { return _band.Get(); }
    void SetBand(Engine::Image* pBand) { _band = Engine::Weak<Engine::Image>(pBand); }

protected:
    void LateUpdate() override;

private:
    Engine::Weak<Engine::Image> _band;
};

}  // namespace Obrin::QELWorld
