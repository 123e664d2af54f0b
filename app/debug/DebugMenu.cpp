/*
 * Builds a menu of test buttons from a template and runs the tests behind them. Start creates the
 * mediator, prepares the ad units, subscribes to the ad events and then adds the options. An ad
 * option requests an interstitial, which the loaded event then shows. A token option sends a
 * request through AuthDataManager, whose answer comes back to ResponseHandler and ends in a popup.
 * A promotion option hands a link to PromoManager and closes the menu.
 */
#include "app/debug/DebugMenu.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/api/AuthDataManager.h"
#include "app/debug/DebugMenuMediator.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/messages/GameMessages.h"
#include "app/promo/PromoManager.h"
#include "engine/app/Trace.h"
#include "engine/core/Settings.h"
#include "engine/layout/FieldBinder.h"
#include "engine/layout/Template.h"
#include "engine/platform/AdMediation.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

namespace {

// One network of the mediation setup per entry; the units are the test setup's own.
const DebugMenu::TestNetwork DEBUG_MENU_NETWORKS[] = {
    {"AdMob", "3f1c9a7e5b2d4086a1e7c3b9d5f20a64"},     {"AppLovin", "8b2e6d4f0a9c1357e2b8d6f4a0c9e135"},
    {"Facebook", "c47a1e9d3b5f0628d4a2c8e6b1f9073d"},  {"ironSource", "5e9b3d7f1a2c4680b9d1f3e5a7c2b468"},
    {"Unity Ads", "a06d8f2b4c1e3579f0b2d4c6e8a1f357"}, {"Vungle", "72c5e1a9f3d7b0486c2e4a6f8d1b9305"}};

// Empty parts are dropped, so "a,,b" gives two parts and an empty setting gives none. Spaces stay
// part of the unit.
std::vector<std::string> DebugMenuSplit(const std::string& pText) {
    std::vector<std::string> parts;
    std::stringstream in(pText);
    std::string part;
    while (std::getline(in, part, ','))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

template <class T>
std::string DebugMenuJoined(const T& pValues) {
    std::ostringstream out;
    bool first = true;
    for (const auto& value : pValues) {
        if (!first) out << ", ";
        out << value;
        first = false;
    }
    return out.str();
}

}  // namespace

// The setting replaces all the units or none. A partial list would pair units with the wrong
// networks, because they are matched by position. Dropped empty parts count as missing:
// "a,,c,d,e,f" has five units and leaves the built-in ones in place.
std::vector<DebugMenu::TestNetwork> DebugMenu::TestNetworks() {
    std::vector<TestNetwork> networks(std::begin(DEBUG_MENU_NETWORKS), std::end(DEBUG_MENU_NETWORKS));
    const std::vector<std::string> units =
        DebugMenuSplit(Engine::Settings::Instance().TextOr(AD_UNITS_SETTING, ""));
    if (units.size() == networks.size())
        for (size_t i = 0; i < units.size(); ++i) networks[i].adUnit = units[i];
    return networks;
}

std::string DebugMenu::TestLink(const std::string& pKey) {
    // "qelworld:/" + "/100/promo…": the app's own scheme, as a clicked promotion opens it.
    return Engine::Settings::Instance().TextOr(PROMO_HOST_SETTING, "qelworld:/") + PROMO_PATH + pKey;
}

// Failure is tested first, so its details are not shown. A success that carries details lists
// codes and messages side by side: 5 "a" and 7 "b" become "[5, 7][a, b]". Otherwise a credit or
// debit answer gives the balance, and any other body gives an empty text.
std::string DebugMenu::ResponseText(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
    if (!pSuccess) return "Request Failed.";
    if (pDetails) {
        std::vector<int> codes;
        std::vector<std::string> messages;
        for (const auto& [code, message] : pDetails->Errors) {
            codes.push_back(code);
            messages.push_back(message);
        }
        return "[" + DebugMenuJoined(codes) + "][" + DebugMenuJoined(messages) + "]";
    }
    if (const auto* credit = pData.As<TokenCreditResponse>())
        return "Request Success, Token Balance: " + std::to_string(credit->balance);
    if (const auto* debit = pData.As<TokenDebitResponse>())
        return "Request Success, Token Balance: " + std::to_string(debit->balance);
    return "";
}

// Removes the spaces to make an object name from the label: "Add Tokens" becomes "AddTokens".
std::string DebugMenu::OptionName(const std::string& pLabel) {
    std::string name;
    for (char c : pLabel)
        if (c != ' ') name += c;
    return name;
}

bool DebugMenu::Configure(const Engine::Props& pProps, std::string*) {
    // Kept as a description, not an object; AddDebugOption builds a new object from it for each
    // option.
    _optionTemplate = pProps.Child("optionTemplate");
    return true;
}

void DebugMenu::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_optionContainer", _optionContainer);
    pBinder.Bind("_closeButton", _closeButton);
}

