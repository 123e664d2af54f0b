/*
 * Ties seven component types to text keys in the shared ComponentRegistry, so that layout code can
 * refer to them by name. Nothing registers itself here: the entries exist only after
 * RegisterLiteRegComponents has been called, and each key is the bare class name without its
 * namespace.
 */
#include "app/account/LiteRegRegistration.h"

#include "app/account/EmailExistsPage.h"
#include "app/account/ForgotPasswordPage.h"
#include "app/account/MiniRegUserPage.h"
#include "app/account/PopupEmailResetConfirm.h"
#include "app/account/PopupLiteReg.h"
#include "app/account/SignInPage.h"
#include "app/account/SignUpPage.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

void RegisterLiteRegComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<PopupLiteReg>("PopupLiteReg");
    registry.Register<SignInPage>("SignInPage");
    registry.Register<SignUpPage>("SignUpPage");
    registry.Register<EmailExistsPage>("EmailExistsPage");
    registry.Register<ForgotPasswordPage>("ForgotPasswordPage");
    registry.Register<MiniRegUserPage>("MiniRegUserPage");
    registry.Register<PopupEmailResetConfirm>("PopupEmailResetConfirm");
}

}  // namespace Obrin::QELWorld
