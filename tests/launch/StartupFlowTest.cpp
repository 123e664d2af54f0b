// The whole app booted headless as a separate process, read back through its trace.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/AppProcess.h"

using QelTest::FindLine;
using QelTest::RunApp;
using QelTest::TraceLine;

namespace {

// One expected notification. Both pointers are string literals at the call sites, so a list of
// steps owns no text and can be built in place.
struct Step {
    const char* name;
    const char* value;  // part of the notification's value; "" for any
};

// Every step in this order (other lines may come between); returns the index of each.
std::vector<int> ExpectInOrder(const std::vector<TraceLine>& pTrace, const std::vector<Step>& pSteps) {
    // The indices come back in the order of pSteps. After a failure the list is shorter than
    // pSteps, so a caller has to check its size before it indexes into it.
    std::vector<int> found;
    int at = 0;
    for (const auto& step : pSteps) {
        // The search starts one past the previous match, so a name listed twice has to be found on
        // two different lines: a match at index 12 makes the next search begin at 13.
        int index = FindLine(pTrace, "notification", step.name, at, step.value);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a vector.
        EXPECT_GE(index, 0) << "missing, or out of order: " << step.name << " " << step.value;
        // A step that is missing gives no place to go on from. Stopping here reports the first gap
        // alone, not each later step as well.
        if (index < 0) break;
        found.push_back(index);
        at = index + 1;
    }
    return found;
}

// Serves /config.json on loopback for the remote configuration step.
class ConfigServer {
public:
    // Registers the handler, binds, starts the thread, then waits until the server runs. When the
    // constructor returns, the address can be handed to the app at once.
    explicit ConfigServer(std::string pBody) : _body(std::move(pBody)) {
        // The handler and the thread both keep this pointer, so the object must stay where it is.
        // The std::thread member already rules out copying it.
        _server.Get("/config.json", [this](const httplib::Request&, httplib::Response& pResponse) {
            pResponse.set_content(_body, "application/json");
        });
        // The system picks a free port, so several of these servers can run side by side. Binding
        // on the calling thread makes _port known before any other thread starts.
        _port = _server.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until the server is stopped, hence its own thread. The loop
        // after it keeps the destructor's stop() from coming before the listening has begun.
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::yield();
    }
    ~ConfigServer() {
        // stop() makes listen_after_bind return, which lets the join finish. Without the join,
        // destroying a thread that is still joinable would terminate the test program.
        _server.stop();
        _thread.join();
    }
    // The address ends at the folder. The handler answers to /config.json, so the file's name is
    // left for the app to add.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

private:
    // Read by the handler on the server's threads. Nothing writes it after construction, so it
    // needs no lock.
    std::string _body;
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
};

}  // namespace

