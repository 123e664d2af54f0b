// Text forms and the address settings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/messages/Messages.h"

using namespace Obrin::QELWorld;

TEST(TextForms, AddressSuggestionHasThreeOrFourLines) {
    AddressSuggestion s;
    // Without an address the result is empty, not a set of blank lines.
    EXPECT_EQ(s.ToString(), "");
    s.Address.emplace();
    s.Address->AddressLine1 = "12 MAIN ST";
    s.Address->City = "SPRINGFIELD";
    s.Address->State = "IL";
    s.Address->ZipCode = "62701";
    // City and state share a line. The empty AddressLine2 is left out altogether, so there is no
    // blank second line; once it is set below, it goes between the street and the city.
    EXPECT_EQ(s.ToString(), "12 MAIN ST\nSPRINGFIELD, IL\n62701");
    s.Address->AddressLine2 = "APT 4";
    EXPECT_EQ(s.ToString(), "12 MAIN ST\nAPT 4\nSPRINGFIELD, IL\n62701");
}

TEST(TextForms, SubscriptionCodesAreJoined) {
    // A missing list gives an empty text. With three codes below there are two commas and none at
    // the end.
    EXPECT_EQ(MemberDetailStatusResponse::GetSubCodes(std::nullopt), "");
    std::vector<SubscriptionStatusResponse> subs(3);
    subs[0].SubscriptionCode = "QELCOM";
    subs[1].SubscriptionCode = "TWIRLO";
    subs[2].SubscriptionCode = "RAFFO";
    EXPECT_EQ(MemberDetailStatusResponse::GetSubCodes(subs), "QELCOM,TWIRLO,RAFFO");
}

TEST(TextForms, PromoLogInfo) {
    PromoResponse r;
    r.errorCode = 0;
    r.errorDescription = "OK";
    // With neither list set, the text is just these two lines, without a line break at the end.
    EXPECT_EQ(r.LogInfo(), "Error Code: 0\nError Description: OK");
    Transaction t;
    t.transactionType = "qel_tokens";
    t.responseData.emplace();
    t.responseData->header_copy = "Bonus!";
    t.responseData->tokens = 500;
    LaunchActivity a;
    a.type = "deeplink";
    a.launchActivityParams.emplace();
    a.launchActivityParams->location = "UnlockedDestination";
    r.transactions = std::vector<Transaction>{t};
    r.launchActivities = std::vector<LaunchActivity>{a};
    // Each transaction and each activity starts after a blank line, with its details indented by
    // two spaces. Transactions come before activities.
    EXPECT_EQ(r.LogInfo(),
              "Error Code: 0\nError Description: OK\n\nTransaction: qel_tokens\n  Header Copy: Bonus!"
              "\n  Tokens: 500\n\nLaunch Activity: deeplink\n  Location: UnlockedDestination");
}

