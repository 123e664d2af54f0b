/*
 * Runs the registration form from filling in to refusal. Awake registers the fields and hooks the
 * buttons, Enter and suggestions; SetupPage then fills names, option lists and known details.
 * Submit checks the fields, stores the address in upper case and raises InfoSubmitted.
 * SubmitFailed compares the offered addresses with that stored one, so it relies on Submit having
 * run before it. A tapped suggestion refills the address fields but does not submit.
 */
#include "app/account/RegisterPage.h"

#include <algorithm>
#include <cctype>

#include "app/account/PopupDateSelection.h"
#include "app/account/PopupFullRegConstants.h"
#include "app/account/QelButton.h"
#include "app/account/QelDropDown.h"
#include "app/account/QelInputField.h"
#include "app/api/AuthDataManager.h"
#include "app/frame/RDebug.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Obrin::QELWorld {

namespace {

// Works byte by byte, for comparing addresses without regard to case. The unsigned char parameter
// matters: toupper is undefined for negative values, which a plain char can hold for bytes above
// 127.
std::string RegisterPageUpper(std::string pText) {
    std::transform(pText.begin(), pText.end(), pText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return pText;
}

// A widget that is absent or destroyed gives nullopt, which callers can tell from a field that is
// present but empty.
template <class T>
std::optional<std::string> RegisterPageInput(const Engine::Weak<T>& pField) {
    T* field = pField.Get();
    return field ? field->Input() : std::nullopt;
}

bool RegisterPageIsOn(const Engine::Weak<Engine::Toggle>& pToggle) {
    Engine::Toggle* toggle = pToggle.Get();
    return toggle && toggle->isOn();
}

void RegisterPageSetText(const Engine::Weak<Engine::Text>& pText, const std::string& pValue) {
    if (Engine::Text* text = pText.Get()) text->SetText(pValue);
}

std::string RegisterPageText(const Engine::Weak<Engine::Text>& pText) {
    Engine::Text* text = pText.Get();
    return text ? text->text() : std::string();
}

}  // namespace

// Only the codes listed here can hold back a submit; a field left out of the list is not checked
// by Submit. The list is built once, on first use, and shared by all pages.
const std::vector<FieldCodes::FieldCode>& RegisterPage::CheckOrder() {
    using Code = FieldCodes::FieldCode;
    static const std::vector<Code> ORDER = {Code::Title,   Code::AddressLine1, Code::AddressLine2, Code::City,
                                            Code::ZipCode, Code::State,        Code::DateOfBirth};
    return ORDER;
}

void RegisterPage::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_submitButton", _submitButton);
    pBinder.Bind("_titleDropdown", _titleDropdown);
    pBinder.Bind("_firstNameHeaderText", _firstNameHeaderText);
    pBinder.Bind("_firstNameText", _firstNameText);
    pBinder.Bind("_lastNameText", _lastNameText);
    pBinder.Bind("_address1Field", _address1Field);
    pBinder.Bind("_address2Field", _address2Field);
    pBinder.Bind("_cityField", _cityField);
    pBinder.Bind("_zipCodeField", _zipCodeField);
    pBinder.Bind("_stateDropdown", _stateDropdown);
    pBinder.Bind("_dobField", _dobField);
    pBinder.Bind("_dobSelector", _dobSelector);
    pBinder.Bind("_qelToggle", _qelToggle);
    pBinder.Bind("_twirloToggle", _twirloToggle);
    pBinder.Bind("_raffoToggle", _raffoToggle);
    pBinder.Bind("_genericAddressError", _genericAddressError);
}

// The hooks go on the set's own events, not on the single fields, so they would survive another
// Register of the same set.
void RegisterPage::Awake() {
    _qelFields.Register(gameObject());
    ShowGenericAddressError(false);
    Hook();
}

// Besides its own hooks, the page drops whatever others attached to its two events.
void RegisterPage::OnDestroy() {
    Unhook();
    _infoSubmitted.RemoveAllListeners();
    _dobSelected.RemoveAllListeners();
}

void RegisterPage::Hook() {
    // Drops earlier hooks first, so a repeated call cannot make one tap submit twice.
    Unhook();
    Engine::Weak<RegisterPage> self(this);
    if (Engine::Button* submit = _submitButton.Get())
        _submitListener = submit->onClick().AddListener([self] {
            if (RegisterPage* page = self.Get()) page->Submit();
        });
    // Shared by the selector button and the date field, so both raise the same event.
    auto raiseDob = [self] {
        if (RegisterPage* page = self.Get()) page->_dobSelected.Invoke();
    };
    if (Engine::Button* selector = _dobSelector.Get())
        _dobSelectorListener = selector->onClick().AddListener(raiseDob);
    // The date field itself opens the picker too (its own text is not typed into).
    if (QelButton* dob = _dobField.Get()) _dobTapListener = dob->Tapped().AddListener(raiseDob);
    _enterListener = _qelFields.Submitted().AddListener([self] {
        if (RegisterPage* page = self.Get()) page->Submit();
    });
    _suggestionListener = _qelFields.SuggestionSelected().AddListener(
        [self](FieldCodes::FieldCode, const SuggestionData& pData) {
            if (RegisterPage* page = self.Get()) page->OnSuggestionSelected(pData);
        });
}

