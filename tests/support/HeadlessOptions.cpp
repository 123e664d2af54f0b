/*
 * Fills the launch options for an app booted inside the test process; the caller chooses just the
 * state folder, so separate folders keep runs apart.
 */
#include "tests/support/HeadlessOptions.h"

namespace QelTest {

Obrin::QELWorld::AppOptions HeadlessOptions(const std::string& pStateDir) {
    Obrin::QELWorld::AppOptions options;
    options.headless = true;
    options.quietConsole = true;
    options.dataDir = std::string(QEL_SOURCE_DIR) + "/data";
    options.stateDir = pStateDir;
    options.streamingAssets = std::string(QEL_BINARY_DIR) + "/StreamingAssets";
    return options;
}

}  // namespace QelTest
