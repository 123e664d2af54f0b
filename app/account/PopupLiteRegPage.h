#pragma once
// What the five pages of the lite registration popup share: their fields by code (registered
// when the popup opens), the submit control and Enter in a field both running the page's own
// checks before InfoSubmitted, the service's failure details put on the fields, and tapped
// suggestions handed to the page.
#include <functional>
#include <string>
#include <vector>

#include "app/account/QelFieldSet.h"
#include "app/account/QelInputField.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiEvent.h"

namespace Engine {
class Button;
}

namespace Obrin::QELWorld {

class LiteRegPage : public Engine::Component {
public:
    // The page's checks passed: the popup sends what the page holds.
    Engine::UiEvent<>& InfoSubmitted() { return _infoSubmitted; }

    // The popup hooks each page when it opens and unhooks it when it closes.
    virtual void Hook();
    virtual void Unhook();

    // The page's checks on submit; raises InfoSubmitted when they pass.
    void Submit();
    // Puts the service's messages on the page's fields (all of them by default).
    virtual void SubmitFailed(const FailureDetails& pDetails);
    void ClearErrors();

    QelFieldSet& Fields() { return _fields; }
    // The text of a field of the page ("" when the page has none).
    static std::string TextOf(const Engine::Weak<QelInputField>& pField);

protected:
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // True when the page's fields pass the checks of its current state.
    virtual bool ChecksPass() = 0;
    virtual void OnSuggestion(FieldCodes::FieldCode pCode, const SuggestionData& pData);
    // The first field of pOrder in error (later ones unchecked); true when there is none.
    bool NoneInError(const std::vector<Engine::Weak<QelInputField>*>& pOrder);
    // Applies looks now and once more after the next frame's start: a field shown for the first
    // time clears its look when it starts, which would drop an error or a check just put on it.
    void Settle(std::function<void()> pLooks);
    // E-mail suggestions replace the text of pEmail.
    void TakeEmailSuggestion(const Engine::Weak<QelInputField>& pEmail, const SuggestionData& pData);

    Engine::Weak<Engine::Button> _submitButton;

private:
    QelFieldSet _fields;
    Engine::UiEvent<> _infoSubmitted;
    int _submitListener = 0;
    int _enterListener = 0;
    int _suggestionListener = 0;
    std::function<void()> _replay;
    int64_t _replayAfterFrame = 0;
};

}  // namespace Obrin::QELWorld