// A listener number of 0 means not attached. The widgets are tested because they may be destroyed
// before the page, while the field set is a member and is still there.
void RegisterPage::Unhook() {
    if (Engine::Button* submit = _submitButton.Get(); submit && _submitListener)
        submit->onClick().RemoveListener(_submitListener);
    if (Engine::Button* selector = _dobSelector.Get(); selector && _dobSelectorListener)
        selector->onClick().RemoveListener(_dobSelectorListener);
    if (QelButton* dob = _dobField.Get(); dob && _dobTapListener)
        dob->Tapped().RemoveListener(_dobTapListener);
    if (_enterListener) _qelFields.Submitted().RemoveListener(_enterListener);
    if (_suggestionListener) _qelFields.SuggestionSelected().RemoveListener(_suggestionListener);
    // Zeroing the numbers makes a second Unhook harmless and keeps old numbers from being removed
    // from a later hook-up.
    _submitListener = _dobSelectorListener = _dobTapListener = _enterListener = _suggestionListener = 0;
}

// ---- getters ----

std::optional<std::string> RegisterPage::Title() const {
    return RegisterPageInput(_titleDropdown);
}
std::optional<std::string> RegisterPage::State() const {
    return RegisterPageInput(_stateDropdown);
}
std::optional<std::string> RegisterPage::DOB() const {
    return RegisterPageInput(_dobField);
}
std::optional<std::string> RegisterPage::Address1() const {
    return RegisterPageInput(_address1Field);
}
std::optional<std::string> RegisterPage::Address2() const {
    return RegisterPageInput(_address2Field);
}
std::optional<std::string> RegisterPage::City() const {
    return RegisterPageInput(_cityField);
}
std::optional<std::string> RegisterPage::ZipCode() const {
    return RegisterPageInput(_zipCodeField);
}
bool RegisterPage::QELToggled() const {
    return RegisterPageIsOn(_qelToggle);
}
bool RegisterPage::TwirloToggled() const {
    return RegisterPageIsOn(_twirloToggle);
}
bool RegisterPage::RaffoToggled() const {
    return RegisterPageIsOn(_raffoToggle);
}
std::string RegisterPage::FirstNameText() const {
    return RegisterPageText(_firstNameText);
}
std::string RegisterPage::LastNameText() const {
    return RegisterPageText(_lastNameText);
}
std::string RegisterPage::GreetingText() const {
    return RegisterPageText(_firstNameHeaderText);
}

// ---- setting up ----

void RegisterPage::SetupPage(const std::string& pFirstName, const std::string& pLastName) {
    // Without an existing data manager the details are null, and the call below fills only the
    // names and the option lists.
    AuthDataManager* api = AuthDataManager::Existing();
    SetupPage(pFirstName, pLastName, api ? api->GetMemberDetails() : nullptr);
}

void RegisterPage::SetupPage(const std::string& pFirstName, const std::string& pLastName,
                             const MemberDetailResponse* pDetails) {
    RegisterPageSetText(_firstNameText, pFirstName);
    RegisterPageSetText(_firstNameHeaderText, RDebug::Format(GREETING_FORMAT, {pFirstName}));
    RegisterPageSetText(_lastNameText, pLastName);
    // The option lists go in before the member's title and state are forced below, so those values
    // meet the lists they belong to.
    if (QelDropDown* title = _titleDropdown.Get())
        title->SetDropdownElements(FullRegConstants::TitleOptions());
    if (QelDropDown* state = _stateDropdown.Get())
        state->SetDropdownElements(FullRegConstants::StateOptions());
    ShowGenericAddressError(false);
    if (!pDetails) return;

    // Title and state are forced even when empty, unlike the text fields below.
    if (QelDropDown* title = _titleDropdown.Get()) title->ForceInput(pDetails->Title);
    if (QelDropDown* state = _stateDropdown.Get()) state->ForceInput(pDetails->State);
    // Only what the member has given is forced in (and so checked): a member without an address
    // yet opens on a clear form, not on one already red.
    auto force = [](const Engine::Weak<QelInputField>& pField, const std::string& pValue) {
        // An empty value leaves the field's present text alone; it does not blank it.
        if (QelInputField* field = pField.Get(); field && !pValue.empty()) field->ForceInput(pValue);
    };
    force(_address1Field, pDetails->AddressLine1);
    force(_address2Field, pDetails->AddressLine2);
    force(_cityField, pDetails->City);
    force(_zipCodeField, pDetails->ZipCode);
    // The date is stored year first and shown month first. An empty or unparsable one leaves the
    // date field untouched.
    if (!pDetails->DateOfBirth.empty())
        if (std::optional<CalendarDate> date = CalendarDate::ParseYearMonthDay(pDetails->DateOfBirth))
            if (QelButton* dob = _dobField.Get()) dob->ForceInput(date->MonthDayYear());
}

