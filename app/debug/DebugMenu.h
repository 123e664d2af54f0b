#pragma once
// The testers' panel of development builds, opened from the side menu: a test interstitial of
// each of the six test ad units, a credit and a debit of 100 tokens and the balance at the
// service, the test promotion links handed to the promotions manager, and a real crash for the
// crash reporter. Each answer of the service is shown in the message dialog.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/api/RequestCallbackDelegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Props.h"

namespace Engine {
class Button;
}  // namespace Engine

namespace Obrin::QELWorld {

class DebugMenuMediator;

class DebugMenu : public Engine::Component {
public:
    static constexpr const char* TEMPLATE_PATH = "UI/Hud/DebugMenu";
    static constexpr int TOKEN_AMOUNT = 100;
    static constexpr const char* CREDIT_TEXT = "test credit";
    static constexpr const char* DEBIT_TEXT = "test debit";
    static constexpr const char* PROMO_PATH = "/100/promo?promo-key=";

    // The settings of the test setup, with the defaults below.
    static constexpr const char* AD_UNITS_SETTING = "debug.testAdUnits";
    static constexpr const char* PROMO_HOST_SETTING = "debug.promoHost";
    static constexpr const char* MEMBER_TOKEN_SETTING = "debug.testMemberToken";
    static constexpr const char* EMAIL_HASH_SETTING = "debug.testEmailHash";
    static constexpr const char* DEFAULT_MEMBER_TOKEN = "5b0e7c1a-93d4-4f26-8a1b-2c6e9d0f4a37";
    static constexpr const char* DEFAULT_EMAIL_HASH =
        "9f2c4e6a8b0d1f3e5a7c9e1b3d5f7a9c0e2b4d6f8a1c3e5b7d9f0a2c4e6b8d0f";

    struct TestNetwork {
        std::string name;
        std::string adUnit;
    };
    // The six networks of the mediation setup, each with its test unit (from the setting when
    // it names six units, comma-separated).
    static std::vector<TestNetwork> TestNetworks();
    // The promotion host's address + PROMO_PATH + pKey.
    static std::string TestLink(const std::string& pKey);
    // The text of a token answer (empty for an answer of another kind).
    static std::string ResponseText(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails);

    // An option's node name: its label without spaces ("Force Crash": "ForceCrash"), so that
    // scripts can name it.
    static std::string OptionName(const std::string& pLabel);
    // A button from the option template under the container, running pFunction, labelled pText.
    void AddDebugOption(std::function<void()> pFunction, const std::string& pText);
    void CloseMenu();

    void RequestTestAd(const TestNetwork& pNetwork);
    void AddTokens();
    void RemoveTokens();
    void CheckTokenBalance();
    void InjectPromo(const std::string& pKeyAndQuery);
    [[noreturn]] void ForceCrash();

    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void Unsubscribe();
    void AddOptions();
    void ResponseHandler(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails);
    RequestCallbackDelegate Answer();

    Engine::Props _optionTemplate;
    Engine::Weak<Engine::GameObject> _optionContainer;
    Engine::Weak<Engine::Button> _closeButton;
    int _closeListener = 0;
    int _loadedListener = 0, _clickedListener = 0, _dismissedListener = 0, _failedListener = 0;
    bool _subscribed = false;
    std::shared_ptr<DebugMenuMediator> _mediator;
};

}  // namespace Obrin::QELWorld
