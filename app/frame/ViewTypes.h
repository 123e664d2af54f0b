#pragma once
// The view manager's option and step enumerations, shared by tokens and the manager.
#include <string>

namespace Obrin::QELWorld {

enum class ViewLoadOption { LoadAndChange = 0, LoadAndChangeAndPool = 1 };

enum class TransitionStep {
    AnimNewIn = 0,
    AnimCurrentOut = 1,
    AnimSimultaneously = 2,
    AttachNewInFront = 3,
    AttachNewBehind = 4,
    RemoveCurrent = 5,
    LoadBundles = 6,
    UnloadBundles = 7,
    UnloadUnusedAssets = 8,
    ShowInterstitial = 9,
    HideInterstitial = 10,
    PauseAFrame = 11,
    Pause1Second = 12,
    Pause5Seconds = 13,
};

std::string ToString(ViewLoadOption pOption);
std::string ToString(TransitionStep pStep);

}  // namespace Obrin::QELWorld
