#pragma once
// The whole app booted in this process on the simulated clock, against the real service, with
// its trace read back as JSON lines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/launch/AppRuntime.h"
#include "tests/support/ServiceProcess.h"

namespace QelFlowTest {

using Json = nlohmann::json;

class AppFlow : public ::testing::Test {
protected:
    virtual std::vector<std::string> ServiceSettings() const { return {}; }
    // Settings of every launch, after the defaults (which go on to Home after the splash).
    virtual std::vector<std::string> LaunchSettings() const { return {}; }

    void SetUp() override;
    void TearDown() override;

    // Boots the app with the state folder (the same folder for every launch of a test) and a
    // fresh trace; pBeforeFirstFrame runs after the boot, before the first frame.
    void Launch(const std::function<void()>& pBeforeFirstFrame = nullptr);
    // Runs until the view after the splash (Home) is current and settled.
    bool RunToHome(double pSeconds = 60);
    bool RunUntil(const std::function<bool()>& pDone, double pSeconds = 60);
    // Ends the running launch; its trace stays readable.
    void Quit();

    // The trace of the last launch (flushed so far).
    std::vector<Json> Trace() const;
    // The "http" lines of the service's API in the trace, as "METHOD /path status".
    std::vector<std::string> Requests() const;
    // Of those, the sign-in and member requests ("/v8/auth/…", "/v8/user/…"): what a sign-in sends,
    // without the header's and the map's own requests.
    std::vector<std::string> MemberRequests() const;
    // Index of the first trace line of this kind whose member pKey equals pValue; -1 when none.
    int Find(const std::string& pKind, const std::string& pKey, const std::string& pValue,
             int pFrom = 0) const;
    // The account command, run in this process with the state folder and the service.
    int Account(std::vector<std::string> pArgs, std::string* pOut = nullptr);
    // The app settings for the service ("key=value").
    std::vector<std::string> ServiceSets() const;

    std::string _dir;
    std::string _state;
    std::string _traceFile;
    std::unique_ptr<QelApiTest::ServiceProcess> _service;
    std::unique_ptr<Obrin::QELWorld::AppRuntime> _app;
    int _launches = 0;
};

}  // namespace QelFlowTest
