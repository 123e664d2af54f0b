#pragma once
// The full registration's form: the member's names (shown, not editable), title, postal
// address, state, date of birth and the three mailing opt-ins. It checks its fields on submit
// (stopping at the first in error), remembers the address it sent, puts the service's refusals
// on the fields (an address the service would correct is offered under the failing fields, but
// never the very address that was sent) and fills the five address fields from a tapped
// suggestion.
#include <optional>
#include <string>
#include <vector>

#include "app/account/QelFieldSet.h"
#include "app/api/FailureDetails.h"
#include "app/messages/AccountMessages.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiEvent.h"

namespace Engine {
class Button;
class Text;
class Toggle;
}  // namespace Engine

namespace Obrin::QELWorld {

class QelButton;
class QelDropDown;
class QelInputField;

class RegisterPage : public Engine::Component {
public:
    static constexpr const char* GREETING_FORMAT = "Hello, {0}!";
    // The order in which submitting checks the fields.
    static const std::vector<FieldCodes::FieldCode>& CheckOrder();

    // The form passed its checks.
    Engine::UiEvent<>& InfoSubmitted() { return _infoSubmitted; }
    // The date button was tapped.
    Engine::UiEvent<>& DobSelected() { return _dobSelected; }

    // The fields' texts (nullopt where the page has no such field).
    std::optional<std::string> Title() const;
    std::optional<std::string> State() const;
    std::optional<std::string> DOB() const;
    std::optional<std::string> Address1() const;
    std::optional<std::string> Address2() const;
    std::optional<std::string> City() const;
    std::optional<std::string> ZipCode() const;
    bool QELToggled() const;
    bool TwirloToggled() const;
    bool RaffoToggled() const;

    // Names, greeting and option lists, then the form from the signed-in member's details.
    void SetupPage(const std::string& pFirstName, const std::string& pLastName);
    // The same with the given details (none: the form stays as it is).
    void SetupPage(const std::string& pFirstName, const std::string& pLastName,
                   const MemberDetailResponse* pDetails);
    // The picker's answer; "" (a cancel) keeps the date as it was.
    void DobEntryReturned(const std::string& pEntry);
    void SubmitFailed(const FailureDetails& pDetails);
    void ClearErrors();
    // True when the suggestion is the address that was sent (ignoring case), or is absent.
    bool CompareAddress(const AddressSuggestion& pAddressSuggestion) const;
    // Checks the form and raises InfoSubmitted when every field passes.
    void Submit();

    const Address& PreviousAddress() const { return _previousAddress; }
    const QelFieldSet& Fields() const { return _qelFields; }
    bool GenericAddressErrorShown() const;
    std::string FirstNameText() const;
    std::string LastNameText() const;
    std::string GreetingText() const;
    QelDropDown* TitleDropdown() const { return _titleDropdown.Get(); }
    QelDropDown* StateDropdown() const { return _stateDropdown.Get(); }
    QelButton* DobField() const { return _dobField.Get(); }
    Engine::Button* SubmitButton() const { return _submitButton.Get(); }
    Engine::Button* DobSelector() const { return _dobSelector.Get(); }

    // "_submitButton", "_titleDropdown", "_firstNameHeaderText", "_firstNameText", "_lastNameText",
    // "_address1Field", "_address2Field", "_cityField", "_zipCodeField", "_stateDropdown",
    // "_dobField", "_dobSelector", "_qelToggle", "_twirloToggle", "_raffoToggle",
    // "_genericAddressError".
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Hook();
    void Unhook();
    void OnSuggestionSelected(const SuggestionData& pData);
    void FillAddress(const Address& pAddress);
    void ShowGenericAddressError(bool pShow);

    Engine::Weak<Engine::Button> _submitButton;
    Engine::Weak<QelDropDown> _titleDropdown;
    Engine::Weak<Engine::Text> _firstNameHeaderText;
    Engine::Weak<Engine::Text> _firstNameText;
    Engine::Weak<Engine::Text> _lastNameText;
    Engine::Weak<QelInputField> _address1Field;
    Engine::Weak<QelInputField> _address2Field;
    Engine::Weak<QelInputField> _cityField;
    Engine::Weak<QelInputField> _zipCodeField;
    Engine::Weak<QelDropDown> _stateDropdown;
    Engine::Weak<QelButton> _dobField;
    Engine::Weak<Engine::Button> _dobSelector;
    Engine::Weak<Engine::Toggle> _qelToggle;
    Engine::Weak<Engine::Toggle> _twirloToggle;
    Engine::Weak<Engine::Toggle> _raffoToggle;
    Engine::Weak<Engine::GameObject> _genericAddressError;

    Address _previousAddress;
    QelFieldSet _qelFields;
    int _submitListener = 0;
    int _dobSelectorListener = 0;
    int _dobTapListener = 0;
    int _enterListener = 0;
    int _suggestionListener = 0;
    Engine::UiEvent<> _infoSubmitted;
    Engine::UiEvent<> _dobSelected;
};

}  // namespace Obrin::QELWorld
