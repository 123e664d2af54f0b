#pragma once
// The request to open the lite registration popup on one of its pages.
#include "app/frame/PopupToken.h"

namespace Obrin::QELWorld {

enum class LiteRegState {
    None = 0,
    SignUp = 1,
    SignIn = 2,
    EmailExists = 3,
    ForgotPassword = 4,
    MiniRegPatch = 5
};

class PopupLiteRegToken : public PopupToken {
public:
    PopupLiteRegToken(PopupName pPopupName, OnResponse pCallback, LiteRegState pState)
        : PopupToken(pPopupName, std::move(pCallback)), state(pState) {}

    std::string TypeName() const override { return "PopupLiteRegToken"; }

    LiteRegState state;
};

}  // namespace Obrin::QELWorld
