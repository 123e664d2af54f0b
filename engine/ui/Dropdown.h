#pragma once
// A choice of one option from a list. A click opens the list over the screen (under the
// nearest canvas group that no mask clips, else the root): one button per option, scrolled
// when there are more than fit, and a transparent blocker around it that closes the list.
// Picking an option sets the value, shows it in the caption and runs onValueChanged.
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct Option {
        std::string text;
        std::string sprite;
    };

    const std::vector<Option>& options() const { return _options; }
    void SetOptions(std::vector<Option> pOptions);
    void AddOptions(const std::vector<std::string>& pTexts);
    void ClearOptions();
    // 0 when there are no options.
    int value() const { return _value; }
    // Clamped to the options; runs onValueChanged when it changes.
    void SetValue(int pValue);
    void SetValueWithoutNotify(int pValue);
    UiEvent<int>& onValueChanged() { return _onValueChanged; }

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(_list); }
    // The open list ("Dropdown List": "Blocker", and "List/Content/Item N/Label"); nullptr when closed.
    GameObject* list() const { return _list.Get(); }
    // Writes the current option into the caption.
    void RefreshShownValue();

    void OnPointerClick(PointerEventData& pData) override;

    // "options" (list of texts), "value", "itemHeight", "maxVisibleItems", "listColor",
    // "itemColor", "selectedItemColor", "itemTextColor", "itemFontSize", "itemFont",
    // "listSprite", "itemSprite", plus the selectable's settings.
    bool Configure(const Props& pProps, std::string* pError) override;
    // "captionText" (Text), "captionImage" (Image), "targetGraphic".
    void DeclareFields(FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Set(int pValue, bool pNotify);
    GameObject* ListParent() const;

    std::vector<Option> _options;
    int _value = 0;
    float _itemHeight = 0;  // 0: the drop-down's own height
    int _maxVisibleItems = 6;
    Color _listColor{1, 1, 1, 1};
    Color _itemColor{1, 1, 1, 1};
    Color _selectedItemColor{0.85f, 0.92f, 1, 1};
    Color _itemTextColor{0.15f, 0.15f, 0.2f, 1};
    bool _itemTextColorSet = false;
    float _itemFontSize = 0;  // 0: the caption's size
    std::string _itemFont;
    std::string _listSprite;
    std::string _itemSprite;
    Weak<Text> _captionText;
    Weak<Image> _captionImage;
    Weak<GameObject> _list;
    UiEvent<int> _onValueChanged;
};

}  // namespace Engine
