#pragma once
// Starts the attribution client and sends its events; an interstitial's load and dismissal are
// attribution events of their own. Made once for the whole run.
#include <string>

#include "app/frame/AnalyticsToken.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class AttributionManager : public Engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "AttributionManager";
    static constexpr const char* DEV_KEY_SETTING = "attribution.devKey";
    static constexpr const char* APP_ID_SETTING = "attribution.appId";
    static constexpr const char* DEFAULT_DEV_KEY = "QelWorldLocalDevKey001";
    static constexpr const char* DEFAULT_APP_ID = "com.obrin.qelworld";

    static AttributionManager* Instance();
    static AttributionManager* Create();

    void TrackEvent(const std::string& pEventName, const AnalyticsParams& pEventParameters = {});
    void TrackInterstitialStarted(const std::string& pPlacement);
    void TrackInterstitialEnded(const std::string& pPlacement);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    int _loadedListener = -1;
    int _dismissedListener = -1;
};

}  // namespace Obrin::QELWorld