void DebugMenu::Start() {
    _mediator = Mediator::Create<DebugMenuMediator>(this);
    std::vector<std::string> units;
    for (const TestNetwork& network : TestNetworks()) units.push_back(network.adUnit);
    Engine::AdMediation::LoadInterstitialPlugins(units);
    // The listeners are in place before AddOptions creates the buttons that can request an ad.
    Subscribe();
    if (Engine::Button* close = _closeButton.Get())
        _closeListener = close->onClick().AddListener([this] { CloseMenu(); });
    AddOptions();
}

// Undoes Start. It also serves a menu destroyed without CloseMenu; after CloseMenu the Unsubscribe
// here finds nothing left to do.
void DebugMenu::OnDestroy() {
    Unsubscribe();
    if (Engine::Button* close = _closeButton.Get(); close && _closeListener)
        close->onClick().RemoveListener(_closeListener);
    _closeListener = 0;
    if (_mediator) _mediator->RemoveFromFacade();
    _mediator.reset();
}

// The flag keeps a second call from adding the listeners again and overwriting the ids needed to
// remove the first ones.
void DebugMenu::Subscribe() {
    if (_subscribed) return;
    _subscribed = true;
    auto& events = Engine::AdMediation::Events();
    // Does not check which unit was loaded, so an interstitial requested elsewhere is also shown
    // while the menu is subscribed.
    _loadedListener = events.InterstitialLoaded.AddListener([](const std::string& pUnit) {
        RDebug::Log("[DebugMenu] Displaying Interstitial: " + pUnit);
        Engine::AdMediation::ShowInterstitial(pUnit);
    });
    _clickedListener = events.InterstitialClicked.AddListener(
        [](const std::string& pUnit) { RDebug::Log("[DebugMenu] Interstitial Clicked: " + pUnit); });
    _dismissedListener = events.InterstitialDismissed.AddListener(
        [](const std::string& pUnit) { RDebug::Log("[DebugMenu] Interstitial Closed" + pUnit); });
    _failedListener = events.InterstitialFailed.AddListener([](const std::string& pUnit, const std::string&) {
        RDebug::Log("[DebugMenu] Failed To Display Interstitial: " + pUnit);
    });
}

void DebugMenu::Unsubscribe() {
    if (!_subscribed) return;
    _subscribed = false;
    auto& events = Engine::AdMediation::Events();
    events.InterstitialLoaded.RemoveListener(_loadedListener);
    events.InterstitialClicked.RemoveListener(_clickedListener);
    events.InterstitialDismissed.RemoveListener(_dismissedListener);
    events.InterstitialFailed.RemoveListener(_failedListener);
}

// Stops listening at once instead of leaving it to OnDestroy, so an ad that loads after the menu
// was closed is not shown by it.
void DebugMenu::CloseMenu() {
    Unsubscribe();
    Engine::Destroy(gameObject());
}

void DebugMenu::AddOptions() {
    // The network is captured by copy: the list is a temporary that is gone after the loop, long
    // before a button is pressed.
    for (const TestNetwork& network : TestNetworks())
        AddDebugOption([this, network] { RequestTestAd(network); }, network.name + " Test Ad");
    AddDebugOption([this] { AddTokens(); }, "Add Tokens");
    AddDebugOption([this] { RemoveTokens(); }, "Remove Tokens");
    AddDebugOption([this] { CheckTokenBalance(); }, "Check Token Balance");
    AddDebugOption([this] { InjectPromo("SweepsOnly"); }, "Sweeps Promo Test");
    AddDebugOption([this] { InjectPromo("TokensOnly"); }, "Tokens Promo Test");
    AddDebugOption([this] { InjectPromo("BonusSweepsPath"); }, "Bonus Sweeps Path Test");
    AddDebugOption([this] { InjectPromo("DirectToGame"); }, "Direct To Game Promo");
    AddDebugOption([this] { InjectPromo("SweepsAndToken"); }, "Sweeps and Tokens Promo");
    AddDebugOption(
        [this] {
            // Read when the button is pressed, so a setting changed while the menu is open still
            // takes effect.
            const auto& settings = Engine::Settings::Instance();
            InjectPromo("BonusSweepsPath?gmt=" + settings.TextOr(MEMBER_TOKEN_SETTING, DEFAULT_MEMBER_TOKEN) +
                        "&emh=" + settings.TextOr(EMAIL_HASH_SETTING, DEFAULT_EMAIL_HASH));
        },
        "Auto Login Bonus Sweeps");
    AddDebugOption([this] { ForceCrash(); }, "Force Crash");
}

