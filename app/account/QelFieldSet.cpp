/*
 * Keeps a page's fields in a map for lookup by code and in a vector for their order, and relays
 * their submit and suggestion events through two events of its own. Register must run before the
 * other calls have anything to work on, and running it again drops the earlier fields. Fields are
 * held weakly, so one destroyed after registration reads as absent wherever the set is walked.
 */
#include "app/account/QelFieldSet.h"

#include "app/account/QelInputField.h"
#include "app/frame/RDebug.h"

namespace Obrin::QELWorld {

// The flag goes false before the unhooking, so a listener that fires during the teardown does
// nothing.
QelFieldSet::~QelFieldSet() {
    *_alive = false;
    Unhook();
}

void QelFieldSet::Unhook() {
    for (auto& [code, entry] : _fields)
        if (QelField* field = entry.field.Get()) {
            field->SubmitRequested().RemoveListener(entry.submitListener);
            field->SuggestionSelected().RemoveListener(entry.suggestionListener);
        }
    _fields.clear();
    _order.clear();
}

void QelFieldSet::Register(Engine::GameObject* pPage) {
    Unhook();
    if (!pPage) return;
    std::vector<QelField*> found;
    pPage->GetComponentsInChildren<QelField>(found, true);
    // The listeners also capture this, which must not be touched once the set is gone; the weak
    // pointer lets them find that out without keeping the flag alive.
    std::weak_ptr<bool> alive = _alive;
    for (QelField* field : found) {
        FieldCodes::FieldCode code = field->FieldCode();
        // The first field met keeps the code. The later one gets no listeners either, so its Enter
        // and its suggestions are not relayed by this set.
        if (_fields.count(code)) {
            RDebug::LogError(std::string("two fields with the code ") + FieldCodes::Name(code) + " on " +
                             pPage->name() + ": " + field->gameObject()->name() + " is left out");
            continue;
        }
        Entry entry;
        entry.field = Engine::Weak<QelField>(field);
        entry.submitListener = field->SubmitRequested().AddListener([this, alive] {
            if (auto live = alive.lock(); live && *live) _submitted.Invoke();
        });
        entry.suggestionListener =
            field->SuggestionSelected().AddListener([this, alive, code](const SuggestionData& pData) {
                if (auto live = alive.lock(); live && *live) _suggestionSelected.Invoke(code, pData);
            });
        _fields.emplace(code, entry);
        _order.push_back(code);
        if (auto* text = dynamic_cast<QelInputField*>(field))
            if (Engine::InputField* input = text->inputField()) input->SetTabScope(pPage);
    }
}

QelField* QelFieldSet::Field(FieldCodes::FieldCode pCode) const {
    auto it = _fields.find(pCode);
    return it == _fields.end() ? nullptr : it->second.field.Get();
}

void QelFieldSet::ClearErrors() {
    for (FieldCodes::FieldCode code : _order)
        if (QelField* field = Field(code)) field->SetError(false, std::nullopt);
}

void QelFieldSet::ShowFailures(const FailureDetails& pDetails) {
    ShowFailures(pDetails, pDetails.SuggestedAddresses);
}

void QelFieldSet::ShowFailures(const FailureDetails& pDetails,
                               const std::vector<AddressSuggestion>& pAddresses) {
    // Old errors go first, so a field that failed last time but is not named now loses its mark.
    ClearErrors();
    for (const auto& [code, message] : pDetails.Errors)
        if (QelField* field = Field(static_cast<FieldCodes::FieldCode>(code)))
            field->SetError(true, message, pDetails.SuggestedEmails, pAddresses);
}

QelField* QelFieldSet::FirstError(const std::vector<FieldCodes::FieldCode>& pOrder) const {
    for (FieldCodes::FieldCode code : pOrder)
        if (QelField* field = Field(code); field && field->IsError()) return field;
    return nullptr;
}

}  // namespace Obrin::QELWorld
