#pragma once
// The waiting overlay the server client shows while a request runs. Its waiting animation is
// part of its template.
#include "app/popups/Popup.h"

namespace Obrin::QELWorld {

class PopupLoading : public Popup {
public:
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupLoading"; }

protected:
    void Update() override {}
};

}  // namespace Obrin::QELWorld
