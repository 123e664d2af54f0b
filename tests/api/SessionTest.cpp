// The signed-in state: auto-login, sign-out, the stored keys, registration levels, the
// per-member entry count, and the ticket that is asked for when none is held.
#include <gtest/gtest.h>

#include "app/frame/PopupLiteRegToken.h"
#include "app/api/EncryptedPlayerPref.h"
#include "app/api/SessionKeys.h"
#include "app/api/StoredCredentials.h"
#include "app/frame/Notifications.h"
#include "app/frame/ViewToken.h"
#include "engine/store/PlayerPrefs.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"
#include "tests/api/support/ApiFixture.h"
#include "tests/api/support/ScriptedPeer.h"
#include "tests/support/TempFolder.h"

using namespace Obrin::QELWorld;
using namespace QelApiTest;
using N = Obrin::QELWorld::Notifications;

namespace {

// Each test makes its own member through the service and then judges the client from outside: by
// its getters, by the notifications recorded in _engine and by the requests recorded in _sent.
// Tests that compare whole lists or counts clear the notifications first, since setup steps such
// as SignIn would otherwise be counted too.
class SessionTest : public ApiFixture {
protected:
    // Signs the member in with the password, as the sign-in page does.
    void SignIn(const Member& pMember) {
        LoginRequest request;
        request.Em = pMember.Email;
        request.Password = pMember.Password;
        Captured reply;
        Api().Login(request, reply.Callback(), false);
        ASSERT_TRUE(RunUntilDone(reply));
        // A sign-in passes when the callback reports success and also carries no failure details;
        // one without the other fails here.
        ASSERT_TRUE(reply.success && !reply.details);
    }
    size_t Count(const std::string& pName) const {
        size_t count = 0;
        for (const auto& sent : _engine.notifications) count += sent.name == pName;
        return count;
    }
};

TEST_F(SessionTest, AutoLoginAtStartFetchesTheDetailsAndForgetsTheStoredPassword) {
    Member member = NewMember();
    // Planted beforehand, so that the HasCredentials check below shows AutoLogin removing
    // something that was there.
    StoredCredentials::Save(member.Email, member.Password);
    Captured reply;
    Api().AutoLogin(member.Emh, member.Gmt, true, reply.Callback());
    // No frame has been stepped yet, so this and the checks up to RunUntilDone see what AutoLogin
    // does before it returns. The client counts as logged in before the member details have
    // arrived.
    EXPECT_TRUE(Api().AutoLoggedIn());
    EXPECT_FALSE(Api().AutoLoggingIn());
    EXPECT_FALSE(StoredCredentials::HasCredentials());
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(SessionKeys::IS_LOGIN_KEY));
    EXPECT_EQ(EncryptedPlayerPref::GetValue(SessionKeys::AUTO_LOGIN_EMH_KEY), member.Emh);
    EXPECT_EQ(EncryptedPlayerPref::GetValue(SessionKeys::AUTO_LOGIN_GMT_KEY), member.Gmt);
    EXPECT_EQ(Count(N::VIEW_MANAGER_LOAD_VIEW), 0u) << "at start the splash leads on, not the sign-in";
    ASSERT_TRUE(RunUntilDone(reply));
    EXPECT_TRUE(reply.success);
    // The last path is taken because an access-token request, listed as "token", can precede the
    // details request.
    EXPECT_EQ(SentPaths().back(), "/v8/user/details/all");
    ASSERT_NE(Api().GetMemberDetails(), nullptr);
    // Level 2 is the one the table in TheRegistrationLevelFollowsTheLevelName gives for
    // MiniRegPlus.
    EXPECT_EQ(Api().CheckRegLevel(), 2);
    EXPECT_TRUE(Api().AutoLoggedIn());
    EXPECT_FALSE(Api().HasAuthTicket()) << "auto-login gives no ticket";
}

