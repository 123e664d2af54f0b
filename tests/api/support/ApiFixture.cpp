/*
 * Gives each test a service process of its own and an engine that talks to it. SetUp starts the
 * service first, because the engine's settings are taken from it, and then installs an observer
 * that copies each outgoing request into _sent. Replies arrive while a test steps the engine
 * through RunUntilDone or RunUntilIdle; afterwards it reads its Captured, SentPaths or Logged.
 * TearDown goes the other way round.
 */
#include "tests/api/support/ApiFixture.h"

#include <filesystem>

#include "engine/net/WebRequest.h"
#include "tests/support/AppProcess.h"

namespace QelApiTest {

using namespace Obrin::QELWorld;

RequestCallbackDelegate::Function Captured::Callback() {
    // The callback keeps a pointer to this object, so a Captured has to stay alive and in place
    // until its request has been answered.
    return [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
        done = true;
        // Counted separately because done cannot tell a second delivery from the first.
        ++calls;
        data = pData;
        success = pSuccess;
        details = pDetails;
    };
}

void ApiFixture::SetUp() {
    _dir = QelTest::MakeTempFolder("qel_api_service");
    _service = std::make_unique<ServiceProcess>(_dir + "/service", ServiceSettings());
    ASSERT_TRUE(_service->Running()) << _service->StartError();
    std::vector<std::string> sets = _service->AppSettings();
    for (const auto& extra : AppSettings()) sets.push_back(extra);
    std::string error;
    ASSERT_TRUE(_engine.Start(sets, &error)) << error;
    AuthDataManager::SetRequestSentObserver(
        [this](const QELRequest& pRecord, const Engine::WebRequest& pRequest) {
            SentRequest sent;
            sent.name = pRecord.Name;
            sent.method = pRequest.Method();
            sent.path = pRecord.Name == AuthDataManager::ACCESS_TOKEN_REQUEST_NAME
                            ? "token"
                            : Engine::WebRequest::PathOf(pRequest.Url());
            for (const auto& [name, value] : pRequest.Headers())
                if (name == "Access-Token") sent.token = value;
            sent.tokenTimeout = AuthDataManager::Existing()->AccessTokenTimeout();
            sent.timeout = pRequest.Timeout();
            sent.overlay = pRecord.Overlay;
            _sent.push_back(sent);
        });
}

void ApiFixture::TearDown() {
    // Both hooks go before the engine stops, as they may refer to this fixture or to locals of a
    // test body that has already ended.
    AuthDataManager::SetRequestSentObserver(nullptr);
    AuthDataManager::SetUserIdListener(nullptr);
    _engine.Stop();
    _service.reset();
    std::error_code ec;
    // After a failure the folder is kept for inspection.
    if (!HasFailure()) std::filesystem::remove_all(_dir, ec);
}

bool ApiFixture::RunUntilDone(const Captured& pCaptured, double pSeconds) {
    return _engine.RunUntil([&] { return pCaptured.done; }, pSeconds);
}

bool ApiFixture::RunUntilIdle(double pSeconds) {
    return _engine.RunUntil(
        [] {
            auto* api = AuthDataManager::Existing();
            // An empty queue is not enough, since a request can still be under way; a client that
            // does not exist counts as idle.
            return !api || (api->QueueLength() == 0 && api->IsIdle());
        },
        pSeconds);
}

std::vector<std::string> ApiFixture::SentPaths() const {
    std::vector<std::string> paths;
    for (const auto& sent : _sent) paths.push_back(sent.path);
    return paths;
}

bool ApiFixture::Logged(const std::string& pPart) const {
    for (const auto& line : _engine.logLines)
        if (line.find(pPart) != std::string::npos) return true;
    return false;
}

Member ApiFixture::NewMember(const std::string& pName) {
    Member member = _service->SignUp(UniqueEmail(pName));
    EXPECT_FALSE(member.Ticket.empty()) << "the service refused the sign-up";
    return member;
}

}  // namespace QelApiTest
