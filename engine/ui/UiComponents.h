#pragma once
// Registers every UI component type under its template name.
namespace Engine {

class ComponentRegistry;

// Canvas, CanvasGroup, Image, Text, Button, Toggle, ToggleGroup, Slider, InputField, Dropdown,
// ScrollRect, RectMask (also as Mask), InvertMask, VerticalLayoutGroup, HorizontalLayoutGroup,
// LayoutElement, ContentSizeFitter, ParticleSystem.
void RegisterUiComponents(ComponentRegistry& pRegistry);

}  // namespace Engine
