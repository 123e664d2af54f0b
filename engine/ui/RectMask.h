#pragma once
// Clips the drawing and the pointer hits of everything below it to its rectangle (the
// bounding box on screen when rotated). Images marked as inverse masks below it draw only
// outside that rectangle instead.
#include "engine/core/GameObject.h"
#include "engine/core/Props.h"

namespace Engine {

class RectMask : public Component {
public:
    // Whether the mask object's own graphic is drawn (it always clips its children).
    bool showMaskGraphic() const { return _showMaskGraphic; }
    void SetShowMaskGraphic(bool pShow);

    bool Configure(const Props& pProps, std::string* pError) override;

protected:
    void OnEnable() override { GameObject::MarkChanged(); }
    void OnDisable() override { GameObject::MarkChanged(); }

private:
    bool _showMaskGraphic = true;
};

}  // namespace Engine
