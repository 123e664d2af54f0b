#pragma once
// Templates: JSON object trees loaded by resource path and built into objects.
// Format: docs/templates.md.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Props.h"

namespace Engine {

class Template {
public:
    // Builds the template at pPath ("UI/Views/ViewSplash") under pParent (nullptr: a scene root).
    // Components wake once the whole tree is built and bound. Returns nullptr and fills pError
    // (naming the path) on a missing template, a malformed node, an unknown component type or a
    // field that cannot be bound.
    static GameObject* Instantiate(const std::string& pPath, GameObject* pParent, std::string* pError);
    // The same from an already parsed node (scenes, tests).
    static GameObject* InstantiateProps(const Props& pNode, GameObject* pParent, const std::string& pWhere,
                                        std::string* pError);
    static bool Exists(const std::string& pPath);
    static void ClearCache();
};

}  // namespace Engine
