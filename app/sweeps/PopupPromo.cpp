/*
 * Presents one promotion item, taken from the popup's request body, in a layout chosen by its
 * mode: a reward panel with a continue button, or an offer panel with entry, close and link
 * buttons. ExitStasis reads the item, binds and hides the buttons, starts the tile image routine
 * and lets SetMode show what the mode needs. Closing, entering stasis and destruction each detach
 * the buttons, and the last two also stop the image routine. The balance answer goes through a
 * static method, so it needs no popup instance.
 */
#include "app/sweeps/PopupPromo.h"

#include "app/api/AuthDataManager.h"
#include "app/frame/Constants.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/model/PopupEntryFlowToken.h"
#include "app/net/CachedImageManager.h"
#include "app/sweeps/PopupPromoMediator.h"
#include "app/ui/WebViewHandler.h"
#include "app/world/ViewWorldMapMediator.h"  // TokenBalanceBody
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

namespace {

// A reference that resolves to null is skipped, so callers need not check whether a part exists. A
// component is shown or hidden through its whole game object.
template <class T>
void PromoPopupShow(const Engine::Weak<T>& pComponent, bool pShow) {
    if (T* component = pComponent.Get()) component->gameObject()->SetActive(pShow);
}
void PromoPopupShow(const Engine::Weak<Engine::GameObject>& pObject, bool pShow) {
    if (Engine::GameObject* object = pObject.Get()) object->SetActive(pShow);
}
void PromoPopupText(const Engine::Weak<Engine::Text>& pText, std::string pValue) {
    if (Engine::Text* text = pText.Get()) text->SetText(std::move(pValue));
}

}  // namespace

void PopupPromo::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_rewardMode", _rewardMode);
    pBinder.Bind("_rewardHeader", _rewardHeader);
    pBinder.Bind("_rewardText", _rewardText);
    pBinder.Bind("_tokenText", _tokenText);
    pBinder.Bind("_tokenImage", _tokenImage);
    pBinder.Bind("_buttonText", _buttonText);
    pBinder.Bind("_continueButton", _continueButton);
    pBinder.Bind("_pathMode", _pathMode);
    pBinder.Bind("_tileImage", _tileImage);
    pBinder.Bind("_sweepEntryButton", _sweepEntryButton);
    pBinder.Bind("_rulesButton", _rulesButton);
    pBinder.Bind("_factsButton", _factsButton);
    pBinder.Bind("_closeButton", _closeButton);
}

void PopupPromo::Awake() {
    Popup::Awake();
    // The table holds the addresses of the weak members, not the buttons themselves, so each bind
    // or unbind resolves them afresh. It must be filled before ExitStasis, which both binds and
    // hides buttons through it.
    _bindings = {{&_rulesButton, &PopupPromo::OnRulesButton},
                 {&_factsButton, &PopupPromo::OnFactsButton},
                 {&_closeButton, &PopupPromo::OnCloseButtonSelected},
                 {&_sweepEntryButton, &PopupPromo::OnEntryButtonSelected},
                 {&_continueButton, &PopupPromo::OnContinueSelected}};
}

std::shared_ptr<PopupMediator> PopupPromo::CreateMediator() {
    return Mediator::Create<PopupPromoMediator>(CreateMediatorName(), this);
}

// ---- opening and closing ----

void PopupPromo::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    Popup::ExitStasis(std::move(pToken), pBlackout);
    std::shared_ptr<PopupToken> token = Token();
    // With no token there is no item: the mode becomes None and SetMode leaves both panels hidden.
    _data = token ? token->RequestBody.As<PromoData>() : nullptr;
    _mode = _data ? _data->mode : PromoMode::None;
    if (!_data)
        RDebug::LogWarning("PopupPromo: no promotion item in the request", RDebug::GRAY, RDebug::GRAY);
    BindButtons();
    // SetMode only turns on the buttons its mode uses, so whatever an earlier item left visible
    // has to be hidden here first.
    for (const Binding& binding : _bindings) PromoPopupShow(*binding.button, false);
    // An earlier routine must end before a new one starts, or both could write to the same tile
    // and the older picture could win.
    StopImageLoader();
    PromoPopupShow(_tileImage, false);
    if (_data && !_data->tileImage.empty())
        _imageLoader = Engine::RoutineRunner::Default().Start(this, LoadAssets(_data->tileImage));
    SetMode(_mode);
}

