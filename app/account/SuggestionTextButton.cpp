/*
 * Shows one suggestion and, on a tap, raises its stored data to subscribers. SetData replaces both
 * the data and the text and resizes the button, so one button can be reused for another
 * suggestion.
 */
#include "app/account/SuggestionTextButton.h"

#include <algorithm>

#include "engine/layout/FieldBinder.h"
#include "engine/ui/LayoutElement.h"

namespace Obrin::QELWorld {

bool SuggestionTextButton::Configure(const Engine::Props& pProps, std::string* pError) {
    (void)pError;
    // Without a "lineHeight" property the current value is passed as the default and so stays.
    _lineHeight = static_cast<float>(pProps.Number("lineHeight", _lineHeight));
    return true;
}

void SuggestionTextButton::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_button", _button);
    pBinder.Bind("_text", _text);
}

void SuggestionTextButton::Awake() {
    if (Engine::Button* button = _button.Get()) {
        // The listener holds a weak reference, so a click after this component has gone does
        // nothing.
        Engine::Weak<SuggestionTextButton> self(this);
        _clickListener = button->onClick().AddListener([self] {
            if (SuggestionTextButton* me = self.Get()) me->_suggestionSelected.Invoke(me->_data);
        });
    }
}

void SuggestionTextButton::OnDestroy() {
    if (Engine::Button* button = _button.Get()) button->onClick().RemoveListener(_clickListener);
    _suggestionSelected.RemoveAllListeners();
}

void SuggestionTextButton::SetData(const SuggestionData& pData, const std::string& pText) {
    _data = pData;
    if (Engine::Text* text = _text.Get()) text->SetText(pText);
    // An address runs over several lines: the button takes their height.
    Engine::RectTransform& rect = gameObject()->rect();
    // The layout's height is read once, while the field is still negative; later calls start from
    // it and not from an already grown height. With a base of 80 and two line breaks the height is
    // 80 + 2 * 46 = 172, and a following one-line text brings it back to 80.
    if (_baseHeight < 0) _baseHeight = rect.sizeDelta.y;
    float extraLines = static_cast<float>(std::count(pText.begin(), pText.end(), '\n'));
    float height = _baseHeight + extraLines * _lineHeight;
    rect.sizeDelta.y = height;
    if (auto* element = gameObject()->GetComponent<Engine::LayoutElement>()) {
        element->minHeight = height;
        element->preferredHeight = height;
    }
    Engine::GameObject::MarkChanged();
}

}  // namespace Obrin::QELWorld
