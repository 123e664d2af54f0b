#pragma once
// A request to show a view, and the identity of that view while it is on screen.
#include <memory>
#include <string>
#include <vector>

#include "app/frame/FrameworkEnums.h"
#include "app/frame/ViewTypes.h"
#include "mvc/Body.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

class ViewToken : public Mvc::Object {
public:
    using Steps = std::vector<TransitionStep>;

    static const Steps TRANSITION_FIRST_VIEW;
    static const Steps TRANSITION_SIMPLE_INTERSTITIAL;
    static const Steps TRANSITION_ANIM_SEQUENTIAL_PRE_BUNDLES;
    static const Steps TRANSITION_ANIM_SEQUENTIAL_MID_BUNDLES;
    static const Steps TRANSITION_ANIM_NEW_IN_FRONT;
    static const Steps TRANSITION_ANIM_OLD_OUT_REVEAL;
    static const Steps TRANSITION_ANIM_SIMULTANEOUSLY_NEW_BEHIND;
    static const Steps TRANSITION_ANIM_SIMULTANEOUSLY_NEW_IN_FRONT;

    // An empty step list selects the default transition.
    ViewToken(ViewName pViewName, Steps pTransitionSteps);

    ViewName GetViewName() const { return _viewName; }
    const Steps& TransitionSteps() const { return _transitionSteps; }
    ViewLoadOption LoadOption() const { return _loadOption; }
    // Works once; a second attempt keeps the first value and warns.
    void SetLoadOption(ViewLoadOption pOption);

    std::string TypeName() const override { return "ViewToken"; }
    std::string ToString() const override;

    Mvc::Body Body;

private:
    ViewName _viewName;
    Steps _transitionSteps;
    ViewLoadOption _loadOption = ViewLoadOption::LoadAndChange;
    bool _loadOptionExternallySet = false;
};

}  // namespace Obrin::QELWorld
