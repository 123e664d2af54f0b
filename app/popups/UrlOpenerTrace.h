#pragma once
// Headless runs open no browser: every address the app opens is written to the trace instead,
// as {"kind":"open-url","url":…} without its query.

namespace Obrin::QELWorld {

// pHeadless false leaves the desktop behaviour (the system browser).
void InstallUrlOpenerTrace(bool pHeadless);
void UninstallUrlOpenerTrace();

}  // namespace Obrin::QELWorld
