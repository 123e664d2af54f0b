/*
 * Holds what a label draws and leaves measuring to the installed UiMetrics. The setters pass the
 * field and its new value to GameObject::SetDrawn, while SetCaret compares and marks the change
 * itself. Configure writes the fields directly and checks them afterwards.
 */
#include "engine/ui/Text.h"

#include "engine/core/RectLayout.h"
#include "engine/ui/UiMetrics.h"
#include "engine/ui/UiProps.h"

namespace Engine {

void Text::SetText(std::string pText) { GameObject::SetDrawn(_text, std::move(pText)); }
void Text::SetFontSize(float pSize) { GameObject::SetDrawn(_fontSize, pSize); }
void Text::SetAlignment(Align pAlignment) { GameObject::SetDrawn(_alignment, pAlignment); }
void Text::SetFont(std::string pFont) { GameObject::SetDrawn(_font, std::move(pFont)); }
void Text::SetWrap(bool pWrap) { GameObject::SetDrawn(_wrap, pWrap); }
void Text::SetBestFit(bool pBestFit) { GameObject::SetDrawn(_bestFit, pBestFit); }

void Text::SetCaret(int pByteOffset, bool pVisible, Color pColor, float pWidth) {
    // The four caret values are compared together, so a repeated call with the same caret marks no
    // change and a new one marks just one.
    if (pByteOffset == _caretOffset && pVisible == _caretVisible && pColor == _caretColor && pWidth == _caretWidth)
        return;
    _caretOffset = pByteOffset;
    _caretVisible = pVisible;
    _caretColor = pColor;
    _caretWidth = pWidth;
    GameObject::MarkChanged();
}

Vec2 Text::PreferredSize(float pMaxWidth) const {
    // With wrapping off the width limit is passed as 0, which means unwrapped.
    if (UiMetrics* metrics = UiMetrics::Current()) return metrics->MeasureText(*this, _wrap ? pMaxWidth : 0);
    return gameObject() ? RectLayout::Size(gameObject()) : Vec2{};
}

bool Text::Configure(const Props& pProps, std::string* pError) {
    if (!Graphic::Configure(pProps, pError)) return false;
    _text = pProps.String("text", _text);
    _font = pProps.String("font", _font);
    _fontSize = static_cast<float>(pProps.Number("fontSize", _fontSize));
    _minFontSize = static_cast<float>(pProps.Number("minFontSize", _minFontSize));
    _lineSpacing = static_cast<float>(pProps.Number("lineSpacing", _lineSpacing));
    _wrap = pProps.Bool("wrap", _wrap);
    _bold = pProps.Bool("bold", _bold);
    _bestFit = pProps.Bool("bestFit", _bestFit);
    // Checked on the final values, so a bad size is caught whichever key set it. The fields have
    // already been changed when this fails.
    if (_fontSize <= 0 || _minFontSize <= 0) {
        if (pError) *pError = "'fontSize' and 'minFontSize' must be positive";
        return false;
    }
    // The names must keep the order of Align, whose numbers encode column and row: Right is 5, so
    // 5 % 3 - 1 = 1 and 1 - 5 / 3 = 0.
    return UiProps::EnumOf(pProps, "alignment",
                           {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"},
                           &_alignment, pError);
}

}  // namespace Engine
