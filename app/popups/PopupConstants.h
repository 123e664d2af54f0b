#pragma once
// Values the popups share with their requesters: the standard button labels and the blackout's
// fade speed.

namespace Obrin::QELWorld {

struct PopupConstants {
    static constexpr const char* POPUP_OKAY = "OK";
    static constexpr const char* POPUP_YES = "YES";
    static constexpr const char* POPUP_NO = "NO";
    // Seconds for a blackout fade across the whole opacity range; shorter fades take their share.
    static constexpr float POPUPS_BLACKOUT_DEFAULT_FADE_DURATION = 0.25f;
};

}  // namespace Obrin::QELWorld
