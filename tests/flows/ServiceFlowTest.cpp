// The booted app and the service: the loading popup in the trace, the service going away and
// coming back, and no secret in any file, log or trace of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/api/AuthDataManager.h"
#include "app/api/StoredCredentials.h"
#include "engine/net/WebRequest.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/TempFolder.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

namespace fs = std::filesystem;

// Receives what one API callback delivers so that a test can poll done. Callback() captures this,
// so a Result must stay where it is and outlive its request; the tests hold it as a local and run
// the app until done is set. success starts as true, so a check for false passes only if the
// callback wrote it.
struct Result {
    bool done = false;
    ApiData data;
    bool success = true;
    FailureDetailsPtr details;
    RequestCallbackDelegate::Function Callback() {
        return [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
            done = true;
            data = pData;
            success = pSuccess;
            details = pDetails;
        };
    }
};

using ServiceFlowTest = AppFlow;

TEST_F(ServiceFlowTest, ARunOfOverlayRequestsOpensAndClosesOneLoadingPopupInTheTrace) {
    Launch();
    ASSERT_TRUE(RunToHome());
    AuthDataManager* api = AuthDataManager::Instance();
    Result warmUp, last;
    api->GetFeaturedReward(warmUp.Callback());
    ASSERT_TRUE(RunUntil([&] { return warmUp.done; }));
    // Marks the end of the trace after the warm-up request has answered, so popups raised by the
    // launch or by that first request fall before this index and are not counted.
    const int from = static_cast<int>(Trace().size());
    // The three calls are made with no frame stepped between them, so they overlap. Only the last
    // carries a callback, and its answer is what the test waits for.
    api->GameData({}, {});
    api->GameData({}, {});
    api->GameData({}, last.Callback());
    ASSERT_TRUE(RunUntil([&] { return last.done; }));
    // One more frame lets anything left over from the last callback reach the trace before it is
    // read.
    _app->StepFrame();

    std::vector<std::string> popups;
    auto lines = Trace();
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        const auto& line = lines[i];
        // dump() yields JSON text, so a string value keeps its quotes in the comparison. A line
        // without a value dumps as null and is skipped.
        if (line.value("kind", "") != "notification" ||
            line.value("value", Json()).dump() != "\"PopupLoading\"")
            continue;
        std::string name = line.value("name", "");
        if (name == "PopupManagerLoadPopup" || name == "PopupManagerClosePopup" ||
            name == "PopupManagerAdded")
            popups.push_back(name);
    }
    // The popup manager, when the scene has one, shows the popup once.
    EXPECT_EQ(popups.front(), "PopupManagerLoadPopup");
    EXPECT_EQ(std::count(popups.begin(), popups.end(), "PopupManagerLoadPopup"), 1);
    EXPECT_EQ(std::count(popups.begin(), popups.end(), "PopupManagerClosePopup"), 1);
    EXPECT_LE(std::count(popups.begin(), popups.end(), "PopupManagerAdded"), 1);
}

TEST_F(ServiceFlowTest, WhenTheServiceStopsCallbacksGetNothingAndLaterCallsWorkOnceItIsBack) {
    Launch();
    ASSERT_TRUE(RunToHome());
    AuthDataManager* api = AuthDataManager::Instance();
    Result before;
    // A success while the service is up comes first, so the failures below can be put down to the
    // stop.
    api->GetFeaturedReward(before.Callback());
    ASSERT_TRUE(RunUntil([&] { return before.done; }));
    ASSERT_TRUE(before.success);

    // The port is read before the service goes down because the running app keeps using the same
    // address; the restart below has to listen there again.
    const int port = _service->Port();
    _service->Kill();
    Result promo, load;
    PromoRequest request;
    request.promoKey = "TokensOnly";
    request.businessUnitId = 100;
    // This value travels in the request and is searched for in the log lines further down.
    request.gmt = "00000000-0000-4000-8000-000000000000";
    api->GetPromoInfo(request, promo.Callback());
    api->GameData({}, load.Callback());
    ASSERT_TRUE(RunUntil([&] { return promo.done && load.done; }));
    // A request without a reply still runs its callback, with success false, an empty body and
    // null details, so callers must not touch the details unchecked.
    for (const Result* r : {&promo, &load}) {
        EXPECT_FALSE(r->success);
        EXPECT_TRUE(r->data.IsNone());
        EXPECT_EQ(r->details, nullptr);
    }
    // Counting the matching lines keeps the checks inside the loop from passing on no lines at
    // all: two failed requests must give two lines.
    int nonOk = 0;
    for (const auto& line : Trace()) {
        if (line.value("kind", "") != "log") continue;
        std::string text = line.value("text", "");
        if (text.find("[AuthDataManager] Non-200 code during request") == std::string::npos) continue;
        ++nonOk;
        // With no reply there is no HTTP status, and the log shows 0 in its place.
        EXPECT_NE(text.find("response: 0"), std::string::npos) << text;
        EXPECT_EQ(text.find('?'), std::string::npos) << "no query in the log: " << text;
        EXPECT_EQ(text.find(request.gmt), std::string::npos) << text;
    }
    EXPECT_EQ(nonOk, 2);

    // The app is not relaunched here: the same AuthDataManager must recover by itself once the
    // port answers again.
    ASSERT_TRUE(_service->Start(port)) << _service->StartError();
    Result after;
    api->GetFeaturedReward(after.Callback());
    ASSERT_TRUE(RunUntil([&] { return after.done; }));
    EXPECT_TRUE(after.success);
    EXPECT_NE(after.data.As<FeaturedRewardResponse>(), nullptr);
}