TEST_F(SessionTest, AutoLoginWhileRunningSignsOutFirstAndLoadsTheWorldMap) {
    Member first = NewMember("first"), second = NewMember("second");
    SignIn(first);
    bool autoLoggingInAtLogout = false;
    _engine.notifications.clear();
    // Notifications are delivered at once: the sign-out inside AutoLogin is seen while it runs.
    Mvc::Facade::Instance().SetSendObserver([&](const Mvc::Notification& pNotification) {
        // This observer takes the place of the harness's recorder, so it has to do the recording
        // as well; without the push_back the counts below would stay at 0. The flag is read inside
        // the logout notification because AutoLoggingIn() may be false again once AutoLogin has
        // returned.
        if (pNotification.GetName() == N::QEL_PLAYER_LOGOUT) autoLoggingInAtLogout = Api().AutoLoggingIn();
        _engine.notifications.push_back({pNotification.GetName(), pNotification.GetBody()});
    });
    Api().AutoLogin(second.Emh, second.Gmt, false, {});
    EXPECT_TRUE(autoLoggingInAtLogout);
    EXPECT_EQ(Count(N::QEL_PLAYER_LOGOUT), 1u);
    ASSERT_EQ(Count(N::VIEW_MANAGER_LOAD_VIEW), 1u);
    for (const auto& sent : _engine.notifications)
        if (sent.name == N::VIEW_MANAGER_LOAD_VIEW) {
            auto token = sent.body.As<ViewToken>();
            ASSERT_NE(token, nullptr);
            EXPECT_EQ(token->GetViewName(), ViewName::WorldMap);
            // Compared with a freshly built token rather than a fixed list, so the test keeps
            // holding when the default transition itself is changed.
            EXPECT_EQ(token->TransitionSteps(), ViewToken(ViewName::WorldMap, {}).TransitionSteps())
                << "the default transition";
        }
    // AutoLogin was given no callback here, so the wait is for the client to become idle instead
    // of for a reply.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Api().GMT(), second.Gmt);
    ASSERT_NE(Api().GetMemberDetails(), nullptr);
    // Checks that the details belong to the second member and are not left over from the first.
    EXPECT_EQ(Api().GetMemberDetails()->GlobalMemberToken, second.Gmt);

    // A link of the member already held changes nothing.
    _engine.notifications.clear();
    size_t sent = _sent.size();
    Api().AutoLogin(second.Emh, second.Gmt, false, {});
    EXPECT_TRUE(_engine.notifications.empty());
    // Compared right after the call without stepping a frame: the repeated link must neither
    // notify nor send anything on the spot.
    EXPECT_EQ(_sent.size(), sent);
}

TEST_F(SessionTest, SignOutForgetsTheMemberAndTellsTheServiceWithTheTicket) {
    Member member = NewMember();
    SignIn(member);
    _engine.notifications.clear();
    Captured reply;
    Api().Logout(reply.Callback());
    // Checked before any frame runs, so these two notifications, in this order, do not wait for
    // the service's answer. The same goes for the emptied state below, down to HasAuthTicket.
    EXPECT_EQ(_engine.NotificationNames(),
              (std::vector<std::string>{N::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL, N::QEL_PLAYER_LOGOUT}));
    EXPECT_EQ(Api().GetMemberDetails(), nullptr);
    EXPECT_TRUE(Api().EMH().empty());
    EXPECT_TRUE(Api().GMT().empty());
    EXPECT_FALSE(EncryptedPlayerPref::GetValue(SessionKeys::AUTO_LOGIN_EMH_KEY).has_value());
    EXPECT_FALSE(EncryptedPlayerPref::GetValue(SessionKeys::AUTO_LOGIN_GMT_KEY).has_value());
    EXPECT_FALSE(Api().HasAuthTicket());
    ASSERT_TRUE(RunUntilDone(reply));
    EXPECT_TRUE(reply.success);
    // The client no longer holds the ticket while this request is under way, yet the service must
    // still accept the sign-out.
    EXPECT_EQ(SentPaths().back(), "/v8/auth/logout");

    // Signed out already: both notifications, no request.
    _engine.notifications.clear();
    size_t sent = _sent.size();
    Api().Logout();
    // Gives a request that was merely queued the chance to leave, so that the unchanged count
    // below means none was made.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(_engine.NotificationNames(),
              (std::vector<std::string>{N::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL, N::QEL_PLAYER_LOGOUT}));
    EXPECT_EQ(_sent.size(), sent);
}

