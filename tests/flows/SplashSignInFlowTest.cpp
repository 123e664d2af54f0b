// Sign-in at start in the booted app: the four cases in their order of precedence, over launches
// that share one state folder.
#include <gtest/gtest.h>

#include "app/api/AuthDataManager.h"
#include "app/api/StoredCredentials.h"
#include "app/promo/PromoManager.h"
#include "tests/flows/support/AppFlow.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// These strings have the form MemberRequests() returns: method, path and status. The tests compare
// the whole list, so an extra, missing or repeated request fails them.
const std::string SPLASH_LOGIN = "POST /v8/auth/login 200";
const std::string DETAILS = "POST /v8/user/details/all 200";

using SplashSignInFlowTest = AppFlow;

TEST_F(SplashSignInFlowTest, RememberedCredentialsSignInDuringTheSplashThenHomeIsShown) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("remember"));
    std::string out;
    // The command runs before the launch and shares its state folder, which is how the app finds
    // the credentials at the splash.
    ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out),
              0)
        << out;

    Launch();
    ASSERT_TRUE(RunToHome());
    EXPECT_EQ(MemberRequests(), (std::vector<std::string>{SPLASH_LOGIN}));
    // Find gives a position in the trace, negative when nothing matches. Once login is known to be
    // at least 0, home > login also proves that the Home line exists.
    int login = Find("http", "path", "/v8/auth/login");
    int home = Find("view", "name", "Home");
    ASSERT_GE(login, 0);
    EXPECT_GT(home, login) << "the sign-in ends before the splash leads on";
    ASSERT_NE(AuthDataManager::Existing(), nullptr);
    ASSERT_NE(AuthDataManager::Existing()->GetMemberDetails(), nullptr);
    EXPECT_EQ(AuthDataManager::Existing()->GMT(), member.Gmt);
    EXPECT_TRUE(AuthDataManager::Existing()->HasAuthTicket());

    // After a sign-out nobody is signed in at the next start.
    Quit();
    // The app has quit before the logout changes the state folder, and the next launch reads what
    // is left there. The request list below is empty although the first launch signed in, so it
    // covers the current launch only.
    ASSERT_EQ(Account({"logout"}, &out), 0) << out;
    Launch();
    ASSERT_TRUE(RunToHome());
    EXPECT_TRUE(MemberRequests().empty());
    EXPECT_EQ(AuthDataManager::Instance()->GetMemberDetails(), nullptr);
    EXPECT_TRUE(AuthDataManager::Instance()->GMT().empty());
}

TEST_F(SplashSignInFlowTest, AWrongStoredPasswordFailsOnceAndIsNotTriedAgain) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("wrong"));
    // Saves the bad password from the launch callback, ahead of the splash sign-in that reads it.
    Launch([&] { StoredCredentials::Save(member.Email, "not-the-password"); });
    ASSERT_TRUE(RunToHome());
    // The status alone cannot tell a refusal from a sign-in, so the checks below look at the
    // member details and the stored state as well.
    EXPECT_EQ(MemberRequests(), (std::vector<std::string>{SPLASH_LOGIN}))
        << "a refused sign-in is still a 200 reply";
    // Returns false because the refused credentials are no longer available for another try. The
    // second launch confirms this across a restart by sending no member request.
    EXPECT_FALSE(StoredCredentials::SignInAtStart());
    EXPECT_EQ(AuthDataManager::Existing()->GetMemberDetails(), nullptr);

    Launch();
    ASSERT_TRUE(RunToHome());
    EXPECT_TRUE(MemberRequests().empty());
}

TEST_F(SplashSignInFlowTest, TheStoredMemberIdentifiersSignInWithoutAPassword) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("auto"));
    std::string out;
    // Leaving out --remember is the difference from the first test. The start then asks for the
    // member details by the stored identifiers and makes no login request.
    ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password}, &out), 0) << out;

    Launch();
    ASSERT_TRUE(RunToHome());
    EXPECT_EQ(MemberRequests(), (std::vector<std::string>{DETAILS}));
    AuthDataManager* api = AuthDataManager::Existing();
    ASSERT_NE(api, nullptr);
    EXPECT_TRUE(api->AutoLoggedIn());
    ASSERT_NE(api->GetMemberDetails(), nullptr);
    EXPECT_EQ(api->GetMemberDetails()->GlobalMemberToken, member.Gmt);
    EXPECT_EQ(api->CheckRegLevel(), 2);
}

TEST_F(SplashSignInFlowTest, LaunchLinkSignInDataComesBeforeStoredCredentials) {
    // Two separate members are needed to see which source won: the GMT after the launch must be
    // the linked one, although the other member's password is stored.
    QelApiTest::Member stored = _service->SignUp(QelApiTest::UniqueEmail("stored"));
    QelApiTest::Member linked = _service->SignUp(QelApiTest::UniqueEmail("linked"));
    std::string out;
    ASSERT_EQ(Account({"login", "--email", stored.Email, "--password", stored.Password, "--remember"}, &out),
              0)
        << out;

    // The link data has to be in place before the splash looks for it, hence the launch callback.
    Launch([&] { ASSERT_TRUE(PromoManager::Create()->SetAutoLoginData(linked.Emh, linked.Gmt)); });
    ASSERT_TRUE(RunToHome());
    // A sign-in with the stored password would appear as SPLASH_LOGIN, so this single details
    // request shows that the link data was used and the password was not tried afterwards.
    EXPECT_EQ(MemberRequests(), (std::vector<std::string>{DETAILS}));
    EXPECT_FALSE(PromoManager::Instance()->AutoLoginDataAvailable) << "the data is used once";
    AuthDataManager* api = AuthDataManager::Existing();
    ASSERT_NE(api->GetMemberDetails(), nullptr);
    EXPECT_EQ(api->GMT(), linked.Gmt);
    EXPECT_FALSE(StoredCredentials::HasCredentials()) << "auto-login forgets the stored password";

    // The linked member is the one remembered now.
    Launch();
    // No link data is given to this launch, so the linked member's GMT can only come from what the
    // previous launch stored.
    ASSERT_TRUE(RunToHome());
    EXPECT_EQ(MemberRequests(), (std::vector<std::string>{DETAILS}));
    EXPECT_EQ(AuthDataManager::Existing()->GMT(), linked.Gmt);
}

TEST_F(SplashSignInFlowTest, LaunchLinkDataOfTheWrongFormIsIgnored) {
    Launch([&] {
        PromoManager* promo = PromoManager::Create();
        // Each row breaks one rule while its other half is well formed: an identifier that is too
        // short, a text that is no UUID, 64 characters of which the last, g, is not hexadecimal,
        // and a UUID whose last group has 11 digits instead of 12.
        const std::pair<std::string, std::string> wrong[] = {
            {"short", "00000000-0000-4000-8000-000000000000"},
            {std::string(64, 'a'), "not-a-uuid"},
            {std::string(63, 'a') + "g", "00000000-0000-4000-8000-000000000000"},
            {std::string(64, 'a'), "00000000-0000-4000-8000-00000000000"},
        };
        for (const auto& [emh, gmt] : wrong)
            EXPECT_FALSE(promo->SetAutoLoginData(emh, gmt)) << emh << " " << gmt;
        // Checked after all four rows, so no rejected pair may have left the flag set; the splash
        // would otherwise try to sign in with it.
        EXPECT_FALSE(promo->AutoLoginDataAvailable);
    });
    ASSERT_TRUE(RunToHome());
    EXPECT_TRUE(MemberRequests().empty());
}

}  // namespace
