#pragma once
// What the account forms' field widgets share (the text field, the date field and the option
// list): a field code, a check of the content against that code's rule, the clear and error
// looks with an error line, and the service's suggestions under the field.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/account/FieldCodes.h"
#include "app/messages/AccountMessages.h"
#include "engine/ui/UiEvent.h"

namespace Obrin::QELWorld {

// What a tapped suggestion carries: an e-mail address or an address correction.
using SuggestionData = std::variant<std::string, AddressSuggestion>;

class IQelField {
public:
    virtual ~IQelField() = default;

    // Raised with the data of the suggestion the member tapped.
    virtual Engine::UiEvent<const SuggestionData&>& SuggestionSelected() = 0;
    // Checks the content now (repainting the field) and tells whether it is in error.
    virtual bool IsError() = 0;
    virtual FieldCodes::FieldCode FieldCode() const = 0;
    // The field's text; nullopt when the widget has nothing to hold one.
    virtual std::optional<std::string> Input() const = 0;
    // pMessage nullopt: the field's own error text. Suggestions replace those on show.
    virtual void SetError(bool pError, const std::optional<std::string>& pMessage,
                          const std::vector<std::string>& pEmailSuggestions = {},
                          const std::vector<AddressSuggestion>& pAddressSuggestions = {}) = 0;
    // Sets the content as if the member had entered it, and checks it.
    virtual void ForceInput(const std::optional<std::string>& pInput) = 0;
    // Raised when the member presses Enter in the field: the page's submit.
    virtual Engine::UiEvent<>& SubmitRequested() = 0;
};

}  // namespace Obrin::QELWorld