TEST_F(SessionTest, TheEntryCountIsKeptPerMemberUnderAHashOfTheEmailHash) {
    Member member = NewMember();
    std::vector<std::string> userIds;
    // The listener refers to a local of this test; TearDown removes it before the engine stops.
    AuthDataManager::SetUserIdListener([&](const std::string& pId) { userIds.push_back(pId); });
    SignIn(member);
    Api().SetSweepsEntries(3);
    SignIn(member);  // the same member again keeps the in-memory count and the user id
    EXPECT_EQ(Api().SweepsEntries(), 3);
    Api().Logout();
    // Sign-out resets the count in memory to 0 while the stored 3 stays, which is what the next
    // sign-in reads back.
    EXPECT_EQ(Api().SweepsEntries(), 0);
    SignIn(member);
    EXPECT_EQ(Api().SweepsEntries(), 3) << "signing in again reloads the stored count";
    // Three sign-ins announce two ids: the first one does, the repeat for the member already held
    // does not, and the one after the sign-out does again. The sign-out itself adds no entry.
    EXPECT_EQ(userIds, (std::vector<std::string>{member.Gmt, member.Gmt}));

    // Writes the preferences out, because the next line reads the file itself and not the values
    // in memory.
    Engine::PlayerPrefs::Save();
    std::string prefs = QelTest::ReadText(Engine::PlayerPrefs::File());
    EXPECT_NE(prefs.find(AuthDataManager::SweepsEntriesKey(member.Emh)), std::string::npos);
    EXPECT_EQ(prefs.find(member.Emh), std::string::npos) << "the preference file holds no e-mail hash";
    // 64 characters is also the length of the digests that KeyHashTest expects from Sha256Hex.
    EXPECT_EQ(AuthDataManager::SweepsEntriesKey(member.Emh).size(), 64u);
}

TEST_F(SessionTest, AskingForTheTicketWithoutOneSignsOutAndOpensTheSignIn) {
    Member member = NewMember();
    // Auto-login is the way to have a member without a ticket, as the first test shows.
    Api().AutoLogin(member.Emh, member.Gmt, true, {});
    ASSERT_TRUE(RunUntilIdle());
    _engine.notifications.clear();
    // Asking is not a plain read: with no ticket held it returns nothing and signs the member out
    // in the same call.
    EXPECT_FALSE(Api().GetLastAuthTicket().has_value());
    EXPECT_TRUE(Api().GMT().empty());
    // The first two entries are the pair that Logout sends; the other two close the popups again
    // and open the sign-in popup, whose token is the body of the last one.
    EXPECT_EQ(_engine.NotificationNames(),
              (std::vector<std::string>{N::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL, N::QEL_PLAYER_LOGOUT,
                                        N::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL,
                                        N::POPUP_MANAGER_REQUEST_LOAD_POPUP}));
    auto token = _engine.notifications.back().body.As<PopupLiteRegToken>();
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->GetPopupName(), PopupName::PopupLiteReg);
    EXPECT_EQ(token->state, LiteRegState::SignIn);
}

// ---- member details of every shape, from a scripted peer ----

