/*
 * Supplies the address the update popup opens, chosen by platform from the application proxy or a
 * setting.
 */
#include "app/config/PopupForcedUpdateMediator.h"

#include "app/frame/ApplicationProxy.h"
#include "engine/core/Settings.h"
#include "engine/platform/Device.h"
#include "engine/platform/UrlOpener.h"

namespace Obrin::QELWorld {

std::string PopupForcedUpdateMediator::GetUpdateURL() const {
    if (Engine::Device::Platform() == Engine::RuntimePlatform::Android) {
        // Filled by LoadExternalConfigCommand. Without a proxy the address is empty, and the popup
        // then opens nothing.
        auto proxy = GetApplicationProxy();
        return proxy ? proxy->GetForcedUpdateURL() : std::string();
    }
    return Engine::Settings::Instance().TextOr(STORE_URL_SETTING, STORE_URL_DEFAULT);
}

void PopupForcedUpdateMediator::ForceUpdate() {
    Engine::UrlOpener::Open(GetUpdateURL());
}

}  // namespace Obrin::QELWorld
