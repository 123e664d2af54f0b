/*
 * Stateless helpers that write straight into the fields of the rectangle passed by reference. The
 * local, world and anchored position setters of both structs share one field, so a later call
 * under any of these names replaces an earlier one for the same axis. They only assign; marking
 * the object as changed is not part of them.
 */
#pragma once
// Setters that replace one coordinate of a rectangle and keep the others.
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"

namespace Obrin::QELWorld {

// UI objects have no transform apart from their rectangle: local and world positions both
// address the anchored position.
struct RectTransformExtensionMethods {
    static void SetLocalPosX(Engine::RectTransform& r, float v) { r.anchoredPosition.x = v; }
    static void SetLocalPosY(Engine::RectTransform& r, float v) { r.anchoredPosition.y = v; }
    static void SetLocalPosZ(Engine::RectTransform& r, float v) { r.anchoredPosition.z = v; }
    static void SetAnchoredPosX(Engine::RectTransform& r, float v) { r.anchoredPosition.x = v; }
    static void SetAnchoredPosY(Engine::RectTransform& r, float v) { r.anchoredPosition.y = v; }
    static void SetAnchoredPosZ(Engine::RectTransform& r, float v) { r.anchoredPosition.z = v; }
    // The relative versions add to the current value, so repeated calls accumulate: from 10, two
    // calls with 5 give 20.
    static void AddRelativeAnchoredPosX(Engine::RectTransform& r, float v) { r.anchoredPosition.x += v; }
    static void AddRelativeAnchoredPosY(Engine::RectTransform& r, float v) { r.anchoredPosition.y += v; }
    static void AddRelativeAnchoredPosZ(Engine::RectTransform& r, float v) { r.anchoredPosition.z += v; }
    static void SetSizeDeltaX(Engine::RectTransform& r, float v) { r.sizeDelta.x = v; }
    static void SetSizeDeltaY(Engine::RectTransform& r, float v) { r.sizeDelta.y = v; }
};

struct TransformExtensions {
    static void SetLocalScaleX(Engine::RectTransform& r, float v) { r.localScale.x = v; }
    static void SetLocalScaleY(Engine::RectTransform& r, float v) { r.localScale.y = v; }
    // Leaves z alone, unlike SetLocalScale: from (1, 1, 1), a value of 2 gives (2, 2, 1) here and
    // (2, 2, 2) there.
    static void SetLocalScaleXY(Engine::RectTransform& r, float v) { r.localScale.x = r.localScale.y = v; }
    static void SetLocalScale(Engine::RectTransform& r, float v) { r.localScale = {v, v, v}; }
    static void SetLocalPosX(Engine::RectTransform& r, float v) { r.anchoredPosition.x = v; }
    static void SetLocalPosY(Engine::RectTransform& r, float v) { r.anchoredPosition.y = v; }
    static void SetLocalPosZ(Engine::RectTransform& r, float v) { r.anchoredPosition.z = v; }
    // No parent offset is converted here, so the value must already be in anchored coordinates.
    static void SetPosX(Engine::RectTransform& r, float v) { r.anchoredPosition.x = v; }
    static void SetPosY(Engine::RectTransform& r, float v) { r.anchoredPosition.y = v; }
    static void SetPosZ(Engine::RectTransform& r, float v) { r.anchoredPosition.z = v; }
};

}  // namespace Obrin::QELWorld