// Boots with a least splash delay of 2 and follows the notifications up to the end of the
// transition to Home. The order is checked first, then the time between two of the steps, then the
// text of the whole trace.
TEST(StartupFlow, SplashThenStartUpSequenceThenHomeInOrder) {
    auto run = RunApp({"--seconds", "10", "--set", "scaffold.viewAfterSplash=Home", "--set", "splash.minDelay=2",
                       "--until-view", "Home"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The positions in this list matter below: index 3 is the end of the splash's animation and
    // index 9 the request for Home. A step added or removed above them shifts both, and changes
    // the expected count of 16.
    auto found = ExpectInOrder(run.trace, {
                                              {"ViewManagerLoadView", "Splash"},
                                              {"ViewManagerViewAdded", ""},
                                              {"ViewManagerViewReady", ""},
                                              {"ViewManagerViewAnimateInComplete", ""},
                                              {"CommandInitializeApplication", ""},
                                              {"CommandInitializeApplicationProxyComplete", ""},
                                              {"CommandSeqLoadAssetBundlesProgress", ""},
                                              {"CommandSeqLoadAssetBundlesComplete", "true"},
                                              {"CommandInitializeApplicationComplete", "true"},
                                              {"ViewManagerLoadView", "Home"},
                                              {"InterstitialAnimateInComplete", ""},
                                              {"ViewManagerViewRemoved", ""},
                                              {"ViewManagerViewAdded", ""},
                                              {"ViewManagerViewReady", ""},
                                              {"InterstitialAnimateOutComplete", ""},
                                              {"ViewManagerViewTransitionComplete", ""},
                                          });
    // Has to stop the test: with a step missing, found[9] could lie past the end of the list.
    ASSERT_EQ(found.size(), 16u);
    double animatedIn = run.trace[found[3]].t;
    double homeRequested = run.trace[found[9]].t;
    // With splash.minDelay=2 the accepted gap runs from 1.95 to 2.25. It is measured from the end
    // of the splash's animation, not from the start of the process.
    EXPECT_NEAR(homeRequested - animatedIn, 2.1, 0.15) << "the splash waits its least delay before moving on";
    // Looks at the raw text of each line of whatever kind, so a leak through a log or http line is
    // caught as well as one through a notification.
    for (const auto& line : run.trace) {
        EXPECT_EQ(line.raw.find("clientSecret"), std::string::npos) << line.raw;
        EXPECT_EQ(line.raw.find("cacheBuster"), std::string::npos) << "no query string in the trace: " << line.raw;
        // The splash is drawn before any bundle has loaded: its pictures must be built in.
        EXPECT_EQ(line.raw.find("not found; drawing its colour only"), std::string::npos) << line.raw;
    }
}

// The run has no --until-view, since Home is not expected; --seconds bounds it instead.
TEST(StartupFlow, HigherMinimumVersionAsksForTheForcedUpdateInsteadOfHome) {
    // Both platform entries ask for 999.0.0, so the outcome is the same whichever of them the app
    // reads. The server lives to the end of the test and so outlasts the run.
    ConfigServer server(R"({"android":{"min-required-version":"999.0.0","url":"https://example.com/store"},
                            "ios":{"min-required-version":"999.0.0","url":"https://example.com/store"}})");
    auto run = RunApp({"--seconds", "8", "--set", "splash.minDelay=1", "--set", "appSettings.configURL=" + server.Url()});
    int popup = FindLine(run.trace, "notification", "PopupManagerLoadPopup", 0, "PopupForcedUpdate");
    EXPECT_GE(popup, 0) << run.output;
    // A negative index means no such line. The value "Home" is needed here because the splash is
    // requested through the same notification.
    EXPECT_LT(FindLine(run.trace, "notification", "ViewManagerLoadView", 0, "Home"), 0);
    EXPECT_GE(FindLine(run.trace, "http", ""), 0) << "the configuration request is traced";
}

// Four configurations that must not hold the player up: a minimum that is already met, a body that
// is not JSON, versions that are not numbers, and an address that gives no answer.
TEST(StartupFlow, ConfigurationThatCannotBeUsedStillLeadsHome) {
    // The three servers run at the same time, each on its own port, and stay up until the loop has
    // ended.
    ConfigServer lowerVersion(R"({"android":{"min-required-version":"0.0.1"},"ios":{"min-required-version":"0.0.1"}})");
    ConfigServer notJson("this is not json");
    ConfigServer notNumbers(R"({"android":{"min-required-version":"two.zero"},"ios":{"min-required-version":"x"}})");
    const std::string addresses[] = {
        lowerVersion.Url(),
        notJson.Url(),
        notNumbers.Url(),
        "http://127.0.0.1:9/",  // nothing listens there
    };
    for (const auto& address : addresses) {
        // A least delay of 0 takes the splash's own wait out of the run, so the 15 seconds are
        // left for the start-up and the failed request.
        auto run = RunApp({"--seconds", "15", "--set", "splash.minDelay=0", "--set", "appSettings.configURL=" + address,
                           "--until-view", "Home"});
        EXPECT_EQ(run.exitCode, 0) << address << "\n" << run.output;
        // The value "true" matters: the step must report success even though the configuration
        // could not be used.
        EXPECT_GE(FindLine(run.trace, "notification", "CommandInitializeApplicationComplete", 0, "true"), 0) << address;
        EXPECT_LT(FindLine(run.trace, "notification", "PopupManagerLoadPopup", 0, "PopupForcedUpdate"), 0) << address;
    }
}

// The search for ViewManagerLoadView names no view, so it also rules out a request for the splash
// itself: the wrong setting is found before the first view.
TEST(StartupFlow, SplashAfterSplashIsAFatalErrorAndNoViewFollows) {
    auto run = RunApp({"--seconds", "6", "--set", "scaffold.viewAfterSplash=Splash"});
    EXPECT_GE(FindLine(run.trace, "log", "", 0,
                       "<b>FATAL ERROR - View after Splash cannot be Splash!</b> Use this class' inspector to change it."),
              0)
        << run.output;
    EXPECT_LT(FindLine(run.trace, "notification", "ViewManagerLoadView"), 0) << "no view is requested";
}

TEST(StartupFlow, TooLittleMemoryShowsTheLaunchErrorAndNeverLoadsTheMainScene) {
    auto run = RunApp({"--seconds", "3", "--set", "device.memoryMB=2000"});
    EXPECT_GE(FindLine(run.trace, "log", "", 0, "This device has insufficient memory to run this app."), 0) << run.output;
    EXPECT_LT(FindLine(run.trace, "notification", "ViewManagerLoadView"), 0);
    // Finding the Launch scene shows that scene changes are traced at all. Without it, the missing
    // Main line below would prove little.
    EXPECT_GE(FindLine(run.trace, "scene", "Launch"), 0);
    EXPECT_LT(FindLine(run.trace, "scene", "Main"), 0) << "the main scene is never loaded";
}

// One case each for an unknown setting, a delay that is not a number, a view that does not exist,
// --frames on its own, and an unknown option. All of them must end with exit code 2 and some
// output.
TEST(StartupFlow, WrongSettingIsAClearErrorOnStart) {
    const std::vector<std::string> bad[] = {
        {"--set", "scaffold.nope=1"},
        {"--set", "splash.minDelay=soon"},
        {"--set", "scaffold.viewAfterSplash=Nowhere"},
        {"--frames"},
        {"--bogus"},
    };
    for (const auto& args : bad) {
        auto run = RunApp(args);
        // The last two cases hold a single argument, so args[1] is read only after the size check.
        EXPECT_EQ(run.exitCode, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "") << "\n" << run.output;
        EXPECT_FALSE(run.output.empty());
    }
}
