#pragma once
// Lifts a form above the on-screen keyboard: while the keyboard is up, the content moves up so
// that the field being edited sits above the keyboard's top edge (with a margin), and a spacer
// under the content grows by the same height so that a scrolling form can still reach its end.
// A field chosen while the keyboard stays up (Tab) is placed the same way. When the keyboard
// goes, the spacer shrinks to nothing and the content goes back where it was.
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"

namespace Obrin::QELWorld {

class KeyboardSizeOffset : public Engine::Component {
public:
    static constexpr float MOVE_DELAY = 0.05f;

    bool keyboardOpen() const { return _open; }
    // How far the content is lifted now (canvas units).
    float appliedLift() const { return _appliedLift; }

    // "margin" (canvas units kept between the field and the keyboard; 40).
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    // "_contentGroup" (the node that moves), "_layoutElement" (the spacer; optional).
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Open();
    void Close();
    // Lifts the content so that the field being edited (the selected object's field) clears the keyboard.
    void Place();
    void MoveTo(float pLift);
    std::string TweenId() const;

    Engine::Weak<Engine::GameObject> _contentGroup;
    Engine::Weak<Engine::LayoutElement> _layoutElement;
    Engine::Weak<Engine::GameObject> _placedFor;
    float _margin = 40;
    bool _open = false;
    float _restY = 0;
    float _appliedLift = 0;
};

}  // namespace Obrin::QELWorld
