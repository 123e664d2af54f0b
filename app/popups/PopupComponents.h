#pragma once

namespace Obrin::QELWorld {

// Makes the popup manager, the blackout and the standard popups known to templates by their
// class names: PopupManager, PopupBlackout, Popup, PopupModal, PopupLoading, PopupForcedUpdate.
void RegisterPopupComponents();

}  // namespace Obrin::QELWorld
