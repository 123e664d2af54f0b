/*
 * Keeps a list of options and the index of the chosen one, and builds the open list from plain UI
 * objects on demand. Value changes pass through Set, which clamps the index, refreshes the caption
 * and then notifies if asked. A click toggles between Show, which creates the list under another
 * object found by ListParent, and Hide, which destroys it. The rows call back through a weak
 * reference to set the value and close the list.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/RectLayout.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiProps.h"

namespace Engine {

void Dropdown::SetOptions(std::vector<Option> pOptions) {
    _options = std::move(pOptions);
    // Fits the old index to the new options without notifying: index 5 with three options left
    // becomes 2.
    Set(_value, false);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& pTexts) {
    for (const std::string& text : pTexts) _options.push_back({text, ""});
    Set(_value, false);
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    _options.clear();
    _value = 0;
    RefreshShownValue();
}

void Dropdown::SetValue(int pValue) { Set(pValue, true); }
void Dropdown::SetValueWithoutNotify(int pValue) { Set(pValue, false); }

void Dropdown::Set(int pValue, bool pNotify) {
    // The empty case is split off because clamp needs its upper bound not to be below the lower
    // one, and here it would be -1.
    int clamped = _options.empty() ? 0 : std::clamp(pValue, 0, static_cast<int>(_options.size()) - 1);
    bool changed = clamped != _value;
    _value = clamped;
    RefreshShownValue();
    // Listeners run last, so they see the new value and caption.
    if (changed && pNotify) _onValueChanged.Invoke(_value);
}

void Dropdown::RefreshShownValue() {
    bool has = _value >= 0 && _value < static_cast<int>(_options.size());
    if (Text* caption = _captionText.Get()) caption->SetText(has ? _options[_value].text : "");
    if (Image* image = _captionImage.Get()) {
        image->SetSprite(has ? _options[_value].sprite : "");
        // An option without a sprite hides the image instead of showing an empty one.
        image->SetEnabled(has && !_options[_value].sprite.empty());
    }
}

// Walks up to the root and keeps the nearest group or canvas, but forgets it on meeting an enabled
// mask further up, which would clip the list. With group A, a mask, then group B above the
// drop-down, A is dropped and B is chosen. An object carrying both mask and group is passed over.
// Without a match the topmost object is used, which is the drop-down itself when it has no parent.
GameObject* Dropdown::ListParent() const {
    GameObject* best = nullptr;
    GameObject* top = gameObject();
    for (GameObject* o = gameObject()->parent(); o; o = o->parent()) {
        top = o;
        if (auto* mask = o->GetComponent<RectMask>(); mask && mask->enabled()) best = nullptr;
        else if (!best && (o->GetComponent<CanvasGroup>() || o->GetComponent<Canvas>())) best = o;
    }
    return best ? best : top;
}

void Dropdown::Show() {
    // An open list is left alone, so a second call does not build another.
    if (_list || !isActiveAndEnabled() || !IsInteractable() || _options.empty()) return;
    GameObject* parent = ListParent();
    if (parent == gameObject()) return;  // a drop-down at the root has nowhere to open
    Rect own = RectLayout::CanvasRect(gameObject());
    Rect area = RectLayout::CanvasRect(parent);
    float itemHeight = _itemHeight > 0 ? _itemHeight : own.h;
    int count = static_cast<int>(_options.size());
    // Ten options of height 80 with at most 6 visible give 480; a limit of 0 or less still shows
    // one row.
    float height = itemHeight * std::min(count, std::max(1, _maxVisibleItems));
    // The listeners below hold this weak reference, so a click after the drop-down is gone does
    // nothing.
    Weak<Dropdown> self(this);

    GameObject* root = GameObject::Create("Dropdown List", parent);
    root->rect().Stretch();
    _list = Weak<GameObject>(root);

    GameObject* blocker = GameObject::Create("Blocker", root);
    blocker->rect().Stretch();
    auto* blockerImage = blocker->AddComponent<Image>();
    blockerImage->SetColor({0, 0, 0, 0});
    auto* blockerButton = blocker->AddComponent<Button>();
    blockerButton->onClick().AddListener([self] {
        if (Dropdown* d = self.Get()) d->Hide();
    });

    GameObject* list = GameObject::Create("List", root);
    RectTransform& lr = list->rect();
    lr.anchorMin = lr.anchorMax = {0, 0};
    // y grows upwards and own.y is the lower edge. With area.y 0 and height 480, own.y 500 leaves
    // 20 and opens downwards; own.y 300 would reach -180, so the list stands on the upper edge
    // instead.
    bool below = own.y - height >= area.y;
    lr.pivot = below ? Vec2{0, 1} : Vec2{0, 0};
    // The anchor is the parent's lower left corner, so the canvas position is made relative to
    // area.
    lr.anchoredPosition = {own.x - area.x, (below ? own.y : own.y + own.h) - area.y, 0};
    lr.sizeDelta = {own.w, height};
    auto* listImage = list->AddComponent<Image>();
    listImage->SetColor(_listColor);
    if (!_listSprite.empty()) {
        listImage->SetSprite(_listSprite);
        listImage->SetType(Image::Type::Sliced);
    }
    list->AddComponent<RectMask>();
    auto* scroll = list->AddComponent<ScrollRect>();

    GameObject* content = GameObject::Create("Content", list);
    RectTransform& cr = content->rect();
    cr.anchorMin = {0, 1};
    cr.anchorMax = {1, 1};
    cr.pivot = {0.5f, 1};
    cr.sizeDelta = {0, itemHeight * count};
    float scrollRange = std::max(0.0f, itemHeight * count - height);
    // Scrolls the chosen row to the middle where possible. For ten rows of 80 in 480, index 5
    // gives 400 - 200 = 200, index 0 is held at 0 and index 9 at the range's end, 320.
    cr.anchoredPosition = {0, std::clamp(itemHeight * _value - (height - itemHeight) / 2, 0.0f, scrollRange), 0};
    scroll->SetContent(content);

    Text* caption = _captionText.Get();
    // The drop-down's own setting wins, then the caption's, then a fixed fallback; font and colour
    // follow the same order.
    float fontSize = _itemFontSize > 0 ? _itemFontSize : caption ? caption->fontSize() : 40;
    std::string font = !_itemFont.empty() ? _itemFont : caption ? caption->font() : "regular";
    Color textColor = _itemTextColorSet || !caption ? _itemTextColor : caption->color();
    for (int i = 0; i < count; ++i) {
        GameObject* item = GameObject::Create("Item " + std::to_string(i), content);
        RectTransform& ir = item->rect();
        ir.anchorMin = {0, 1};
        ir.anchorMax = {1, 1};
        ir.pivot = {0.5f, 1};
        ir.sizeDelta = {0, itemHeight};
        // Rows hang from the top edge of the content, so row 2 of height 80 sits at -160.
        ir.anchoredPosition = {0, -itemHeight * i, 0};
        auto* image = item->AddComponent<Image>();
        image->SetColor(i == _value ? _selectedItemColor : _itemColor);
        if (!_itemSprite.empty()) {
            image->SetSprite(_itemSprite);
            image->SetType(Image::Type::Sliced);
        }
        auto* button = item->AddComponent<Button>();
        // The index is captured by value, since the loop variable is gone when the click comes.
        button->onClick().AddListener([self, i] {
            if (Dropdown* d = self.Get()) {
                d->SetValue(i);
                d->Hide();
            }
        });
        GameObject* label = GameObject::Create("Label", item);
        label->rect().Stretch();
        // On stretched anchors this is relative to the row: the label is 40 narrower.
        label->rect().sizeDelta = {-40, 0};
        auto* text = label->AddComponent<Text>();
        text->SetText(_options[i].text);
        text->SetFont(font);
        text->SetFontSize(fontSize);
        text->SetColor(textColor);
        text->SetAlignment(Text::Align::Left);
        text->SetWrap(false);
    }
}

void Dropdown::Hide() {
    if (GameObject* list = _list.Get()) Destroy(list);
    // Dropped at once, so IsExpanded turns false without depending on when Destroy frees the
    // object.
    _list.Reset();
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

bool Dropdown::Configure(const Props& pProps, std::string* pError) {
    if (!Selectable::Configure(pProps, pError)) return false;
    // Given options replace the old ones; each is a plain text or an object with "text" and
    // "sprite".
    if (pProps.Has("options")) {
        _options.clear();
        for (const Props& item : pProps.Array("options")) {
            if (item.IsString())
                _options.push_back({item.AsString(), ""});
            else
                _options.push_back({item.String("text"), item.String("sprite")});
        }
    }
    // Not clamped yet; Awake does that.
    _value = pProps.Int("value", _value);
    _itemHeight = static_cast<float>(pProps.Number("itemHeight", _itemHeight));
    _maxVisibleItems = pProps.Int("maxVisibleItems", _maxVisibleItems);
    _itemFontSize = static_cast<float>(pProps.Number("itemFontSize", _itemFontSize));
    _itemFont = pProps.String("itemFont", _itemFont);
    _listSprite = pProps.String("listSprite", _listSprite);
    _itemSprite = pProps.String("itemSprite", _itemSprite);
    // Remembers whether the colour was given, since otherwise Show prefers the caption's colour to
    // the default.
    _itemTextColorSet = pProps.Has("itemTextColor");
    return UiProps::ColorKey(pProps, "listColor", &_listColor, pError) &&
           UiProps::ColorKey(pProps, "itemColor", &_itemColor, pError) &&
           UiProps::ColorKey(pProps, "selectedItemColor", &_selectedItemColor, pError) &&
           UiProps::ColorKey(pProps, "itemTextColor", &_itemTextColor, pError);
}

void Dropdown::DeclareFields(FieldBinder& pBinder) {
    Selectable::DeclareFields(pBinder);
    pBinder.Bind("captionText", _captionText);
    pBinder.Bind("captionImage", _captionImage);
}

void Dropdown::Awake() {
    Selectable::Awake();
    // Brings the configured value into range and fills the caption, without telling listeners.
    Set(_value, false);
}

void Dropdown::OnDisable() {
    // The list hangs under another object, so disabling the drop-down would not hide it by itself.
    Hide();
    Selectable::OnDisable();
}

// For the same reason the list would outlive a destroyed drop-down.
void Dropdown::OnDestroy() { Hide(); }

}  // namespace Engine
