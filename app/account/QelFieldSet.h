#pragma once
// The fields of one form page, by field code: the page registers them once (every field widget
// under the page, hidden ones too, in drawing order), then clears their errors, puts the
// service's failure details on them, and hears their submit (Enter in a field) and their
// tapped suggestions. Tab moves among the page's text fields in the same order.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/account/QelField.h"
#include "app/api/FailureDetails.h"

namespace Obrin::QELWorld {

class QelFieldSet {
public:
    QelFieldSet() = default;
    QelFieldSet(const QelFieldSet&) = delete;
    QelFieldSet& operator=(const QelFieldSet&) = delete;
    ~QelFieldSet();

    // Forgets any earlier registration. A second field with a code already taken is logged and
    // left out.
    void Register(Engine::GameObject* pPage);
    // The field with this code; nullptr when the page has none.
    QelField* Field(FieldCodes::FieldCode pCode) const;
    // The codes in drawing order.
    const std::vector<FieldCodes::FieldCode>& Codes() const { return _order; }

    // SetError(false) on every field.
    void ClearErrors();
    // Clears every field, then puts each message of pDetails.Errors on the field of its code
    // (codes the page has no field for are skipped), each with all the suggestions.
    void ShowFailures(const FailureDetails& pDetails);
    // The same with the address suggestions the page still offers (those equal to what the
    // member sent left out).
    void ShowFailures(const FailureDetails& pDetails, const std::vector<AddressSuggestion>& pAddresses);
    // Checks the fields in the given order and returns the first in error (later ones are not
    // checked); nullptr when all pass. Codes without a field are skipped.
    QelField* FirstError(const std::vector<FieldCodes::FieldCode>& pOrder) const;

    // Enter in any of the page's fields.
    Engine::UiEvent<>& Submitted() { return _submitted; }
    // A suggestion tapped under a field: the field's code and the suggestion's data.
    Engine::UiEvent<FieldCodes::FieldCode, const SuggestionData&>& SuggestionSelected() {
        return _suggestionSelected;
    }

private:
    struct Entry {
        Engine::Weak<QelField> field;
        int submitListener = 0;
        int suggestionListener = 0;
    };
    void Unhook();

    std::map<FieldCodes::FieldCode, Entry> _fields;
    std::vector<FieldCodes::FieldCode> _order;
    Engine::UiEvent<> _submitted;
    Engine::UiEvent<FieldCodes::FieldCode, const SuggestionData&> _suggestionSelected;
    // Listeners check it, so a field that outlives the set calls nothing.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Obrin::QELWorld
