/*
 * Carries a page's submits, from its button or from Enter in a field, through the derived page's
 * checks to one event, and puts failures back on the fields. Hook registers the fields under the
 * page's object and adds the listeners; Unhook takes them off again and zeroes their ids, so a
 * repeated call does nothing. Looks that must survive a field's Start go through Settle, which
 * applies them at once and leaves them for LateUpdate to apply a second time.
 */
#include "app/account/PopupLiteRegPage.h"

#include "engine/core/Time.h"
#include "engine/ui/Button.h"

namespace Obrin::QELWorld {

void LiteRegPage::Hook() {
    // Drops the listeners of an earlier Hook, so hooking twice doesn't submit twice.
    Unhook();
    _fields.Register(gameObject());
    _enterListener = _fields.Submitted().AddListener([this] { Submit(); });
    _suggestionListener = _fields.SuggestionSelected().AddListener(
        [this](FieldCodes::FieldCode pCode, const SuggestionData& pData) { OnSuggestion(pCode, pData); });
    if (Engine::Button* button = _submitButton.Get())
        _submitListener = button->onClick().AddListener([this] { Submit(); });
}

void LiteRegPage::Unhook() {
    if (_enterListener) _fields.Submitted().RemoveListener(_enterListener);
    if (_suggestionListener) _fields.SuggestionSelected().RemoveListener(_suggestionListener);
    if (Engine::Button* button = _submitButton.Get(); button && _submitListener)
        button->onClick().RemoveListener(_submitListener);
    _enterListener = _suggestionListener = _submitListener = 0;
}

void LiteRegPage::OnDestroy() {
    Unhook();
    _infoSubmitted.RemoveAllListeners();
}

void LiteRegPage::Submit() {
    // Enter in a field of a page on its way out, or of a hidden page, submits nothing.
    if (!gameObject()->activeInHierarchy()) return;
    if (ChecksPass()) _infoSubmitted.Invoke();
}

void LiteRegPage::SubmitFailed(const FailureDetails& pDetails) {
    Settle([this, pDetails] { _fields.ShowFailures(pDetails); });
}

void LiteRegPage::ClearErrors() { _fields.ClearErrors(); }

std::string LiteRegPage::TextOf(const Engine::Weak<QelInputField>& pField) {
    QelInputField* field = pField.Get();
    return field ? field->Input().value_or("") : std::string();
}

bool LiteRegPage::NoneInError(const std::vector<Engine::Weak<QelInputField>*>& pOrder) {
    // IsError re-runs the field's check and repaints it, so fields after the first failing one
    // keep their old look. A missing field counts as passing.
    for (Engine::Weak<QelInputField>* handle : pOrder)
        if (QelInputField* field = handle->Get(); field && field->IsError()) return false;
    return true;
}

void LiteRegPage::OnSuggestion(FieldCodes::FieldCode, const SuggestionData&) {}

void LiteRegPage::TakeEmailSuggestion(const Engine::Weak<QelInputField>& pEmail, const SuggestionData& pData) {
    const std::string* email = std::get_if<std::string>(&pData);
    if (QelInputField* field = pEmail.Get(); field && email) field->ForceInput(*email);
}

void LiteRegPage::Settle(std::function<void()> pLooks) {
    pLooks();
    _replay = std::move(pLooks);
    // Settled in frame 10, the looks are skipped by that frame's LateUpdate and replayed in frame
    // 11.
    _replayAfterFrame = Engine::Time::frameCount();
}

// A page put away keeps the looks it has; a replay when it comes back would be stale.
void LiteRegPage::OnDisable() { _replay = nullptr; }

void LiteRegPage::LateUpdate() {
    if (!_replay || Engine::Time::frameCount() <= _replayAfterFrame) return;
    auto replay = std::move(_replay);
    _replay = nullptr;
    replay();
}

}  // namespace Obrin::QELWorld
