/*
 * Fills a component registry handed in by the caller, tying each component's C++ type to the
 * string that templates use for it. The function keeps no state of its own; everything it sets up
 * lives in the registry. A component type added to the UI needs both its header included here and
 * a line in the function, since nothing else in this code adds one.
 */
#include "engine/ui/UiComponents.h"

#include "engine/layout/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InvertMask.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace Engine {

void RegisterUiComponents(ComponentRegistry& pRegistry) {
    pRegistry.Register<Canvas>("Canvas");
    pRegistry.Register<CanvasGroup>("CanvasGroup");
    pRegistry.Register<Image>("Image");
    pRegistry.Register<Text>("Text");
    pRegistry.Register<Button>("Button");
    pRegistry.Register<Toggle>("Toggle");
    pRegistry.Register<ToggleGroup>("ToggleGroup");
    pRegistry.Register<Slider>("Slider");
    pRegistry.Register<InputField>("InputField");
    pRegistry.Register<Dropdown>("Dropdown");
    pRegistry.Register<ScrollRect>("ScrollRect");
    pRegistry.Register<RectMask>("RectMask");
    // A second name for the same type: a template that says Mask gets a RectMask, which UiTree
    // clips by rectangular bounds.
    pRegistry.Register<RectMask>("Mask");
    pRegistry.Register<InvertMask>("InvertMask");
    pRegistry.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    pRegistry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    pRegistry.Register<LayoutElement>("LayoutElement");
    pRegistry.Register<ContentSizeFitter>("ContentSizeFitter");
    pRegistry.Register<ParticleSystem>("ParticleSystem");
    pRegistry.Register<LineRenderer>("LineRenderer");
}

}  // namespace Engine
