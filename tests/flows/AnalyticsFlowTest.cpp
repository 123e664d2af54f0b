// Usage and attribution events of the booted app reach the real service's analytics sink: in
// order, with the member's attributes, each exactly once across a stretch without the service,
// and nothing secret lands in clear in the logs, the trace or the state folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/AuthDataManager.h"
#include "app/frame/AnalyticsToken.h"
#include "app/frame/Notifications.h"
#include "app/views/ViewManager.h"
#include "engine/platform/AdMediation.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "mvc/Facade.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/TempFolder.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// Runs the app inside the test process and compares what it tracks with what the service's test
// sink received.
class AnalyticsFlowTest : public AppFlow {
protected:
    // Sends the app straight to the map once the splash ends, which is the view RunToMap waits
    // for.
    std::vector<std::string> LaunchSettings() const override { return {"scaffold.viewAfterSplash=WorldMap"}; }

    // Called before Launch, so the remembered session is already stored when the app starts.
    void SignIn() {
        _member = _service->SignUp(QelApiTest::UniqueEmail("analytics"));
        ASSERT_FALSE(_member.Ticket.empty());
        std::string out;
        ASSERT_EQ(Account({"login", "--email", _member.Email, "--password", _member.Password, "--remember"}, &out), 0)
            << out;
    }
    // Waits for the transition to finish as well, since the name of the current view alone does
    // not show that the map has settled.
    bool RunToMap() {
        return RunUntil(
            [] { return ViewManager::CurrentViewName() == ViewName::WorldMap && !ViewManager::CurrentlyTransitioning(); });
    }

    // What the sink holds, read through the app's own web requests while it runs.
    Json Sink() {
        auto request = std::make_shared<Engine::WebRequest>(Engine::WebRequest::GET, _service->Url() + "test/analytics");
        // Shorter than the wait of 10 below, so a request without an answer can end by its own
        // timeout before the wait gives up.
        request->SetTimeout(5);
        Engine::WebRequestSystem::Default().Send(request);
        // The request is served by the app's own loop, so the app has to keep running while the
        // test waits.
        EXPECT_TRUE(RunUntil([&] { return request->IsDone(); }, 10));
        // With exceptions turned off, text that is not JSON gives a discarded value, which is no
        // object and so leads to an empty list.
        Json body = Json::parse(request->ResponseText(), nullptr, false);
        return body.is_object() ? body["records"] : Json::array();
    }
    // The events of one client, in the order the sink took them.
    static std::vector<std::string> Events(const Json& pRecords, const std::string& pClient) {
        std::vector<std::string> names;
        for (const Json& record : pRecords)
            if (record.value("client", "") == pClient) names.push_back(record.value("event", ""));
        return names;
    }
    // Tracking is asynchronous, so this asks the sink up to 40 times and lets the app run for a
    // short while after each miss. pCount is a minimum: more events than that also count as
    // success.
    bool RunUntilSinkHas(const std::string& pClient, const std::string& pEvent, size_t pCount = 1) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            auto names = Events(Sink(), pClient);
            if (static_cast<size_t>(std::count(names.begin(), names.end(), pEvent)) >= pCount) return true;
            // The condition is never met, so this simply lets the app run for the given time.
            RunUntil([] { return false; }, 0.5);
        }
        return false;
    }
    // Goes through the same notification as the app's own code, so the whole path from the facade
    // to the sink is covered.
    static void Track(const std::string& pName, AnalyticsParams pParams = {}) {
        Mvc::Facade::Instance().SendNotification(Notifications::TRACK_EVENT,
                                                  Mvc::Body(std::make_shared<AnalyticsToken>(pName, pParams)));
    }

    QelApiTest::Member _member;
};

