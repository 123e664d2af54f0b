#pragma once
// A label: one UTF-8 string drawn with a font, size, colour and alignment, optionally wrapped
// at the rectangle's width and shrunk to fit (best fit).
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Props.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Text : public Graphic {
public:
    enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    Text() : Graphic(false) {}

    const std::string& text() const { return _text; }
    void SetText(std::string pText);
    float fontSize() const { return _fontSize; }
    void SetFontSize(float pSize);
    Align alignment() const { return _alignment; }
    void SetAlignment(Align pAlignment);
    // A font name the renderer resolves ("regular", "bold", "light" or a .ttf path).
    const std::string& font() const { return _font; }
    void SetFont(std::string pFont);
    bool wrap() const { return _wrap; }
    void SetWrap(bool pWrap);
    bool bold() const { return _bold; }
    // Best fit: the largest size from minFontSize up to fontSize that fits the rectangle.
    bool bestFit() const { return _bestFit; }
    void SetBestFit(bool pBestFit);
    float minFontSize() const { return _minFontSize; }
    // Line distance as a multiple of the font's own line height.
    float lineSpacing() const { return _lineSpacing; }

    // -1..1 horizontal and vertical placement of the block inside the rectangle.
    int HorizontalAlign() const { return static_cast<int>(_alignment) % 3 - 1; }
    int VerticalAlign() const { return 1 - static_cast<int>(_alignment) / 3; }

    // The block's size in canvas units (wrapped at pMaxWidth, <= 0: unwrapped); the current
    // rectangle's size when no renderer metrics are installed.
    Vec2 PreferredSize(float pMaxWidth) const;

    // Editing caret, set by an input field on its text: a byte offset into the text (or -1 for
    // none) and whether it shows this frame. While a caret is set the renderer keeps it in view.
    void SetCaret(int pByteOffset, bool pVisible, Color pColor, float pWidth);
    int caretOffset() const { return _caretOffset; }
    bool caretVisible() const { return _caretVisible; }
    Color caretColor() const { return _caretColor; }
    float caretWidth() const { return _caretWidth; }

    bool Configure(const Props& pProps, std::string* pError) override;

private:
    std::string _text;
    std::string _font = "regular";
    float _fontSize = 48;
    float _minFontSize = 10;
    float _lineSpacing = 1;
    Align _alignment = Align::Center;
    bool _wrap = true;
    bool _bold = false;
    bool _bestFit = false;
    int _caretOffset = -1;
    bool _caretVisible = false;
    Color _caretColor{0.2f, 0.2f, 0.2f, 1};
    float _caretWidth = 3;
};

}  // namespace Engine
