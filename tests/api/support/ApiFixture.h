#pragma once
// Fixture of the client tests: the real service in a child process, the engine harness pointed
// at it, a record of every request as it leaves, and a helper that captures one callback.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/api/AuthDataManager.h"
#include "tests/api/support/EngineHarness.h"
#include "tests/support/ServiceProcess.h"

namespace QelApiTest {

// A request as it left the client.
struct SentRequest {
    std::string name;                  // the record's Name ("Access Token Request" or the address)
    std::string method;                // "POST"
    std::string path;                  // "/v8/auth/login"
    std::optional<std::string> token;  // the Access-Token header, when there was one
    float tokenTimeout = 0;            // the client's token lifetime left at that moment
    double timeout = 0;                // the request's own time-out, in seconds
    bool overlay = false;
};

// What one callback received.
struct Captured {
    bool done = false;
    int calls = 0;
    Obrin::QELWorld::ApiData data;
    bool success = false;
    Obrin::QELWorld::FailureDetailsPtr details;

    // Converts to a RequestCallbackDelegate of no owner, or binds with RequestCallbackDelegate::Bound.
    Obrin::QELWorld::RequestCallbackDelegate::Function Callback();
};

class ApiFixture : public ::testing::Test {
protected:
    // The service's settings for this fixture ("key=value").
    virtual std::vector<std::string> ServiceSettings() const { return {}; }
    // Extra app settings; called once the service runs, before the engine starts.
    virtual std::vector<std::string> AppSettings() { return {}; }

    void SetUp() override;
    void TearDown() override;

    Obrin::QELWorld::AuthDataManager& Api() { return *Obrin::QELWorld::AuthDataManager::Instance(); }
    bool RunUntilDone(const Captured& pCaptured, double pSeconds = 30);
    bool RunUntilIdle(double pSeconds = 30);
    // The paths of the requests sent so far ("token" for the access-token request).
    std::vector<std::string> SentPaths() const;
    bool Logged(const std::string& pPart) const;
    // A fresh member made through the service.
    Member NewMember(const std::string& pName = "member");

    std::string _dir;
    std::unique_ptr<ServiceProcess> _service;
    EngineHarness _engine;
    std::vector<SentRequest> _sent;
};

}  // namespace QelApiTest
