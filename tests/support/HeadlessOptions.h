#pragma once
// The options every in-process test boots the app with: headless and quiet, the source tree's
// data and the built bundles, state in the given folder.
#include <string>

#include "app/launch/AppRuntime.h"

namespace QelTest {

Obrin::QELWorld::AppOptions HeadlessOptions(const std::string& pStateDir);

}  // namespace QelTest