TEST_F(AnalyticsFlowTest, AMembersMapVisitReachesTheSinkWithItsAttributesAndNoSecretInClear) {
    SignIn();
    Launch();
    ASSERT_TRUE(RunToMap());
    // As after a registration step: the map asks for the segments and sends the attributes.
    Mvc::Facade::Instance().SendNotification(Notifications::QEL_REG_LEVEL_CHANGED);
    ASSERT_TRUE(RunUntilSinkHas("analytics", "UserAttributes"));
    ASSERT_TRUE(RunUntilSinkHas("attribution", "Hub_Load"));
    Track("Sweep_Start", {{"Name", "Forest Sweeps"}, {"World", "World 1"}});
    Track("");  // a token without a name sends nothing
    ASSERT_TRUE(RunUntilSinkHas("analytics", "Sweep_Start"));

    Json records = Sink();
    auto analytics = Events(records, "analytics");
    // Looks for the first Hub_Load; the assertion that follows makes sure its position is a real
    // one before it is compared.
    auto hub = std::find(analytics.begin(), analytics.end(), "Hub_Load");
    ASSERT_NE(hub, analytics.end());
    EXPECT_LT(hub - analytics.begin(),
              std::find(analytics.begin(), analytics.end(), "Sweep_Start") - analytics.begin());
    // Catches the token without a name, which would show up here as an event with an empty name.
    EXPECT_EQ(std::count(analytics.begin(), analytics.end(), ""), 0);
    auto attribution = Events(records, "attribution");
    EXPECT_NE(std::find(attribution.begin(), attribution.end(), "Hub_Load"), attribution.end());
    for (const Json& record : records) {
        // The level is checked on the analytics client's records only, as the attribution client
        // has a Hub_Load of its own.
        if (record.value("event", "") == "Hub_Load" && record.value("client", "") == "analytics") {
            EXPECT_EQ(record["params"]["RegLevel"], _member.RegLevel);
        }
        if (record.value("event", "") == "UserAttributes") {
            // The operator joins on the member token: it goes to the sink as it is.
            EXPECT_EQ(record["attributes"]["UQELRegLevel"], _member.RegLevel);
            EXPECT_EQ(record["attributes"]["UGMT"], _member.Gmt);
            EXPECT_EQ(record["userId"], _member.Gmt);
        }
    }
    int traced = 0;
    // Each comparison adds 0 or 1, so this counts the analytics lines in the trace.
    for (const Json& line : Trace()) traced += line.value("kind", "") == "analytics";
    EXPECT_GT(traced, 2);
    // The app ends before its files are read, so the scan also covers what it writes on the way
    // out.
    Quit();

    // The member token is on this list although the sink receives it as it is: it may go to the
    // service, but not in clear into a local file.
    const std::string secrets[] = {_member.Password, _member.Ticket, _member.Gmt, _member.Emh};
    std::vector<std::string> files{_traceFile};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(_state))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    // Without these two checks the scan would also pass if the event files had never been written.
    ASSERT_TRUE(std::filesystem::exists(_state + "/analytics.jsonl"));
    ASSERT_TRUE(std::filesystem::exists(_state + "/attribution.jsonl"));
    for (const std::string& file : files) {
        std::string text = QelTest::ReadText(file);
        for (const std::string& secret : secrets)
            if (!secret.empty()) {
                // The empty secrets are skipped above because find reports an empty string at
                // position 0 of any text, which would fail every file.
                EXPECT_EQ(text.find(secret), std::string::npos) << file << " holds a secret in clear";
            }
    }
}