// Hands the text on unchanged, an empty one included, so what a cancel does is settled by the date
// field's ForceInput.
void RegisterPage::DobEntryReturned(const std::string& pEntry) {
    if (QelButton* dob = _dobField.Get()) dob->ForceInput(pEntry);
}

// ---- submitting ----

void RegisterPage::Submit() {
    if (_qelFields.FirstError(CheckOrder())) return;
    // The snapshot is taken before the event because a listener may read PreviousAddress, or
    // report a failure, while the event is still running. Upper case is applied here once, so
    // CompareAddress has to convert only the offered side: "12 Elm St" is kept as "12 ELM ST". An
    // absent field is stored as an empty string.
    _previousAddress = Address{};
    _previousAddress.AddressLine1 = RegisterPageUpper(Address1().value_or(""));
    _previousAddress.AddressLine2 = RegisterPageUpper(Address2().value_or(""));
    _previousAddress.City = RegisterPageUpper(City().value_or(""));
    _previousAddress.ZipCode = RegisterPageUpper(ZipCode().value_or(""));
    _previousAddress.State = RegisterPageUpper(State().value_or(""));
    _infoSubmitted.Invoke();
}

// All five parts must match exactly apart from case; spaces and punctuation count. With "12 ELM
// ST" and zip code "12345" stored, an offer of "12 Elm St" with "12345" is the same address if the
// rest agrees, but one with "12345-6789" is a real correction.
bool RegisterPage::CompareAddress(const AddressSuggestion& pAddressSuggestion) const {
    if (!pAddressSuggestion.Address) return true;
    const Address& offered = *pAddressSuggestion.Address;
    return RegisterPageUpper(offered.AddressLine1) == _previousAddress.AddressLine1 &&
           RegisterPageUpper(offered.AddressLine2) == _previousAddress.AddressLine2 &&
           RegisterPageUpper(offered.City) == _previousAddress.City &&
           RegisterPageUpper(offered.ZipCode) == _previousAddress.ZipCode &&
           RegisterPageUpper(offered.State) == _previousAddress.State;
}

// The generic line belongs to the page and not to the field set, so it has to be cleared
// separately.
void RegisterPage::ClearErrors() {
    _qelFields.ClearErrors();
    ShowGenericAddressError(false);
}

void RegisterPage::SubmitFailed(const FailureDetails& pDetails) {
    ClearErrors();
    // With no error tied to a field, the generic line is the message the member gets.
    ShowGenericAddressError(pDetails.Errors.empty());
    // What the member sent is no correction: such entries become absent, and absent entries are
    // not shown.
    std::vector<AddressSuggestion> remaining = pDetails.SuggestedAddresses;
    for (AddressSuggestion& suggestion : remaining)
        if (CompareAddress(suggestion)) suggestion.Address.reset();
    _qelFields.ShowFailures(pDetails, remaining);
    if (!pDetails.Errors.empty()) return;
    // With no errors listed, ShowFailures has only cleared the fields, so the address fields are
    // marked here with an empty message beside the generic line. This must follow ShowFailures,
    // whose clearing would wipe the marks.
    for (FieldCodes::FieldCode code : _qelFields.Codes())
        if (FieldCodes::IsAddressCode(code))
            if (QelField* field = _qelFields.Field(code)) field->SetError(true, "");
}

void RegisterPage::OnSuggestionSelected(const SuggestionData& pData) {
    // The data is a variant; a suggestion of another kind, such as an email, gives null here and
    // leaves the address alone.
    const AddressSuggestion* suggestion = std::get_if<AddressSuggestion>(&pData);
    if (!suggestion || !suggestion->Address) return;
    // A copy: filling the fields removes the suggestion buttons, the data's owners.
    Address address = *suggestion->Address;
    FillAddress(address);
}

// Every part is written, even an empty one, unlike in SetupPage: a suggestion without a second
// line removes an "Apt 4" typed earlier, so old and new addresses do not mix. Each text field is
// checked again as it is filled.
void RegisterPage::FillAddress(const Address& pAddress) {
    if (QelInputField* field = _address1Field.Get()) field->ForceInput(pAddress.AddressLine1);
    if (QelInputField* field = _address2Field.Get()) field->ForceInput(pAddress.AddressLine2);
    if (QelInputField* field = _cityField.Get()) field->ForceInput(pAddress.City);
    if (QelDropDown* state = _stateDropdown.Get()) state->ForceInput(pAddress.State);
    if (QelInputField* field = _zipCodeField.Get()) field->ForceInput(pAddress.ZipCode);
}

void RegisterPage::ShowGenericAddressError(bool pShow) {
    Engine::GameObject* line = _genericAddressError.Get();
    // Returning when nothing changes spares the layout rebuild below.
    if (!line || line->activeSelf() == pShow) return;
    line->SetActive(pShow);
    // Showing or hiding the line changes the room its siblings have, so the parent is laid out
    // again at once.
    if (Engine::GameObject* parent = line->parent())
        Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
}

bool RegisterPage::GenericAddressErrorShown() const {
    Engine::GameObject* line = _genericAddressError.Get();
    return line && line->activeSelf();
}

}  // namespace Obrin::QELWorld