TEST(ApiSettingsTest, SettingsAndUrls) {
    ApiSettings prod;
    auto rejected =
        prod.Apply({"api.baseUrl=https://127.0.0.1:8443/", "api.imageUrl=https://127.0.0.1:8443/img/",
                    "api.promoUrl=https://127.0.0.1:8443/api/1.0/", "api.clientId=abcdefgh",
                    "api.clientSecret=0123456789abcdef0123456789abcdef", "api.caFile=/tmp/ca.pem",
                    "api.unknown=1", "garbage"});
    // Apply carries on past entries it cannot use and returns them in the order given: an unknown
    // setting by its key alone, and an entry without an equals sign as a whole. The good entries
    // still take effect, as the next check shows.
    EXPECT_EQ(rejected, (std::vector<std::string>{"api.unknown", "garbage"}));
    EXPECT_TRUE(prod.Validate().empty());
    ApiSettings qa = prod;
    // Changing one value makes the two sets distinguishable, so the checks below can tell that
    // GetClientSecret takes the first set and CLIENT_SECRET_QA the second.
    qa.ClientSecret = "ffffffffffffffffffffffffffffffff";
    ApiConstants::Configure(prod, qa);
    // The version goes between the base address and the endpoint here, while the image and promo
    // addresses below are joined to their paths without it. The bases end in a slash.
    EXPECT_EQ(ApiConstants::BuildUrl(Endpoints::GAME_LOAD), "https://127.0.0.1:8443/v8/game/load");
    EXPECT_EQ(ApiConstants::BuildImageUrl("worlds/1/tile.png"),
              "https://127.0.0.1:8443/img/worlds/1/tile.png");
    EXPECT_EQ(ApiConstants::BuildPromoUrl(Endpoints::PROMO_CHECK),
              "https://127.0.0.1:8443/api/1.0/app/check-promo");
    EXPECT_EQ(ApiConstants::GetClientId(), "abcdefgh");
    EXPECT_EQ(ApiConstants::GetClientSecret(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(ApiConstants::CLIENT_SECRET_QA(), "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(ApiConstants::GetCaFile(), "/tmp/ca.pem");
    EXPECT_EQ(ApiConstants::DO_NOT_SELL_LINK(), "https://127.0.0.1:8443/do-not-sell");

    // The password addresses are not part of Configure and are empty until SetPasswordUrls gives
    // them, in the order create, reset, PSTSUP. They are shared by the whole process, so this
    // check needs them not to have been set earlier.
    EXPECT_EQ(ApiConstants::PASSWORD_CREATE_URL(), "");
    ApiConstants::SetPasswordUrls("m", "r", "p");
    EXPECT_EQ(ApiConstants::PASSWORD_CREATE_URL(), "m");
    EXPECT_EQ(ApiConstants::PASSWORD_RESET_URL(), "r");
    EXPECT_EQ(ApiConstants::PASSWORD_PSTSUP_URL(), "p");

    ApiSettings bad;
    bad.BaseUrl = "http://x";
    bad.ClientId = "ABCDEFGH";
    bad.ClientSecret = "xyz";
    // Validate collects its complaints instead of stopping at the first one. Besides the three
    // values given here, the image and promo addresses were never set.
    EXPECT_EQ(bad.Validate().size(), 5u);
    EXPECT_STREQ(ApiConstants::VERSION, "v8");
    EXPECT_EQ(ApiConstants::SILVER_USER_RESPONSE_CODE, 92003);
    EXPECT_EQ(ApiConstants::SILVER_USER_SIGN_IN_RESPONSE_CODE, 61352);
}

TEST(ApiSettingsTest, TheDataFolderSetsAndTheClientFile) {
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/Data/Api.json");
    std::stringstream text;
    text << in.rdbuf();
    ApiSettings prod, qa;
    std::string error;
    ASSERT_TRUE(ApiSettings::ReadSets(text.str(), prod, qa, &error)) << error;
    EXPECT_EQ(prod.BaseUrl, "https://127.0.0.1:8443/");
    EXPECT_EQ(prod.PromoUrl, "https://127.0.0.1:8443/api/1.0/");
    EXPECT_FALSE(qa.BaseUrl.empty());
    EXPECT_TRUE(prod.ClientSecret.empty()) << "no secret in the data folder";

    // The client file supplies the secret that the data folder leaves out, and only then does the
    // production set pass Validate.
    ASSERT_TRUE(prod.ApplyClientFile(
        R"({"client_id":"qwertyui","client_secret":"00112233445566778899aabbccddeeff"})", &error));
    EXPECT_TRUE(prod.Validate().empty());
    EXPECT_EQ(prod.ClientId, "qwertyui");
    // A client file has to hold both the id and the secret; the id alone is refused.
    EXPECT_FALSE(prod.ApplyClientFile(R"({"client_id":"qwertyui"})", &error));
    ApiSettings fromFile;
    // Naming no client file is a valid setup and counts as success. Once a file is named, failing
    // to read it is an error, as the next steps show.
    EXPECT_TRUE(fromFile.LoadClientFile(&error)) << "no client file named";
    ASSERT_TRUE(fromFile.Set("api.clientFile", "/nonexistent/client.json"));
    EXPECT_FALSE(fromFile.LoadClientFile(&error));
    EXPECT_TRUE(fromFile.ClientSecret.empty());
    EXPECT_EQ(prod.ClientSecret, "00112233445566778899aabbccddeeff") << "a bad file changes nothing";

    struct Case {
        const char* Name;
        const char* Text;
    };
    // Each text breaks one rule: it must parse, each set must be an object, its keys must be known
    // settings, and their values must be text.
    const Case bad[] = {
        {"not JSON", "{"},
        {"a set that is no object", R"({"production":"x"})"},
        {"an unknown key", R"({"production":{"api.base":"https://h/"}})"},
        {"a value that is no text", R"({"test":{"api.baseUrl":5}})"},
    };
    for (const auto& c : bad) {
        // Each case works on copies of the good sets, so the comparison below shows that a refused
        // text leaves the base address as it was, and no case can affect the next.
        ApiSettings p = prod, q = qa;
        EXPECT_FALSE(ApiSettings::ReadSets(c.Text, p, q, &error)) << c.Name;
        EXPECT_EQ(p.BaseUrl, prod.BaseUrl) << c.Name;
        EXPECT_FALSE(error.empty()) << c.Name;
    }
}
