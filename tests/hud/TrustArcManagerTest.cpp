// The ad-preference page's address: the privacy service's host (its setting, or the member
// service's origin), the page's path and the access values in their query order, each a setting
// with a value of its own when the settings leave it out.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/hud/HudLibrary.h"
#include "app/hud/TrustArcManager.h"
#include "app/messages/ApiConstants.h"
#include "engine/core/Settings.h"

using Obrin::QELWorld::ApiConstants;
using Obrin::QELWorld::ApiSettings;
using Obrin::QELWorld::TrustArcManager;

namespace {

class TrustArcManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Obrin::QELWorld::HudLibrary().declareSettings();
        Service("https://127.0.0.1:8443/");
    }
    void TearDown() override {
        Engine::Settings::Instance().ClearValues();
        ApiConstants::Configure({});
    }
    static void Service(const std::string& pBaseUrl) {
        ApiSettings settings;
        settings.BaseUrl = pBaseUrl;
        ApiConstants::Configure(settings);
    }
    // ASSERT_TRUE needs a function that returns void, and its failure leaves only Set: the test
    // body goes on, so a refused assignment also shows up as a wrong address further down.
    static void Set(const std::string& pAssignment) {
        std::string error;
        ASSERT_TRUE(Engine::Settings::Instance().ApplyAssignment(pAssignment, &error)) << error;
    }
};

TEST_F(TrustArcManagerTest, TheAddressCarriesTheClientTheTokensAnEmptyDeviceIdAndTheAppInThatOrder) {
    // No trustarc setting is applied yet, so this is the fallback for each part. The base URL ends
    // in a slash and the page's path starts with one, yet the address has just one between them.
    EXPECT_EQ(TrustArcManager::GetURL(),
              "https://127.0.0.1:8443/mobile/preferences/pub/sol?pid=oio64"
              "&aid=" +
                  std::string(TrustArcManager::TRUSTE_ACCESS_TOKEN) +
                  "&cid=" + TrustArcManager::TRUSTE_REFRESH_TOKEN + "&gaid=&uid=qelworldapp01");

    // The host setting takes the place of the service's origin, and its trailing slash is dropped
    // in the same way.
    Set("trustarc.host=https://consent.privacy.test/");
    Set("trustarc.clientId=abc12");
    Set("trustarc.accessToken=11111111-2222-3333-4444-555555555555");
    Set("trustarc.refreshToken=66666666-7777-8888-9999-000000000000");
    Set("trustarc.appId=zz9plural9z9a");
    EXPECT_EQ(TrustArcManager::GetURL(),
              "https://consent.privacy.test/mobile/preferences/pub/sol?pid=abc12"
              "&aid=11111111-2222-3333-4444-555555555555&cid=66666666-7777-8888-9999-000000000000"
              "&gaid=&uid=zz9plural9z9a");
}

TEST_F(TrustArcManagerTest, TheBuiltInValuesHaveTheFormsThePrivacyServiceExpects) {
    auto isUuid = [](const std::string& pText) {
        if (pText.size() != 36) return false;
        for (size_t i = 0; i < pText.size(); ++i) {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // One comparison refuses both a missing dash and a stray one. With the length fixed at
            // 36, dashes at 8, 13, 18 and 23 leave groups of 8, 4, 4, 4 and 12 hex digits.
            if (dash != (pText[i] == '-')) return false;
            if (!dash && !std::isxdigit(static_cast<unsigned char>(pText[i]))) return false;
        }
        return true;
    };
    EXPECT_TRUE(isUuid(TrustArcManager::TRUSTE_ACCESS_TOKEN));
    EXPECT_TRUE(isUuid(TrustArcManager::TRUSTE_REFRESH_TOKEN));
    const std::string app = TrustArcManager::TRUSTE_APP_ID;
    EXPECT_EQ(app.size(), 13u);
    EXPECT_EQ(app.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
}

TEST_F(TrustArcManagerTest, WithoutAHostSettingThePageIsOnTheMemberServicesOrigin) {
    // An origin keeps the scheme, host and port, with the brackets of an IPv6 host, and loses the
    // path: /api/v8/ disappears. Text without an origin gives an empty string.
    const std::vector<std::pair<std::string, std::string>> CASES = {
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443"},
        {"https://members.example/api/v8/", "https://members.example"},
        {"https://[::1]:9000/", "https://[::1]:9000"},
        {"", ""},
        {"not an address", ""},
    };
    for (const auto& [base, origin] : CASES) {
        SCOPED_TRACE(base);
        Service(base);
        EXPECT_EQ(TrustArcManager::Origin(base), origin);
        EXPECT_EQ(TrustArcManager::MobileHost(), origin);
    }
}

}  // namespace
