// The run's API settings: the data folder's Data/Api.json, the overrides, the client file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/api/ApiSetup.h"
#include "app/messages/ApiConstants.h"
#include "app/launch/AppRuntime.h"
#include "app/net/ConnectionManager.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/net/WebRequestSystem.h"
#include "tests/support/AppProcess.h"

using namespace Obrin::QELWorld;

namespace {

// Checks how ApplyApiSettings combines the settings file, the run's own assignments and a client
// file into ApiConstants, and which input it refuses with a message. Each test works in a
// temporary folder: it writes files with Write, assigns settings with Set and then applies them.
// The settings, the API constants and the CA file are shared by the whole process. SetUp therefore
// starts from cleared values, and TearDown puts the shared state back so that nothing reaches the
// next test.
class ApiSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = QelTest::MakeTempFolder("qel_api_setup");
        // Created up front because an output stream makes files but not folders; without it, Write
        // could not place Data/Api.json.
        std::filesystem::create_directories(_dir + "/data/Data");
        // The settings are declared before any test assigns one, so that Set finds names such as
        // api.baseUrl.
        AppRuntime::DeclareSettings();
        DeclareApiSettings();
        Engine::Settings::Instance().ClearValues();
        Engine::Resources::SetDataFolder(_dir + "/data");
    }
    void TearDown() override {
        Engine::Settings::Instance().ClearValues();
        Engine::WebRequestSystem::Default().SetCaFile("");
        // Drops the addresses and credentials this test configured, which would otherwise stay for
        // the rest of the process.
        ApiConstants::Configure({});
        std::filesystem::remove_all(_dir);
    }
    // The path is relative to the temporary folder, and an existing file is replaced.
    void Write(const std::string& pPath, const std::string& pText) {
        std::ofstream out(_dir + "/" + pPath);
        out << pText;
    }
    void Set(const std::string& pAssignment) {
        std::string error;
        // A failed assertion leaves only this helper, not the calling test, so the test goes on
        // and may report further failures.
        ASSERT_TRUE(Engine::Settings::Instance().ApplyAssignment(pAssignment, &error)) << error;
    }
    std::string _dir;
};

TEST_F(ApiSetupTest, TheSettingsFileIsReadAndTheRunsSettingsWin) {
    Write("data/Data/Api.json",
          R"({"production": {"api.baseUrl": "https://file.example/", "api.clientId": "abcdefgh"},
                                   "test": {"api.baseUrl": "https://test.example/"}})");
    // Overrides one value from the file. The client id and the test address are not assigned here
    // and must still come from the file.
    Set("api.baseUrl=https://127.0.0.1:9/");
    std::string error;
    ASSERT_TRUE(ApplyApiSettings(&error)) << error;
    EXPECT_EQ(ApiConstants::BASE_PROD_URL(), "https://127.0.0.1:9/");
    EXPECT_EQ(ApiConstants::GetClientId(), "abcdefgh");
    EXPECT_EQ(ApiConstants::BASE_QA_URL(), "https://test.example/");
    // The path is joined to the base address behind the version part, v8/.
    EXPECT_EQ(ApiConstants::BuildUrl("auth/login"), "https://127.0.0.1:9/v8/auth/login");
    // With no check address set, it is derived from the base address in force, so it follows the
    // override as well.
    EXPECT_EQ(ConnectionManager::CheckUrl(), "https://127.0.0.1:9/health");
    // An explicit address replaces the derived one once the settings are applied again; the
    // earlier assignment stays in place.
    Set("connection.checkUrl=https://status.example/ping");
    ASSERT_TRUE(ApplyApiSettings(&error)) << error;
    EXPECT_EQ(ConnectionManager::CheckUrl(), "https://status.example/ping");
}

