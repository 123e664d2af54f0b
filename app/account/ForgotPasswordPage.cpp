/*
 * Connects the forgotten-password page to its e-mail field and button, and shows a failed submit's
 * message on that field through the helper shared with EmailExistsPage.
 */
#include "app/account/ForgotPasswordPage.h"

#include "app/account/EmailExistsPage.h"
#include "engine/layout/FieldBinder.h"

namespace Obrin::QELWorld {

void ForgotPasswordPage::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_emailField", _emailField);
    pBinder.Bind("_continueButton", _submitButton);
}

void ForgotPasswordPage::SubmitFailed(const FailureDetails& pDetails) {
    Settle([this, pDetails] { ShowOwnFieldFailure(_emailField.Get(), pDetails); });
}

}  // namespace Obrin::QELWorld
