/*
 * Fills the page from the member details that AuthDataManager already holds. DeclareFields has to
 * bind the widgets first, because LoadDefaultValues skips each widget it cannot reach.
 */
#include "app/account/MiniRegUserPage.h"

#include "app/api/AuthDataManager.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

void MiniRegUserPage::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_email", _email);
    pBinder.Bind("_firstNameField", _firstNameField);
    pBinder.Bind("_lastNameField", _lastNameField);
    pBinder.Bind("_submitButton", _submitButton);
}

void MiniRegUserPage::LoadDefaultValues() {
    AuthDataManager* api = AuthDataManager::Existing();
    const MemberDetailResponse* member = api ? api->GetMemberDetails() : nullptr;
    if (!member) return;
    if (Engine::Text* label = _email.Get()) label->SetText(member->Email);
    // The names are captured by value, so the closure does not read the member record again when
    // Settle runs it.
    Settle([this, first = member->FirstName, last = member->LastName] {
        if (QelInputField* field = _firstNameField.Get()) field->ForceInput(first);
        if (QelInputField* field = _lastNameField.Get()) field->ForceInput(last);
    });
}

}  // namespace Obrin::QELWorld