class MemberShapeTest : public ApiFixture {
protected:
    // Runs inside SetUp between the start of the service and that of the engine, because the peer
    // needs the service's certificate files and the engine needs the peer's address.
    std::vector<std::string> AppSettings() override {
        _peer = std::make_unique<ScriptedPeer>(_service->DataDir());
        _peer->Answer("POST", "/v8/user/details/all",
                      [this](const httplib::Request&, httplib::Response& pRes) {
                          // The handler runs on a thread of the peer's server while Fetch writes
                          // _details on the test's thread, so both take the lock.
                          std::lock_guard<std::mutex> lock(_mutex);
                          pRes.set_content(_details, "application/json");
                      });
        // EXPECT instead of ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(_peer->Start());
        return _peer->AppSettings();
    }
    void TearDown() override {
        // The engine stops first, so the client has no request left when its peer goes. The peer
        // is dropped here and not left to the destructor: _mutex and _details are declared after
        // it and would be destroyed before it, while its handler still uses them.
        ApiFixture::TearDown();
        _peer.reset();
    }
    void Fetch(const std::string& pDetails) {
        {
            // The lock ends with this block. Held across RunUntilDone, it would keep the handler
            // waiting and the reply would never come.
            std::lock_guard<std::mutex> lock(_mutex);
            _details = pDetails;
        }
        Captured reply;
        Api().GetDetails({}, reply.Callback());
        ASSERT_TRUE(RunUntilDone(reply));
        ASSERT_TRUE(reply.success);
    }
    // pRegistrations is inserted as raw JSON, so "null" becomes a JSON null and not a text.
    // Details("Gold", "[]", false) gives
    // {"RF":{"MemberDetailResponse":{"RegLevel":"Gold"},"RegistrationStatusResponses":[]}}.
    static std::string Details(const std::string& pLevel, const std::string& pRegistrations,
                               bool pSubscriptions) {
        std::string rf = R"({"MemberDetailResponse":{"RegLevel":")" + pLevel +
                         R"("},"RegistrationStatusResponses":)" + pRegistrations;
        if (pSubscriptions) rf += R"(,"SubscriptionStatusResponses":[{"SubscriptionCode":"QELCOM"}])";
        return R"({"RF":)" + rf + "}}";
    }
    size_t Count(const std::string& pName) const {
        size_t count = 0;
        for (const auto& sent : _engine.notifications) count += sent.name == pName;
        return count;
    }
    static std::string Registration(const std::string& pCode, const std::string& pDate) {
        return R"([{"CblCode":")" + pCode + R"(","DateCreated":")" + pDate + R"("}])";
    }

    std::unique_ptr<ScriptedPeer> _peer;
    std::mutex _mutex;
    std::string _details;
};

TEST_F(MemberShapeTest, TheRegistrationLevelFollowsTheLevelName) {
    // Level names are matched exactly, case included: "FullReg" is 3 but "fullreg" is -1, like any
    // unknown name in the table.
    const std::pair<const char*, int> cases[] = {{"MiniReg", 1}, {"MiniRegPlus", 2}, {"FullReg", 3},
                                                 {"Gold", -1},   {"", -1},           {"fullreg", -1}};
    EXPECT_EQ(Api().CheckRegLevel(), -1) << "without member details";
    std::vector<size_t> announced;
    for (const auto& [name, level] : cases) {
        SCOPED_TRACE(name);
        Fetch(Details(name, "[]", true));
        // One more frame after the reply, so that an announcement made on the next frame is still
        // counted in this round.
        _engine.StepFrame();
        EXPECT_EQ(Api().CheckRegLevel(), level);
        announced.push_back(Count(N::QEL_REG_LEVEL_CHANGED));
    }
    // Running totals, not counts per case. The level goes from -1 to 1, 2, 3 and back to -1 for
    // "Gold", which makes four changes; the last two cases stay at -1 and add none.
    EXPECT_EQ(announced, (std::vector<size_t>{1, 2, 3, 4, 4, 4})) << "only changes are announced";
}

TEST_F(MemberShapeTest, AnAppRegistrationCountsOnceItIsThreeDaysOld) {
    auto daysAgo = [](int pDays) {
        // Whole days are taken as 24 hours each in UTC, so a change of the local clock cannot
        // shift a case across the limit.
        auto when = DateTime::Now().Utc - std::chrono::hours(24 * pDays);
        return DateTime::FromUtc(std::chrono::time_point_cast<std::chrono::microseconds>(when)).ToString();
    };
    struct Case {
        const char* name;
        std::string details;
        bool expected;
    };
    // Cases that expect false for a reason other than age use a date ten days back, so age cannot
    // be what fails them. A date that cannot be read counts as old enough, whereas a missing
    // subscription list or null registrations give false.
    const Case cases[] = {
        {"four days old", Details("FullReg", Registration("QELWORLDAPP", daysAgo(4)), true), true},
        {"one day old", Details("FullReg", Registration("QELWORLDAPP", daysAgo(1)), true), false},
        {"another channel", Details("FullReg", Registration("WEB", daysAgo(10)), true), false},
        {"a date that cannot be read", Details("FullReg", Registration("QELWORLDAPP", "soon"), true), true},
        {"no subscription list", Details("FullReg", Registration("QELWORLDAPP", daysAgo(10)), false), false},
        {"no registrations", Details("FullReg", "null", true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fetch(c.details);
        // The result runs opposite to what the method's name suggests: four days old gives true,
        // one day old gives false.
        EXPECT_EQ(Api().IsMemberStartDateWithinThreeDays(), c.expected);
    }
}

}  // namespace