TEST_F(AnalyticsFlowTest, EventsOfAStretchWithoutTheServiceArriveOnceItAnswersEachExactlyOnce) {
    Launch();
    ASSERT_TRUE(RunToMap());
    Track("Before_Stop");
    ASSERT_TRUE(RunUntilSinkHas("analytics", "Before_Stop"));

    // The app keeps running while the service is down, so the events tracked from here on have
    // nowhere to go yet.
    _service->Stop();
    const std::vector<std::string> offline{"Offline_1", "Offline_2", "Offline_3"};
    for (const std::string& name : offline) {
        Track(name);
        // Spreads the events over the outage and gives the app time to attempt delivery between
        // them.
        RunUntil([] { return false; }, 3);
    }
    ASSERT_TRUE(_service->Start()) << _service->StartError();
    // Tracked last, so it must also arrive last; the waiting events may not be overtaken by a new
    // one.
    Track("After_Start");
    ASSERT_TRUE(RunUntilSinkHas("analytics", "After_Start"));
    // Time for anything sent twice to show.
    RunUntil([] { return false; }, 5);

    Json records = Sink();
    auto names = Events(records, "analytics");
    // Keeps just the events of this test, since the app adds its own, such as Hub_Load. The
    // comparison with rfind at position 0 is a prefix test, and duplicates stay in the list so
    // that they show.
    std::vector<std::string> ours;
    for (const std::string& name : names)
        if (name == "Before_Stop" || name.rfind("Offline_", 0) == 0 || name == "After_Start") ours.push_back(name);
    EXPECT_EQ(ours, (std::vector<std::string>{"Before_Stop", "Offline_1", "Offline_2", "Offline_3", "After_Start"}));
    // Counts the ids over the records of both clients, which also catches a repeated event that
    // the app sent by itself.
    std::map<std::string, int> ids;
    for (const Json& record : records) ++ids[record.value("id", "")];
    for (const auto& [id, count] : ids) EXPECT_EQ(count, 1) << id;
}

TEST_F(AnalyticsFlowTest, AttributionEventsComeFromTheNotificationAndFromEachInterstitialsLoadAndDismissal) {
    // Nobody is signed in here, unlike in the first test.
    Launch();
    ASSERT_TRUE(RunToMap());
    // Only a dictionary of attributes is taken.
    Mvc::Facade::Instance().SendNotification(Notifications::ENGAGEMENT_ATTRIBUTES, Mvc::Body("UQELRegLevel"));
    // The token is given no parameters, which the check on the record's params relies on.
    Mvc::Facade::Instance().SendNotification(Notifications::TRACK_ATTRIBUTION_EVENT,
                                              Mvc::Body(std::make_shared<AnalyticsToken>("CatchAll_SweepsEntry")));
    bool dismissed = false;
    // Shows the advertisement as soon as it has loaded, so the single request below runs through
    // load, display and dismissal. The listeners are added first so that neither event can be
    // missed.
    Engine::AdMediation::Events().InterstitialLoaded.AddListener(
        [](const std::string& pUnit) { Engine::AdMediation::ShowInterstitial(pUnit); });
    Engine::AdMediation::Events().InterstitialDismissed.AddListener([&](const std::string&) { dismissed = true; });
    Engine::AdMediation::RequestInterstitial("qel-test-interstitial-a");
    ASSERT_TRUE(RunUntil([&] { return dismissed; }, 30));
    // The dismissal happens in the app, while the event still has to travel to the sink, hence the
    // second wait.
    ASSERT_TRUE(RunUntilSinkHas("attribution", "Mopub_Interstitial_Complete"));

    Json records = Sink();
    auto attribution = Events(records, "attribution");
    // Gives the position of the first match, or the size of the list if there is none. A missing
    // Start would thus fail the second comparison, because Complete is known to have arrived and
    // lies below the size.
    auto at = [&](const char* pName) { return std::find(attribution.begin(), attribution.end(), pName) - attribution.begin(); };
    EXPECT_LT(at("CatchAll_SweepsEntry"), at("Mopub_Interstitial_Start"));
    EXPECT_LT(at("Mopub_Interstitial_Start"), at("Mopub_Interstitial_Complete"));
    for (const Json& record : records) {
        if (record.value("event", "") == "CatchAll_SweepsEntry") {
            // An event without parameters must still carry an empty object, not a missing or null
            // value.
            EXPECT_EQ(record["params"], Json::object());
        }
    }
    auto analytics = Events(records, "analytics");
    // The string sent as attributes at the top of the test is not a dictionary, so it must not
    // have led to an attributes event.
    EXPECT_EQ(std::count(analytics.begin(), analytics.end(), "UserAttributes"), 0);
}

}  // namespace
