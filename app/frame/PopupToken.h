#pragma once
// A request to show a popup, and the identity of that popup while it is open: closing and
// removal find the popup by the very token object.
#include <functional>
#include <memory>
#include <string>

#include "app/frame/FrameworkEnums.h"
#include "engine/core/GameObject.h"
#include "mvc/Body.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

enum class PopupLoadOption { LoadAndShow = 0, LoadAndShowAndPool = 1, PreloadOnly = 2 };
std::string ToString(PopupLoadOption pOption);

class PopupToken : public Mvc::Object, public std::enable_shared_from_this<PopupToken> {
public:
    using OnResponse = std::function<void(std::shared_ptr<PopupToken>)>;

    explicit PopupToken(PopupName pPopupName, OnResponse pCallback = nullptr)
        : _popupName(pPopupName), _responseCallback(std::move(pCallback)) {}

    PopupName GetPopupName() const { return _popupName; }
    const OnResponse& ResponseCallback() const { return _responseCallback; }
    PopupLoadOption LoadOption() const { return _loadOption; }
    // Works once; a second attempt keeps the first value and warns.
    void SetLoadOption(PopupLoadOption pOption);
    float DelayBeforeInstantiation() const { return _delayBeforeInstantiation; }
    void SetDelayBeforeInstantiation(float pSeconds) { _delayBeforeInstantiation = pSeconds > 0 ? pSeconds : 0; }

    std::string TypeName() const override { return "PopupToken"; }
    std::string ToString() const override { return FrameworkEnums::Name(_popupName); }

    bool AllowDismissOutside = false;
    Mvc::Body RequestBody;
    Mvc::Body ResponseBody;
    Engine::Weak<Engine::GameObject> ParentRectTransform;

private:
    PopupName _popupName;
    OnResponse _responseCallback;
    PopupLoadOption _loadOption = PopupLoadOption::LoadAndShow;
    bool _loadOptionExternallySet = false;
    float _delayBeforeInstantiation = 0;
};

// The generic message and question dialog's request.
class PopupModalToken : public PopupToken {
public:
    enum class Response { Positive = 0, Negative = 1, Close = 2 };

    PopupModalToken(PopupName pPopupName, OnResponse pCallback, bool pShowClose, std::string pQuestionLabel,
                    std::string pDetailsLabel, std::string pButtonLabelPositive, std::string pButtonLabelNegative,
                    std::string pIconSprite = "")
        : PopupToken(pPopupName, std::move(pCallback)),
          questionLabel(std::move(pQuestionLabel)),
          detailsLabel(std::move(pDetailsLabel)),
          buttonLabelPositive(std::move(pButtonLabelPositive)),
          buttonLabelNegative(std::move(pButtonLabelNegative)),
          showCloseButton(pShowClose),
          iconSprite(std::move(pIconSprite)) {}

    std::string TypeName() const override { return "PopupModalToken"; }

    std::string questionLabel;
    std::string detailsLabel;
    std::string buttonLabelPositive;  // empty hides the button
    std::string buttonLabelNegative;  // empty hides the button
    bool showCloseButton = false;
    std::string iconSprite;  // sprite name; empty hides the icon
};

}  // namespace Obrin::QELWorld