// Without a container no option is added, and a template that cannot be built is logged and
// skipped, so the other options still get their turn. A template without a button or a text is
// accepted; that part is left out.
void DebugMenu::AddDebugOption(std::function<void()> pFunction, const std::string& pText) {
    Engine::GameObject* container = _optionContainer.Get();
    if (!container) return;
    std::string error;
    Engine::GameObject* option =
        Engine::Template::InstantiateProps(_optionTemplate, container, "DebugMenu optionTemplate", &error);
    if (!option) {
        RDebug::LogError("[DebugMenu] " + error);
        return;
    }
    option->SetName(OptionName(pText));
    if (auto* button = option->GetComponent<Engine::Button>())
        button->onClick().AddListener(std::move(pFunction));
    option->SetActive(true);
    if (auto* label = option->GetComponentInChildren<Engine::Text>(true)) label->SetText(pText);
}

// This starts the loading; the listener added in Subscribe displays the ad when it arrives.
void DebugMenu::RequestTestAd(const TestNetwork& pNetwork) {
    RDebug::Log("[DebugMenu] Loading " + pNetwork.name + " test ad");
    Engine::AdMediation::RequestInterstitial(pNetwork.adUnit, "", "");
}

// ---- the token bank ----

RequestCallbackDelegate DebugMenu::Answer() {
    return RequestCallbackDelegate::Bound(
        this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
            ResponseHandler(pData, pSuccess, pDetails);
        });
}

// Copies the signed-in member's identity into a request and returns false, leaving the request
// untouched, when there is no API object or no member details. UserId is filled just for request
// types that have such a field, so one helper serves the credit, debit and balance requests. A
// true result also tells the caller that AuthDataManager::Existing() is not null, which is why the
// callers use it without a test.
template <class Request>
static bool DebugMenuFillMember(Request& pRequest) {
    AuthDataManager* api = AuthDataManager::Existing();
    const MemberDetailResponse* member = api ? api->GetMemberDetails() : nullptr;
    if (!member) return false;
    pRequest.Emh = member->EmailHash;
    pRequest.Gmt = member->GlobalMemberToken;
    pRequest.OnlineAccountToken = member->OnlineAccountToken;
    if constexpr (requires { pRequest.UserId; }) pRequest.UserId = member->CustId;
    return true;
}

// Does nothing without member details: no request is sent and no popup appears. RemoveTokens and
// CheckTokenBalance behave the same way.
void DebugMenu::AddTokens() {
    TokenCreditRequest request;
    if (!DebugMenuFillMember(request)) return;
    request.Amount = TOKEN_AMOUNT;
    request.Text1 = CREDIT_TEXT;
    AuthDataManager::Existing()->TokenCredit(request, Answer());
}

void DebugMenu::RemoveTokens() {
    TokenDebitRequest request;
    if (!DebugMenuFillMember(request)) return;
    request.Amount = TOKEN_AMOUNT;
    request.Text1 = DEBIT_TEXT;
    AuthDataManager::Existing()->TokenDebit(request, Answer());
}

void DebugMenu::CheckTokenBalance() {
    TokenBalanceRequest request;
    if (!DebugMenuFillMember(request)) return;
    AuthDataManager::Existing()->TokenBalance(request, Answer());
}

void DebugMenu::ResponseHandler(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
    const std::string text = ResponseText(pData, pSuccess, pDetails);
    RDebug::Log(text);
    // The mediator is gone after OnDestroy; an answer handled then is logged without a popup.
    if (_mediator)
        _mediator->RequestPopup(std::make_shared<PopupModalToken>(PopupName::PopupModal, nullptr, true,
                                                                  "Error!", text, "OK", ""));
}

// ---- promotions and the crash ----

void DebugMenu::InjectPromo(const std::string& pKeyAndQuery) {
    // Without a PromoManager the link is dropped, but the menu closes all the same.
    if (PromoManager* promo = PromoManager::Instance()) promo->AddPromoData(TestLink(pKeyAndQuery));
    CloseMenu();
}

void DebugMenu::ForceCrash() {
    RDebug::Log("[DebugMenu] Force Crash");
    // What the run wrote so far reaches its files before the process dies.
    Engine::Trace::Flush();
    Engine::PlayerPrefs::Save();
    // A null argument flushes all open output streams; death by a signal would lose what they
    // still buffer.
    std::fflush(nullptr);
    // The first signal goes to whatever handler is installed, so crash reporting gets exercised as
    // in a real crash.
    std::raise(SIGSEGV);
    // A handler that returned: die of the signal all the same.
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    // Ends the process even if the second signal did not, for instance because it is blocked.
    std::abort();
}

}  // namespace Obrin::QELWorld
