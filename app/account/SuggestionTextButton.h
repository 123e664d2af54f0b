#pragma once
// One suggestion of the service under a field: a button that shows the suggestion's text and,
// when tapped, hands back its data (an e-mail text or an address correction).
#include <string>

#include "app/account/IQelField.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

class SuggestionTextButton : public Engine::Component {
public:
    Engine::UiEvent<const SuggestionData&>& SuggestionSelected() { return _suggestionSelected; }
    // Stores the data and shows the text; the button grows to the text's lines.
    void SetData(const SuggestionData& pData, const std::string& pText);
    const SuggestionData& data() const { return _data; }
    Engine::Text* text() const { return _text.Get(); }
    Engine::Button* button() const { return _button.Get(); }

    // "lineHeight" (canvas units a line of text adds beyond the first; 46).
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    // "_button" (Button), "_text" (Text).
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Weak<Engine::Button> _button;
    Engine::Weak<Engine::Text> _text;
    SuggestionData _data;
    float _lineHeight = 46;
    float _baseHeight = -1;
    int _clickListener = 0;
    Engine::UiEvent<const SuggestionData&> _suggestionSelected;
};

}  // namespace Obrin::QELWorld
