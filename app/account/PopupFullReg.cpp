/*
 * Drives the full registration popup between its page, its mediator and the token of whoever
 * opened it. ExitStasis prefills the page with the member's name and hooks the listeners. A
 * submission goes to the mediator; SubmitFailed hands a failure to the page, while
 * SubmitionSuccess reports completion and closes. A tap on the birth date opens the date picker,
 * whose answer OnDobReturned passes to the page. Both CloseModal and CloseWithSuccess set the
 * response body and then call RequestClose, which sends it.
 */
#include "app/account/PopupFullReg.h"

#include "app/account/PopupDateSelection.h"
#include "app/account/PopupFullRegMediator.h"
#include "app/account/RegisterPage.h"
#include "app/api/AuthDataManager.h"
#include "app/assets/AssetManager.h"
#include "app/frame/Constants.h"
#include "app/frame/Mediator.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/frame/RegistrationAccess.h"
#include "app/messages/ApiConstants.h"
#include "app/ui/WebViewHandler.h"
#include "app/views/ViewManager.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"

namespace Obrin::QELWorld {

namespace {

// This and the next two functions share one signature, so Hook can keep them in a table and look
// up an address only when its button is tapped.
std::string FullRegPrivacyAddress() {
    return Constants::PRIVACY_URL();
}
std::string FullRegTermsAddress() {
    return Constants::TERMS_URL();
}
std::string FullRegDoNotSellAddress() {
    return ApiConstants::DO_NOT_SELL_LINK();
}

}  // namespace

std::string PopupFullReg::ACCESS_PATH() {
    // The path lives in RegistrationAccess, outside any popup, so it stays set from one opening to
    // the next until SetAccessPath changes it. An empty path selects the default.
    return RegistrationAccess::FullRegPath.empty() ? std::string(DEFAULT_ACCESS_PATH)
                                                   : RegistrationAccess::FullRegPath;
}

void PopupFullReg::SetAccessPath(std::string pPath) {
    RegistrationAccess::FullRegPath = std::move(pPath);
}

void PopupFullReg::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_closeButton", _closeButton);
    pBinder.Bind("_registerPage", _registerPage);
    pBinder.Bind("_privacyPolicyButton", _privacyPolicyButton);
    pBinder.Bind("_termsOfUseButton", _termsOfUseButton);
    pBinder.Bind("_doNotSellButton", _doNotSellButton);
    pBinder.Bind("_adPreferencesButton", _adPreferencesButton);
}

std::shared_ptr<PopupMediator> PopupFullReg::CreateMediator() {
    return Mediator::Create<PopupFullRegMediator>(CreateMediatorName(), this);
}

PopupFullRegMediator* PopupFullReg::GetFullRegMediator() const {
    return dynamic_cast<PopupFullRegMediator*>(_mediator.get());
}

// ---- opening and closing ----

void PopupFullReg::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    Popup::ExitStasis(std::move(pToken), pBlackout);
    // Without this reset, a popup reopened after a close would ignore every later RequestClose.
    _closing = false;
    if (!AssetManager::Instance().GetKeys().empty())
        AssetManager::Instance().SkinAll(gameObject(), BundleType::None);
    AuthDataManager* api = AuthDataManager::Existing();
    // Without member details the two names keep their present values, and those are what the page
    // shows.
    if (const MemberDetailResponse* details = api ? api->GetMemberDetails() : nullptr) {
        _firstName = details->FirstName;
        _lastName = details->LastName;
    }
    // The page is set up before the listeners are attached, so nothing it raises during setup can
    // reach this popup.
    if (RegisterPage* page = _registerPage.Get()) page->SetupPage(_firstName, _lastName);
    Hook();
    Track("FullReg_Shown");
}

void PopupFullReg::EnterStasis() {
    Unhook();
    Popup::EnterStasis();
}

void PopupFullReg::OnDestroy() {
    Unhook();
    Popup::OnDestroy();
}

void PopupFullReg::Hook() {
    // Lets Hook run again without attaching the page and button listeners twice.
    Unhook();
    Engine::Weak<PopupFullReg> self(this);
    if (RegisterPage* page = _registerPage.Get()) {
        _infoListener = page->InfoSubmitted().AddListener([self] {
            if (PopupFullReg* popup = self.Get()) popup->OnInfoSubmitted();
        });
        _dobListener = page->DobSelected().AddListener([self] {
            if (PopupFullReg* popup = self.Get()) popup->OnDobSelected();
        });
    }
    if (Engine::Button* close = _closeButton.Get())
        _closeListener = close->onClick().AddListener([self] {
            if (PopupFullReg* popup = self.Get()) popup->OnCloseButtonSelected();
        });
    // The ad-preference page's address is made above this library (by the side menu's privacy
    // service): its button, where a layout has one, stays unhooked.
    _links = {{&_privacyPolicyButton, &FullRegPrivacyAddress},
              {&_termsOfUseButton, &FullRegTermsAddress},
              {&_doNotSellButton, &FullRegDoNotSellAddress}};
    // The loop needs a reference: each listener id is written into its own entry, where Unhook
    // looks for it. In a copy the id would be lost and the listener would stay attached.
    for (Link& link : _links)
        if (Engine::Button* button = link.button->Get()) {
            // The closure captures the function pointer and not the link, because Unhook clears
            // _links and a reference into it would dangle.
            auto address = link.address;
            link.listener = button->onClick().AddListener([address] {
                if (WebViewHandler* pages = WebViewHandler::Instance()) pages->OpenURL(address());
            });
        }
}

