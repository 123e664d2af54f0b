/*
 * Connects the page to its e-mail field and button, and changes the field through callbacks handed
 * to Settle. Those callbacks hold copies of their arguments and look the field up when they run,
 * so a field that is gone by then is skipped.
 */
#include "app/account/EmailExistsPage.h"

#include "engine/layout/FieldBinder.h"

namespace Obrin::QELWorld {

void ShowOwnFieldFailure(QelInputField* pField, const FailureDetails& pDetails) {
    if (!pField) return;
    // Cleared first, so that a reply with no message for this field leaves it unmarked instead of
    // keeping an earlier error.
    pField->SetError(false, std::nullopt);
    auto message = pDetails.Errors.find(static_cast<int>(pField->FieldCode()));
    if (message != pDetails.Errors.end()) pField->SetError(true, message->second);
}

void EmailExistsPage::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_emailField", _emailField);
    pBinder.Bind("_continueButton", _submitButton);
}

void EmailExistsPage::SetEmail(const std::string& pEmail) {
    if (pEmail.empty()) return;
    Settle([this, pEmail] {
        if (QelInputField* field = _emailField.Get()) field->ForceInput(pEmail);
    });
}

void EmailExistsPage::SubmitFailed(const FailureDetails& pDetails) {
    Settle([this, pDetails] { ShowOwnFieldFailure(_emailField.Get(), pDetails); });
}

}  // namespace Obrin::QELWorld