void PopupPromo::RequestClose() {
    // Detached before the base begins to close, so that another tap during closing cannot send a
    // second response.
    UnbindButtons();
    Popup::RequestClose();
}

void PopupPromo::EnterStasis() {
    UnbindButtons();
    StopImageLoader();
    Popup::EnterStasis();
}

void PopupPromo::OnDestroy() {
    UnbindButtons();
    StopImageLoader();
    Popup::OnDestroy();
}

void PopupPromo::BindButtons() {
    QELWorld::BindButtons(this, _bindings);
}

void PopupPromo::UnbindButtons() {
    QELWorld::UnbindButtons(_bindings);
}

// The reward modes have a single button, so continue serves as both the close and the positive
// control; only the offer separates the two. The result is null when the chosen button does not
// resolve.
Engine::Button* PopupPromo::CloseControl() const {
    return _mode == PromoMode::SweepsPath ? _closeButton.Get() : _continueButton.Get();
}

Engine::Button* PopupPromo::PositiveControl() const {
    return _mode == PromoMode::SweepsPath ? _sweepEntryButton.Get() : _continueButton.Get();
}

// ---- modes ----

void PopupPromo::SetMode(PromoMode pMode) {
    _mode = pMode;
    // Both panels go off first, so at most one is visible after any change of mode.
    PromoPopupShow(_rewardMode, false);
    PromoPopupShow(_pathMode, false);
    switch (pMode) {
        case PromoMode::TokenPromo:
        case PromoMode::SweepsPromo: {
            bool tokens = pMode == PromoMode::TokenPromo;
            PromoData empty;
            // A missing item, transaction or response falls back to default-constructed data, so
            // the panel still opens and can be dismissed. The local empty object has to outlive
            // this reference.
            const PromoData& data = _data ? *_data : empty;
            PromoResponseData copy = data.transaction && data.transaction->responseData
                                         ? *data.transaction->responseData
                                         : PromoResponseData{};
            PromoPopupShow(_rewardMode, true);
            PromoPopupShow(_continueButton, true);
            PromoPopupShow(_tokenText, tokens);
            PromoPopupShow(_tokenImage, tokens);
            PromoPopupText(_rewardHeader, copy.header_copy);
            PromoPopupText(_rewardText, copy.body_copy);
            PromoPopupText(_buttonText, copy.button_copy);
            PromoPopupText(_tokenText, tokens ? std::to_string(copy.tokens) : std::string());
            if (tokens) LoadTokenBalance();
            break;
        }
        case PromoMode::SweepsPath:
            PromoPopupShow(_pathMode, true);
            PromoPopupShow(_closeButton, true);
            PromoPopupShow(_sweepEntryButton, true);
            SetupLinkouts();
            break;
        case PromoMode::Deeplink:
        case PromoMode::None:
            break;
    }
}

void PopupPromo::SetupLinkouts() {
    // A link button appears only when its address is present; the tap handlers check the same
    // condition again before opening a page.
    PromoPopupShow(_rulesButton, _data && !_data->rulesUrl.empty());
    PromoPopupShow(_factsButton, _data && !_data->factsUrl.empty());
}

// ---- the balance refresh ----

void PopupPromo::LoadTokenBalance() {
    AuthDataManager* api = AuthDataManager::Instance();
    // The request needs both session values; if either is empty, nothing is sent and no balance
    // notification follows.
    if (!api || api->EMH().empty() || api->GMT().empty()) return;
    TokenBalanceRequest request;
    request.Emh = api->EMH();
    request.Gmt = api->GMT();
    request.OnlineAccountToken = api->GMT();
    // The header outlives the popup: the answer is delivered even after the popup has closed.
    api->TokenBalance(request, [](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
        PopupPromo::OnTokenBalanceResponse(pData, pSuccess, pDetails);
    });
}

