#pragma once

namespace Obrin::QELWorld {

// Writes notifications, platform log lines and view changes to the run's trace.
void InstallRuntimeTrace();
void UninstallRuntimeTrace();

}  // namespace Obrin::QELWorld
