/*
 * Defines the named step lists by which one view replaces another, and the token that carries such
 * a list together with a view name and a load option. The lists are plain ordered data: the
 * sequence of steps is what tells one transition from another. A token gets its steps once, in the
 * constructor, while the load option can still be chosen afterwards through SetLoadOption. The
 * ToString functions turn these values into readable text, which the warning in SetLoadOption also
 * uses.
 */
#include "app/frame/ViewToken.h"

#include "app/frame/RDebug.h"

namespace Obrin::QELWorld {

using S = TransitionStep;

// Unlike the other presets, this one has no RemoveCurrent and no bundle step.
const ViewToken::Steps ViewToken::TRANSITION_FIRST_VIEW{S::AttachNewInFront, S::AnimNewIn, S::UnloadUnusedAssets};
// The bundle swap and the attach both fall between ShowInterstitial and HideInterstitial, so the
// interstitial covers them.
const ViewToken::Steps ViewToken::TRANSITION_SIMPLE_INTERSTITIAL{
    S::ShowInterstitial, S::RemoveCurrent, S::UnloadBundles, S::LoadBundles,
    S::AttachNewInFront, S::HideInterstitial, S::AnimNewIn, S::UnloadUnusedAssets};
// Loads before the current view leaves; the next preset unloads first and loads afterwards.
const ViewToken::Steps ViewToken::TRANSITION_ANIM_SEQUENTIAL_PRE_BUNDLES{
    S::LoadBundles, S::AnimCurrentOut, S::RemoveCurrent, S::UnloadBundles, S::AttachNewInFront, S::AnimNewIn,
    S::UnloadUnusedAssets};
const ViewToken::Steps ViewToken::TRANSITION_ANIM_SEQUENTIAL_MID_BUNDLES{
    S::AnimCurrentOut, S::RemoveCurrent, S::UnloadBundles, S::LoadBundles, S::AttachNewInFront, S::AnimNewIn,
    S::UnloadUnusedAssets};
const ViewToken::Steps ViewToken::TRANSITION_ANIM_NEW_IN_FRONT{
    S::LoadBundles, S::AttachNewInFront, S::AnimNewIn, S::RemoveCurrent, S::UnloadBundles, S::UnloadUnusedAssets};
const ViewToken::Steps ViewToken::TRANSITION_ANIM_OLD_OUT_REVEAL{
    S::LoadBundles, S::AttachNewBehind, S::AnimCurrentOut, S::RemoveCurrent, S::UnloadBundles, S::AnimNewIn,
    S::UnloadUnusedAssets};
const ViewToken::Steps ViewToken::TRANSITION_ANIM_SIMULTANEOUSLY_NEW_BEHIND{
    S::LoadBundles, S::AttachNewBehind, S::AnimSimultaneously, S::RemoveCurrent, S::UnloadBundles,
    S::UnloadUnusedAssets};
// The same six steps as the previous preset, the attach-behind step included.
const ViewToken::Steps ViewToken::TRANSITION_ANIM_SIMULTANEOUSLY_NEW_IN_FRONT{
    S::LoadBundles, S::AttachNewBehind, S::AnimSimultaneously, S::RemoveCurrent, S::UnloadBundles,
    S::UnloadUnusedAssets};

std::string ToString(ViewLoadOption pOption) {
    return pOption == ViewLoadOption::LoadAndChangeAndPool ? "LoadAndChangeAndPool" : "LoadAndChange";
}

std::string ToString(TransitionStep pStep) {
    switch (pStep) {
        case S::AnimNewIn: return "AnimNewIn";
        case S::AnimCurrentOut: return "AnimCurrentOut";
        case S::AnimSimultaneously: return "AnimSimultaneously";
        case S::AttachNewInFront: return "AttachNewInFront";
        case S::AttachNewBehind: return "AttachNewBehind";
        case S::RemoveCurrent: return "RemoveCurrent";
        case S::LoadBundles: return "LoadBundles";
        case S::UnloadBundles: return "UnloadBundles";
        case S::UnloadUnusedAssets: return "UnloadUnusedAssets";
        case S::ShowInterstitial: return "ShowInterstitial";
        case S::HideInterstitial: return "HideInterstitial";
        case S::PauseAFrame: return "PauseAFrame";
        case S::Pause1Second: return "Pause1Second";
        case S::Pause5Seconds: return "Pause5Seconds";
    }
    // Reached by a value outside the enumerators: 14, for example, prints as "14".
    return std::to_string(static_cast<int>(pStep));
}

ViewToken::ViewToken(ViewName pViewName, Steps pTransitionSteps)
    : _viewName(pViewName),
      _transitionSteps(pTransitionSteps.empty() ? TRANSITION_SIMPLE_INTERSTITIAL : std::move(pTransitionSteps)) {}

void ViewToken::SetLoadOption(ViewLoadOption pOption) {
    // A separate flag is needed because LoadAndChange is both the default and a legal choice;
    // setting it explicitly locks the token too.
    if (_loadOptionExternallySet) {
        RDebug::LogWarningFormat(" - already set to '{0}'!", nullptr, nullptr, {QELWorld::ToString(_loadOption)});
        return;
    }
    _loadOption = pOption;
    _loadOptionExternallySet = true;
}

std::string ViewToken::ToString() const {
    std::string steps;
    // The separator is skipped for index 0. The namespace is spelled out because the member
    // ToString hides the free functions of that name.
    for (size_t i = 0; i < _transitionSteps.size(); ++i)
        steps += (i ? ", " : "") + QELWorld::ToString(_transitionSteps[i]);
    return "ViewToken - '" + FrameworkEnums::Name(_viewName) + "' (" + QELWorld::ToString(_loadOption) + ") [" +
           steps + "]";
}

}  // namespace Obrin::QELWorld
