#pragma once
// What the app knows about itself for the run.
#include <memory>
#include <string>

#include "app/frame/PlaybackParams.h"
#include "app/frame/AppSettings.h"
#include "app/frame/Constants.h"
#include "app/frame/Model.h"

namespace Obrin::QELWorld {

class ApplicationModel : public Model {
public:
    ApplicationModel() { Reset(); }
    virtual void Reset() {
        playbackParams = std::make_shared<Core::PlaybackParams>();
        playbackParams->fadeDuration = 0.6f;  // music fades in and out over 0.6 s
    }

    std::string TypeName() const override { return "ApplicationModel"; }

    Constants::Platform platform = Constants::Platform::Android;
    int appLaunchCount = 0;
    std::shared_ptr<AppSettings> appSettings;
    bool forcedUpdateRequired = false;
    std::string forcedUpdateURL;
    std::shared_ptr<Core::PlaybackParams> playbackParams;
};

}  // namespace Obrin::QELWorld
