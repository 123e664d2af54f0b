/*
 * Forwards usage events to the engagement client from a single claimed instance, whose mediator
 * brings it the app's notifications. Awake claims the slot and makes the mediator; OnDestroy
 * undoes both.
 */
#include "app/analytics/AnalyticsManager.h"

#include "app/analytics/AnalyticsManagerMediator.h"
#include "engine/core/SoleInstance.h"
#include "engine/platform/Engagement.h"

namespace Obrin::QELWorld {
namespace {

Engine::SoleInstance<AnalyticsManager> gAnalyticsManagerInstance;

}  // namespace

AnalyticsManager* AnalyticsManager::Instance() {
    return gAnalyticsManagerInstance.Get();
}

AnalyticsManager* AnalyticsManager::Create() {
    return gAnalyticsManagerInstance.GetOrCreate(OBJECT_NAME);
}

void AnalyticsManager::Awake() {
    // A second instance fails the claim and stops here, so it gets no mediator.
    if (!gAnalyticsManagerInstance.Claim(this)) return;
    // A manager with a parent is left to its parent's lifetime.
    if (!gameObject()->parent()) Engine::DontDestroyOnLoad(gameObject());
    CreateMediator();
}

void AnalyticsManager::OnDestroy() {
    // An instance that never held the slot has no mediator to take down.
    if (!gAnalyticsManagerInstance.Release(this)) return;
    if (_mediator) _mediator->RemoveFromFacade();
    _mediator.reset();
}

void AnalyticsManager::CreateMediator() {
    _mediator = Mediator::Create<AnalyticsManagerMediator>(AnalyticsManagerMediator::NAME, this);
}

void AnalyticsManager::TrackEvent(const std::shared_ptr<AnalyticsToken>& pToken) {
    TrackEventWithEngagement(pToken);
    TrackEventWithSecondary(pToken);
}

void AnalyticsManager::TrackEventWithEngagement(const std::shared_ptr<AnalyticsToken>& pToken) {
    // Tokens that are null or nameless are dropped; missing parameters become an empty set.
    if (!pToken || pToken->Name.empty()) return;
    Engine::Engagement::TrackEvent(pToken->Name, pToken->Parameters.value_or(AnalyticsParams{}));
}

void AnalyticsManager::TrackEventWithSecondary(const std::shared_ptr<AnalyticsToken>&) {}

void AnalyticsManager::SetUserId(const std::string& pId) {
    Engine::Engagement::SetUserId(pId);
}

}  // namespace Obrin::QELWorld
