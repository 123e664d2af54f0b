/*
 * Passes events to the attribution client and turns two ad mediation signals, interstitial loaded
 * and interstitial dismissed, into events of their own. Awake claims the single instance, Start
 * (for the holder only) starts the client and then subscribes, and OnDestroy gives up the claim
 * and unsubscribes. The two listener ids are the state that links Start to OnDestroy.
 */
#include "app/analytics/AttributionManager.h"

#include "app/analytics/Analytics.h"
#include "engine/core/Settings.h"
#include "engine/core/SoleInstance.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/Attribution.h"

namespace Obrin::QELWorld {
namespace {

Engine::SoleInstance<AttributionManager> gAttributionManagerInstance;

#ifdef NDEBUG
constexpr bool ATTRIBUTION_DEBUG_LOG = false;
#else
constexpr bool ATTRIBUTION_DEBUG_LOG = true;
#endif

}  // namespace

AttributionManager* AttributionManager::Instance() {
    return gAttributionManagerInstance.Get();
}

AttributionManager* AttributionManager::Create() {
    return gAttributionManagerInstance.GetOrCreate(OBJECT_NAME);
}

void AttributionManager::Awake() {
    if (!gAttributionManagerInstance.Claim(this)) return;
    if (!gameObject()->parent()) Engine::DontDestroyOnLoad(gameObject());
}

void AttributionManager::Start() {
    // Awake does not remove a component whose claim failed, so its Start can still run; leaving
    // here keeps the client from starting twice and each ad event from being sent twice.
    if (Instance() != this) return;
    const auto& settings = Engine::Settings::Instance();
    Engine::Attribution::Start(settings.TextOr(DEV_KEY_SETTING, DEFAULT_DEV_KEY),
                               settings.TextOr(APP_ID_SETTING, DEFAULT_APP_ID), OBJECT_NAME, ATTRIBUTION_DEBUG_LOG);
    auto& events = Engine::AdMediation::Events();
    // The lambdas capture this, so the ids are kept for OnDestroy: a listener left behind would
    // call into a destroyed component.
    _loadedListener = events.InterstitialLoaded.AddListener(
        [this](const std::string& pPlacement) { TrackInterstitialStarted(pPlacement); });
    _dismissedListener = events.InterstitialDismissed.AddListener(
        [this](const std::string& pPlacement) { TrackInterstitialEnded(pPlacement); });
}

void AttributionManager::OnDestroy() {
    if (!gAttributionManagerInstance.Release(this)) return;
    auto& events = Engine::AdMediation::Events();
    // An id still at -1 means Start never subscribed.
    if (_loadedListener >= 0) events.InterstitialLoaded.RemoveListener(_loadedListener);
    if (_dismissedListener >= 0) events.InterstitialDismissed.RemoveListener(_dismissedListener);
}

void AttributionManager::TrackEvent(const std::string& pEventName, const AnalyticsParams& pEventParameters) {
    Engine::Attribution::TrackEvent(pEventName, pEventParameters);
}

void AttributionManager::TrackInterstitialStarted(const std::string&) {
    TrackEvent(Analytics::ATTR_AD_START);
}

void AttributionManager::TrackInterstitialEnded(const std::string&) {
    TrackEvent(Analytics::ATTR_AD_COMPLETE);
}

}  // namespace Obrin::QELWorld
