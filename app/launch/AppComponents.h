#pragma once
#include <string>

namespace Obrin::QELWorld {

// Makes every component type of the app known to templates by its class name.
void RegisterAppComponents();

// Builds a scene from its template "Scenes/<name>": {"roots": [node, …]}.
bool BuildScene(const std::string& pName, std::string* pError);

}  // namespace Obrin::QELWorld
