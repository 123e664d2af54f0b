#pragma once
// The opacity of one UI object: its canvas group when it has one, else its graphic's colour.
#include "engine/core/GameObject.h"

namespace Engine {

float GetOpacity(const GameObject* pObject);
void SetOpacity(GameObject* pObject, float pOpacity);

}  // namespace Engine
