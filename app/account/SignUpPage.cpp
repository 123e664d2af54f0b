/*
 * Drives the sign-up form through its confirmation states by hiding, locking and relabelling
 * fields. PSTSUPFailure moves the page to CONFIRM_EMAIL and ReEnterPassword to CONFIRM_PASS;
 * ForceEmailErrors marks both addresses and leaves the state alone. ChecksPass reads that state to
 * decide which last field counts, so state and visible fields have to change together.
 */
#include "app/account/SignUpPage.h"

#include "app/api/StoredCredentials.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

void SignUpPage::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_firstNameField", _firstNameField);
    pBinder.Bind("_lastNameField", _lastNameField);
    pBinder.Bind("_emailField", _emailField);
    pBinder.Bind("_confirmEmailField", _confirmEmailField);
    pBinder.Bind("_passwordField", _passwordField);
    pBinder.Bind("_title", _title);
    pBinder.Bind("_description", _description);
    pBinder.Bind("_submitButton", _submitButton);
}

// The confirmation field stays hidden until PSTSUPFailure shows it.
void SignUpPage::Awake() { SetShown(_confirmEmailField, false); }

void SignUpPage::SetShown(const Engine::Weak<QelInputField>& pField, bool pShown) {
    if (QelInputField* field = pField.Get()) field->gameObject()->SetActive(pShown);
}

void SignUpPage::SetEditable(const Engine::Weak<QelInputField>& pField, bool pEditable) {
    if (QelInputField* field = pField.Get()) field->SetInteractable(pEditable);
}

void SignUpPage::SetTexts(const char* pTitle, const char* pDescription) {
    if (Engine::Text* title = _title.Get()) title->SetText(pTitle);
    if (Engine::Text* description = _description.Get()) description->SetText(pDescription);
}

// The names and e-mail count in each state. The last check follows the visible field: in
// CONFIRM_EMAIL the password is hidden, so the confirmation address is tested instead; in NONE and
// CONFIRM_PASS it is the password.
bool SignUpPage::ChecksPass() {
    if (!NoneInError({&_firstNameField, &_lastNameField, &_emailField})) return false;
    return NoneInError({_state == ConfirmationState::CONFIRM_EMAIL ? &_confirmEmailField : &_passwordField});
}

void SignUpPage::OnSuggestion(FieldCodes::FieldCode, const SuggestionData& pData) {
    TakeEmailSuggestion(_emailField, pData);
}

void SignUpPage::PSTSUPFailure() {
    _state = ConfirmationState::CONFIRM_EMAIL;
    // The e-mail field stays editable here; ReEnterPassword locks it later.
    SetEditable(_firstNameField, false);
    SetEditable(_lastNameField, false);
    SetTexts(CONFIRM_EMAIL_TITLE, CONFIRM_EMAIL_DESCRIPTION);
    SetShown(_passwordField, false);
    SetShown(_confirmEmailField, true);
    Settle([this] {
        if (QelInputField* confirm = _confirmEmailField.Get()) confirm->SetError(true, " ");
    });
}

void SignUpPage::ReEnterPassword() {
    _state = ConfirmationState::CONFIRM_PASS;
    SetEditable(_emailField, false);
    SetEditable(_confirmEmailField, false);
    SetTexts(RE_ENTER_TITLE, RE_ENTER_DESCRIPTION);
    // PSTSUPFailure hid this field, so it has to come back before the member can type. The
    // confirmation address remains visible but locked.
    SetShown(_passwordField, true);
    if (QelInputField* password = _passwordField.Get()) password->ForceInput("");
    Settle([this] {
        if (QelInputField* password = _passwordField.Get()) password->SetError(true, " ");
    });
}

void SignUpPage::ForceEmailErrors() {
    Settle([this] {
        if (QelInputField* email = _emailField.Get()) email->SetError(true, "");
        if (QelInputField* confirm = _confirmEmailField.Get()) confirm->SetError(true, EMAILS_DIFFER);
    });
}

void SignUpPage::SaveInput() { StoredCredentials::Save(Email(), Password()); }

}  // namespace Obrin::QELWorld
