#pragma once
// The app composed from its libraries, from the bottom up: each one's settings, component types
// and commands, and the scene builder.
#include <string>
#include <vector>

#include "app/frame/AppLibrary.h"

namespace Obrin::QELWorld {

// Every library of the app, lowest first.
const std::vector<AppLibrary>& AppLibraries();

// Declares every library's settings.
void DeclareAppSettings();
// Makes every component type of the engine (UI, animators) and of the app known to templates by
// class name.
void RegisterAppComponents();
// Registers every library's commands on the facade.
void RegisterAppCommands();
// Every library forgets what it kept for the run, the highest first.
void EndAppRun();

// Builds a scene from its template "Scenes/<name>": {"roots": [node, …]}.
bool BuildScene(const std::string& pName, std::string* pError);

}  // namespace Obrin::QELWorld
