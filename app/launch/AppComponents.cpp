/*
 * Fills the component registry with the names that templates may use, and turns a scene template
 * into live objects. Registration has to come before a scene is built, because the nodes of a
 * template refer to component types by these names.
 */
#include "app/launch/AppComponents.h"

#include "app/api/ApiComponents.h"
#include "app/audio/AudioRuntime.h"
#include "app/frame/AppScaffold.h"
#include "app/popups/PopupComponents.h"
#include "app/ui/LoadingSpinner.h"
#include "app/ui/RectSafeAreaClamp.h"
#include "app/ui/VerticalSortControl.h"
#include "app/launch/LaunchError.h"
#include "app/launch/LaunchValidator.h"
#include "app/launch/ViewHome.h"
#include "app/launch/ViewSplash.h"
#include "app/views/InterstitialOverlay.h"
#include "app/views/View.h"
#include "app/views/ViewManager.h"
#include "engine/core/Resources.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/ui/UiComponents.h"

namespace Obrin::QELWorld {

void RegisterAppComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    Engine::RegisterUiComponents(registry);
    RegisterAudioComponents();
    RegisterPopupComponents();
    RegisterApiComponents();
    registry.Register<RectSafeAreaClamp>("RectSafeAreaClamp");
    registry.Register<LoadingSpinner>("LoadingSpinner");
    registry.Register<VerticalSortControl>("VerticalSortControl");
    registry.Register<AppScaffold>("AppScaffold");
    registry.Register<ViewManager>("ViewManager");
    registry.Register<View>("View");
    registry.Register<InterstitialOverlay>("InterstitialOverlay");
    registry.Register<LaunchValidator>("LaunchValidator");
    registry.Register<LaunchError>("LaunchError");
    registry.Register<ViewSplash>("ViewSplash");
    registry.Register<ViewHome>("ViewHome");
}

// The name "Launch" loads the template "Scenes/Launch", and that path also goes into the error
// text. Roots are instantiated in list order without a parent; the first one that fails ends the
// build, and the roots after it are not made.
bool BuildScene(const std::string& pName, std::string* pError) {
    std::string path = "Scenes/" + pName;
    auto scene = Engine::Resources::LoadProps(path, pError);
    if (!scene) return false;
    // A missing list is an error, while an empty one is a valid scene that builds nothing.
    if (!scene->Has("roots")) {
        if (pError) *pError = "scene '" + path + "' has no 'roots' list";
        return false;
    }
    for (const Engine::Props& root : scene->Array("roots"))
        if (!Engine::Template::InstantiateProps(root, nullptr, path, pError)) return false;
    return true;
}

}  // namespace Obrin::QELWorld
