#pragma once
// The promotion popup as the app knows it: the component type, and the promotions manager's host
// over the view and popup managers, the session and the service client (the promotions library
// stands below all of them; this library stands on them and presents its items).
namespace Engine {
class ComponentRegistry;
}

namespace Obrin::QELWorld {

// Registers PopupPromo and installs the promotions manager's host; once per process.
void RegisterPopupPromo(Engine::ComponentRegistry& pRegistry);

}  // namespace Obrin::QELWorld
