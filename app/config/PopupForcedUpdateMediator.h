#pragma once
// The forced-update popup's mediator: knows where the update is found on this platform.
#include <string>

#include "app/popups/PopupMediator.h"

namespace Obrin::QELWorld {

class PopupForcedUpdateMediator : public PopupModalMediator {
public:
    // The setting that holds the store page address, and its value when none is given.
    static constexpr const char* STORE_URL_SETTING = "forcedUpdate.storeUrl";
    static constexpr const char* STORE_URL_DEFAULT =
        "https://play.google.com/store/apps/details?id=com.obrin.qelworld";

    using PopupModalMediator::PopupModalMediator;

    // iPhone: the store page (a setting); Android: the address from the remote configuration;
    // every other platform: the store page reached through the web (the same setting).
    std::string GetUpdateURL() const;
    // Opens the update address with the platform's address handler.
    void ForceUpdate();
};

}  // namespace Obrin::QELWorld