TEST_F(ApiSetupTest, ALocalServiceIsNamedByItsAddressAndDataFolder) {
    Write("client.json", R"({"client_id": "qwertyui", "client_secret": "0123456789abcdef0123456789abcdef"})");
    // The header line alone is enough here: applying the settings needs the file to be there, and
    // no connection is opened with it.
    Write("ca.pem", "-----BEGIN CERTIFICATE-----\n");
    // One address and one folder expand into the separate assignments, which go through Set like
    // any other. The client file and the CA file must already be in that folder when the settings
    // are applied.
    for (const auto& assignment : ServiceSettingAssignments("https://127.0.0.1:4443", _dir)) Set(assignment);
    std::string error;
    ASSERT_TRUE(ApplyApiSettings(&error)) << error;
    // The address was given without a closing slash and gains one, so that paths can be appended
    // directly.
    EXPECT_EQ(ApiConstants::BASE_PROD_URL(), "https://127.0.0.1:4443/");
    EXPECT_EQ(ApiConstants::BASE_PROD_IMG_URL(), "https://127.0.0.1:4443/img/");
    EXPECT_EQ(ApiConstants::PROMO_PROD_URL(), "https://127.0.0.1:4443/api/1.0/");
    EXPECT_EQ(ApiConstants::GetClientId(), "qwertyui");
    EXPECT_EQ(ApiConstants::GetClientSecret(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Engine::WebRequestSystem::Default().CaFile(), _dir + "/ca.pem");
    EXPECT_TRUE(ApiConstants::Production().Validate().empty());
}

TEST_F(ApiSetupTest, BrokenSettingsAreReportedWithoutTheirSecrets) {
    struct Case {
        const char* name;
        const char* apiJson;
        std::vector<std::string> sets;
        const char* expected;
    };
    const Case cases[] = {
        {"malformed settings file", "{not json", {}, "Data/Api"},
        {"unknown key in the settings file",
         R"({"production": {"api.colour": "red"}})",
         {},
         "unknown setting"},
        {"missing client file",
         "{}",
         {"api.clientFile=/nonexistent/client.json"},
         "cannot read the client file"},
        {"client file without a secret", "{}", {"api.clientFile=CLIENT"}, "lacks client_id or client_secret"},
        {"missing CA file", "{}", {"api.caFile=/nonexistent/ca.pem"}, "the CA file does not exist"},
        {"plain HTTP to another host", "{}", {"api.baseUrl=http://members.example/"}, "plain-HTTP address on 'members.example'"},
        {"plain HTTP with a port", "{}", {"api.baseUrl=http://10.0.0.2:8080/"}, "plain-HTTP address on '10.0.0.2'"},
        {"plain-HTTP promotions", "{}", {"api.promoUrl=http://promo.example/api/1.0/"}, "api.promoUrl is a plain-HTTP"},
        {"loopback look-alike", "{}", {"api.baseUrl=http://127.0.0.1.example/"}, "plain-HTTP address"},
    };
    // The secret is left out on purpose for the case that expects the file to be refused as
    // incomplete.
    Write("client.json", R"({"client_id": "qwertyui"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's assignments, which would otherwise be applied again and could
        // fail first with another message.
        Engine::Settings::Instance().ClearValues();
        Write("data/Data/Api.json", c.apiJson);
        // Taken as a copy, because the placeholder is replaced in it while the table is constant.
        for (std::string assignment : c.sets) {
            // CLIENT stands for the client file in the temporary folder, whose path is known only
            // at run time. The search is case-sensitive, so the setting name api.clientFile does
            // not match.
            if (auto at = assignment.find("CLIENT"); at != std::string::npos)
                assignment.replace(at, 6, _dir + "/client.json");
            Set(assignment);
        }
        std::string error;
        EXPECT_FALSE(ApplyApiSettings(&error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(ApiSetupTest, PlainHttpToTheLoopbackIsAllowed) {
    for (const char* url : {"http://127.0.0.1:8080/", "http://localhost/", "http://[::1]:9/"}) {
        Engine::Settings::Instance().ClearValues();
        // No settings file is written in this test, so applying also has to work without one. The
        // three addresses cover the IPv4, name and IPv6 forms of loopback, with and without a
        // port.
        Set(std::string("api.baseUrl=") + url);
        std::string error;
        EXPECT_TRUE(ApplyApiSettings(&error)) << url << ": " << error;
        EXPECT_EQ(ApiConstants::BASE_PROD_URL(), url);
    }
}

TEST_F(ApiSetupTest, AnIncompleteSetIsOnlyWarnedAbout) {
    Write("data/Data/Api.json", R"({"production": {"api.baseUrl": "https://plain.example"}})");
    // There is a secret but no client id. That does not stop the run: applying succeeds, and the
    // gap shows up only in Validate.
    Set("api.clientSecret=0123456789abcdef0123456789abcdef");
    std::string error;
    EXPECT_TRUE(ApplyApiSettings(&error)) << error;
    auto problems = ApiConstants::Production().Validate();
    EXPECT_FALSE(problems.empty());
    // The problems may be shown or logged, so none of them may quote the secret's value.
    for (const auto& problem : problems) EXPECT_EQ(problem.find("0123456789abcdef"), std::string::npos);
}

}  // namespace