void PopupFullReg::Unhook() {
    if (RegisterPage* page = _registerPage.Get()) {
        if (_infoListener) page->InfoSubmitted().RemoveListener(_infoListener);
        if (_dobListener) page->DobSelected().RemoveListener(_dobListener);
    }
    if (Engine::Button* close = _closeButton.Get(); close && _closeListener)
        close->onClick().RemoveListener(_closeListener);
    // The ids are kept in the entries, so the listeners have to be removed before the list is
    // cleared.
    for (Link& link : _links)
        if (Engine::Button* button = link.button->Get(); button && link.listener)
            button->onClick().RemoveListener(link.listener);
    _links.clear();
    _infoListener = _dobListener = _closeListener = 0;
}

Engine::Button* PopupFullReg::CloseControl() const {
    return _closeButton.Get();
}

void PopupFullReg::OnCloseButtonSelected() {
    CloseModal();
}

void PopupFullReg::CloseModal() {
    if (std::shared_ptr<PopupToken> token = Token())
        token->ResponseBody = Mvc::Body(PopupModalToken::Response::Close);
    // Closing without registering leads to the world map, unless that is the current view.
    // CloseWithSuccess asks for no view change.
    if (ViewManager::CurrentViewName() != ViewName::WorldMap && _mediator)
        _mediator->RequestLoadView(ViewName::WorldMap);
    RequestClose();
}

void PopupFullReg::RequestClose() {
    // Lets only the first call through, so the response and the dismissal event go out once per
    // opening.
    if (_closing) return;
    _closing = true;
    Unhook();
    SendResponse();
    // Reported for each way of closing: a completed registration sends FullReg_Complete first and
    // then FullReg_Dismissed.
    Track("FullReg_Dismissed");
    Popup::RequestClose();
}

// ---- submission ----

void PopupFullReg::OnInfoSubmitted() {
    RegisterPage* page = _registerPage.Get();
    PopupFullRegMediator* mediator = GetFullRegMediator();
    if (!page || !mediator) return;
    mediator->PlaySound(Constants::Audio::BUTTON_TAP, BundleType::Audio, 1, 1, false);
    // The names come from this popup's own fields, not from the page. Entries the page does not
    // have are sent as empty strings, so the mediator cannot tell a missing value from an empty
    // one.
    mediator->SendFullRegInfo(page->Title().value_or(""), _firstName, _lastName,
                              page->Address1().value_or(""), page->Address2().value_or(""),
                              page->DOB().value_or(""), page->City().value_or(""), page->State().value_or(""),
                              page->ZipCode().value_or(""), page->QELToggled(), page->TwirloToggled(),
                              page->RaffoToggled());
}

void PopupFullReg::SubmitFailed(const FailureDetails& pFailureDetails) {
    if (RegisterPage* page = _registerPage.Get()) page->SubmitFailed(pFailureDetails);
}

void PopupFullReg::SubmitionSuccess() {
    Track("FullReg_Complete");
    AuthDataManager* api = AuthDataManager::Existing();
    // The event is sent once for each record marked as a new user, so two such records give two
    // events. Without a list the loop is skipped and the popup still closes with success.
    if (const auto* registrations = api ? api->GetMemberRegistrationDetails() : nullptr)
        for (const RegistrationStatusResponse& registration : *registrations)
            if (registration.IsNewUser && _mediator) _mediator->TrackEvent("FirstTimeUser_FullReg");
    CloseWithSuccess();
}

void PopupFullReg::CloseWithSuccess() {
    // The opener tells a finished registration from a dismissal by this value, so it has to be set
    // before RequestClose sends the token.
    if (std::shared_ptr<PopupToken> token = Token())
        token->ResponseBody = Mvc::Body(PopupModalToken::Response::Positive);
    RequestClose();
}

// ---- date of birth ----

void PopupFullReg::OnDobSelected() {
    RegisterPage* page = _registerPage.Get();
    if (!page || !_mediator) return;
    Mvc::Body date;
    // "05/12/1980" becomes the list [1980, 5, 12]. An empty field leaves the body unset, and so
    // does an unreadable one such as "13/40/1980", which is also logged; the picker opens in each
    // case.
    if (std::string text = page->DOB().value_or(""); !text.empty()) {
        if (std::optional<CalendarDate> read = CalendarDate::ParseMonthDayYear(text))
            date = read->ToBody();
        else
            RDebug::LogError(INVALID_DATE_MESSAGE, RDebug::GRAY, RDebug::GRAY);
    }
    // The answer may arrive after this popup is gone, and is then dropped.
    Engine::Weak<PopupFullReg> self(this);
    auto token = std::make_shared<PopupToken>(PopupName::PopupDateSelection,
                                              [self](std::shared_ptr<PopupToken> pAnswer) {
                                                  if (PopupFullReg* popup = self.Get())
                                                      popup->OnDobReturned(pAnswer);
                                              });
    // The start date must be on the token before the request is made, because the picker reads it
    // when it opens.
    token->RequestBody = date;
    _mediator->RequestPopup(token);
}

void PopupFullReg::OnDobReturned(const std::shared_ptr<PopupToken>& pToken) {
    const std::string* entry = pToken ? pToken->ResponseBody.AsString() : nullptr;
    // The text is passed on unchanged, so after Cancel the page receives an empty string and
    // DobEntryReturned has to cope with it.
    if (RegisterPage* page = _registerPage.Get(); page && entry) page->DobEntryReturned(*entry);
}

// ---- reporting ----

void PopupFullReg::Track(const std::string& pEvent) {
    // The path is read at the time of each event, so a change through SetAccessPath while the
    // popup is open shows in the events that follow.
    if (_mediator) _mediator->TrackEvent(pEvent, {{"Name", ACCESS_PATH()}});
}

}  // namespace Obrin::QELWorld