void PopupPromo::OnTokenBalanceResponse(const ApiData& pData, bool pSuccess,
                                        const FailureDetailsPtr& pFailureDetails) {
    // Only a success without failure details reaches the notification. A plain failure ends
    // silently, while a success that carries details is logged and dropped.
    if (!pSuccess) return;
    if (pFailureDetails) {
        RDebug::LogError("FAILURE");
        return;
    }
    if (const TokenBalanceResponse* balance = pData.As<TokenBalanceResponse>())
        Mvc::Facade::Instance().SendNotification(Notifications::QEL_PLAYER_TOKEN_BALANCE,
                                                 Mvc::Body(std::make_shared<TokenBalanceBody>(*balance)));
}

// ---- the tile image ----

void PopupPromo::StopImageLoader() {
    if (_imageLoader.IsValid()) Engine::RoutineRunner::Default().Stop(_imageLoader);
    _imageLoader = {};
}

bool PopupPromo::ImageLoaderRunning() const {
    return _imageLoader.IsValid() && Engine::RoutineRunner::Default().IsRunning(_imageLoader);
}

// Polls the cache until the image is there: an image already cached is shown without waiting,
// while one that arrives 2.4 s after the start is found by the check at about 3 s. There is no
// limit on attempts, so StopImageLoader is what ends an unsuccessful wait. The name is taken by
// value because the routine outlives the call that starts it.
Engine::Routine PopupPromo::LoadAssets(std::string pTileImage) {
    std::shared_ptr<const CachedImage> image;
    while (true) {
        CachedImageManager* cache = CachedImageManager::Instance();
        image = cache ? cache->GetCachedImage(pTileImage) : nullptr;
        if (image) break;
        co_await Engine::WaitSeconds(IMAGE_RETRY_SECONDS);
    }
    // The tile stays hidden until its sprite is set, so no empty picture shows while loading.
    if (Engine::Image* tile = _tileImage.Get()) {
        tile->SetSprite(image->Sprite());
        tile->gameObject()->SetActive(true);
    }
}

// ---- buttons ----

void PopupPromo::TapSound() {
    if (_mediator) _mediator->PlaySound(Constants::Audio::BUTTON_TAP, BundleType::Audio, 1, 1, false);
}

void PopupPromo::OnContinueSelected() {
    TapSound();
    SendResponse();
    RequestClose();
}

void PopupPromo::OnCloseButtonSelected() {
    SendResponse();
    RequestClose();
}

void PopupPromo::OnEntryButtonSelected() {
    // The entry flow is requested from this popup's mediator and item before this popup starts to
    // close. Without either of them the tap just responds and closes.
    if (_mediator && _data) {
        auto token = std::make_shared<PopupToken>(PopupName::PopupEntryFlow);
        token->AllowDismissOutside = false;
        auto body = std::make_shared<PopupEntryFlowToken>();
        body->bonusPath = true;
        body->adsData = _data->adsData;
        body->id = _data->id;
        body->name = _data->name;
        token->RequestBody = Mvc::Body(body);
        _mediator->RequestPopup(token);
    }
    TapSound();
    SendResponse();
    RequestClose();
}

void PopupPromo::OnRulesButton() {
    WebViewHandler* pages = WebViewHandler::Instance();
    if (pages && _data && !_data->rulesUrl.empty()) pages->OpenURL(_data->rulesUrl);
}

void PopupPromo::OnFactsButton() {
    WebViewHandler* pages = WebViewHandler::Instance();
    if (pages && _data && !_data->factsUrl.empty()) pages->OpenURL(_data->factsUrl);
}

}  // namespace Obrin::QELWorld
