#pragma once
// The name page for a member signed in without a first and last name: the e-mail as a label and
// the two names, filled from the member's details and checked at once.
#include "app/account/PopupLiteRegPage.h"

namespace Engine {
class Text;
}

namespace Obrin::QELWorld {

class MiniRegUserPage : public LiteRegPage {
public:
    std::string FirstName() const { return TextOf(_firstNameField); }
    std::string LastName() const { return TextOf(_lastNameField); }
    // From the signed-in member's details; without them the page stays as it is.
    void LoadDefaultValues();

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    bool ChecksPass() override { return NoneInError({&_firstNameField, &_lastNameField}); }

private:
    Engine::Weak<Engine::Text> _email;
    Engine::Weak<QelInputField> _firstNameField, _lastNameField;
};

}  // namespace Obrin::QELWorld
