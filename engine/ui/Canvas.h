#pragma once
// Marks a root UI tree. Its reference resolution is what the canvas every root lays out in is
// scaled from (one for the whole app: the last canvas to wake decides); the canvas keeps it on the
// side that limits the scale and grows on the other to the screen's shape (see Screen). The
// sorting order puts whole roots in front of or behind each other (higher is drawn later, in front).
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Props.h"

namespace Engine {

class Canvas : public Component {
public:
    Vec2 referenceResolution() const { return _referenceResolution; }
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int pOrder);

    // "referenceResolution" [w, h], "sortingOrder".
    bool Configure(const Props& pProps, std::string* pError) override;

protected:
    void Awake() override;

private:
    Vec2 _referenceResolution{1080, 1920};
    int _sortingOrder = 0;
};

}  // namespace Engine
