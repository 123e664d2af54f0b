// CrashReportingInit keeps the reporter once its dependency check answers "available" and logs
// an error with the status otherwise (on the main loop, from its Update).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/analytics/CrashReportingInit.h"
#include "engine/app/Paths.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/CrashReporter.h"
#include "tests/support/TempFolder.h"

namespace {

using Engine::CrashReporter;
using Obrin::QELWorld::CrashReportingInit;

TEST(CrashReportingInitTest, AnAvailableReporterIsKeptAndAnyOtherStatusIsLogged) {
    QelTest::TempFolder folder;
    Engine::Paths::SetStateFolder(folder.Path());
    // An earlier boot in this process may have set them.
    CrashReportingInit::ReporterInstance = nullptr;
    CrashReportingInit::ReporterInitialized = false;
    std::string errors;
    int observer = Engine::Log::AddObserver([&](Engine::LogLevel pLevel, const std::string& pText) {
        if (pLevel == Engine::LogLevel::Error) errors += pText + "\n";
    });
    // Steps the component's frames until pDone holds (the check answers on a worker thread).
    auto start = [&](const std::function<bool()>& pDone) {
        auto* init = Engine::GameObject::Create("CrashReportingInit")->AddComponent<CrashReportingInit>();
        init->Start();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pDone() && std::chrono::steady_clock::now() < deadline) {
            init->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pDone();
    };

    EXPECT_TRUE(start([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, "Could not resolve all dependencies of the crash reporter: unavailable\n");
    EXPECT_FALSE(CrashReportingInit::ReporterInitialized);

    std::string error;
    ASSERT_TRUE(CrashReporter::DefaultInstance().Install(folder.Path(), "1.0", &error)) << error;
    EXPECT_TRUE(start([] { return CrashReportingInit::ReporterInitialized.load(); }));
    EXPECT_EQ(CrashReportingInit::ReporterInstance.load(), &CrashReporter::DefaultInstance());

    CrashReporter::DefaultInstance().Uninstall();
    Engine::Log::RemoveObserver(observer);
    Engine::World::Instance().Reset();
    Engine::Paths::SetStateFolder("");
}

}  // namespace
