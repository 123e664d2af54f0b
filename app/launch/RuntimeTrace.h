#pragma once
#include <cstdint>
#include <string>

#include "engine/app/Trace.h"

namespace Obrin::QELWorld {

class PopupToken;

// Writes notifications, popups opening and closing (with a dialog's title and text, and the
// answer it was given), platform log lines and view changes to the run's trace.
void InstallRuntimeTrace();
void UninstallRuntimeTrace();

// How many notifications of that name have been sent since the trace was installed, whether or
// not a trace file is open (scripts wait on it).
uint64_t NotificationsSent(const std::string& pName);

// A popup's answer as the trace shows it: a dialog's by name (Positive, Negative, Close), any
// other as the plain value its popup gave; nothing before it is answered.
Engine::Trace::Value PopupAnswer(const PopupToken& pToken);

}  // namespace Obrin::QELWorld
