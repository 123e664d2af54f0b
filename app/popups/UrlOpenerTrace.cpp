/*
 * Passes the addresses recorded by the engine's URL opener to the trace, one entry for each call
 * of the recorder.
 */
#include "app/popups/UrlOpenerTrace.h"

#include "engine/app/Trace.h"
#include "engine/platform/UrlOpener.h"

namespace Obrin::QELWorld {

void InstallUrlOpenerTrace(bool pHeadless) {
    Engine::UrlOpener::SetHeadless(pHeadless);
    Engine::UrlOpener::SetHeadlessRecorder([](const std::string& pAddressWithoutQuery) {
        Engine::Trace::Write("open-url", {{"url", pAddressWithoutQuery}});
    });
}

void UninstallUrlOpenerTrace() {
    // Clears only the recorder; the headless flag stays as it was set.
    Engine::UrlOpener::SetHeadlessRecorder(nullptr);
}

}  // namespace Obrin::QELWorld