TEST_F(ServiceFlowTest, NoFileLogOrTraceOfARunHoldsASecretInTheClear) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("secret"), "Hidden#Pass42");
    std::string out;
    // The login runs before the app starts and leaves remembered credentials in the state folder.
    // Its output is kept because it is searched for secrets at the end.
    ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out),
              0)
        << out;
    std::string status;
    ASSERT_EQ(Account({"status"}, &status), 0);

    std::vector<std::string> tokens, tickets;
    // Set before the launch so that tokens sent during the splash sign-in are caught too. The
    // lambda refers to the local tokens vector, so the observer is cleared before the test ends.
    AuthDataManager::SetRequestSentObserver([&](const QELRequest&, const Engine::WebRequest& pRequest) {
        for (const auto& [name, value] : pRequest.Headers())
            if (name == "Access-Token") tokens.push_back(value);
    });
    Launch();
    ASSERT_TRUE(RunToHome());
    AuthDataManager* api = AuthDataManager::Existing();
    ASSERT_TRUE(api->HasAuthTicket());
    // The ticket is copied while the app is running, since it is needed after Quit().
    tickets.push_back(*api->GetLastAuthTicket());
    Result promo;
    PromoRequest request;
    request.promoKey = "TokensOnly";
    request.businessUnitId = 100;
    request.gmt = api->GMT();
    api->GetPromoInfo(request, promo.Callback());
    ASSERT_TRUE(RunUntil([&] { return promo.done; }));
    ASSERT_TRUE(promo.success);
    ASSERT_NE(promo.data.As<PromoResponse>(), nullptr);
    EXPECT_EQ(promo.data.As<PromoResponse>()->errorCode, 0) << "the encoded query reaches the service intact";
    // The app quits before the folders are scanned, so whatever it writes on the way out is
    // searched as well.
    Quit();
    AuthDataManager::SetRequestSentObserver(nullptr);
    // Stops the test here if no request carried a token; tokens[0] below needs at least one entry.
    ASSERT_FALSE(tokens.empty());

    std::vector<std::pair<std::string, std::string>> secrets = {
        {"password", member.Password}, {"e-mail", member.Email}, {"EMH", member.Emh},
        {"GMT", member.Gmt},           {"ticket", tickets[0]},   {"token", tokens[0]}};
    std::vector<fs::path> files;
    // The state folder is searched with its subfolders, while the loop after it takes only the
    // files directly in the run's folder.
    for (const auto& entry : fs::recursive_directory_iterator(_state))
        if (entry.is_regular_file()) files.push_back(entry.path());
    for (const auto& entry : fs::directory_iterator(_dir))
        if (entry.is_regular_file()) files.push_back(entry.path());  // the traces
    // A scan of empty folders would find no secret and prove nothing, so a minimum number of files
    // is required first.
    ASSERT_GE(files.size(), 3u);
    for (const auto& file : files) {
        std::string bytes = QelTest::ReadText(file.string());
        for (const auto& [what, secret] : secrets)
            EXPECT_EQ(bytes.find(secret), std::string::npos) << what << " in " << file;
    }
    for (const auto& [what, secret] : secrets) {
        EXPECT_EQ(out.find(secret), std::string::npos) << what << " in the login output";
        EXPECT_EQ(status.find(secret), std::string::npos) << what << " in the status output";
    }
}

}  // namespace
