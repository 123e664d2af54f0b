// Credentials in protected storage across launches of the engine with the same state folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/api/EncryptedPlayerPref.h"
#include "app/api/StoredCredentials.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/ProtectedStore.h"
#include "tests/api/support/EngineHarness.h"
#include "tests/support/AppProcess.h"
#include "tests/support/TempFolder.h"

using namespace Obrin::QELWorld;
using namespace QelApiTest;

namespace {

// Starts the engine several times on one state folder to check what stored values survive, how
// they lie on disk and what a damaged store or a lost key gives. Launch stops a running engine
// before it starts the next on the same folder, standing in for a restart of the app. The folder
// is made anew for each test and removed after it, unless the test failed.
class ProtectedStorageTest : public ::testing::Test {
protected:
    void SetUp() override { _state = QelTest::MakeTempFolder("qel_protected"); }
    void TearDown() override {
        // The engine stops before its state folder is removed.
        _engine.Stop();
        if (!HasFailure()) std::filesystem::remove_all(_state);
    }
    void Launch() {
        _engine.Stop();
        std::string error;
        ASSERT_TRUE(_engine.Start({}, &error, _state)) << error;
    }
    std::string _state;
    EngineHarness _engine;
};

TEST_F(ProtectedStorageTest, CredentialsSurviveALaunchAndNeverSitInTheClear) {
    const std::string email = "ada-storage@example.org", password = "Correct#Horse7";
    Launch();
    ASSERT_TRUE(StoredCredentials::Save(email, password));
    EXPECT_TRUE(StoredCredentials::SignInAtStart());
    Launch();
    EXPECT_EQ(StoredCredentials::Email(), email);
    EXPECT_EQ(StoredCredentials::Password(), password);
    EXPECT_TRUE(StoredCredentials::SignInAtStart());

    const std::string store = Engine::ProtectedStore::Default().File();
    const std::string prefs = Engine::PlayerPrefs::File();
    for (const std::string& file : {store, store + ".key", prefs}) {
        std::string bytes = QelTest::ReadText(file);
        EXPECT_EQ(bytes.find(email), std::string::npos) << file;
        EXPECT_EQ(bytes.find(password), std::string::npos) << file;
    }
    struct stat info {};
    ASSERT_EQ(::stat((store + ".key").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions; 0600 is read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the key file is for the user alone";

    StoredCredentials::Forget();
    // The launch after Forget shows that the removal itself was kept on disk, not just in the
    // running engine.
    Launch();
    EXPECT_FALSE(StoredCredentials::HasCredentials());
    EXPECT_FALSE(StoredCredentials::SignInAtStart());
}

TEST_F(ProtectedStorageTest, ADamagedOrMissingStoreReadsAsNoValue) {
    Launch();
    ASSERT_TRUE(EncryptedPlayerPref::SetValue("k", "v"));
    const std::string store = Engine::ProtectedStore::Default().File();
    // The file is overwritten with no engine running, so the next launch is the first to meet the
    // damage.
    _engine.Stop();
    {
        std::ofstream damage(store, std::ios::binary | std::ios::trunc);
        damage << "not a store";
    }
    Launch();
    EXPECT_FALSE(EncryptedPlayerPref::GetValue("k").has_value());
    EXPECT_TRUE(EncryptedPlayerPref::SetValue("k", "again"))
        << "a damaged store is replaced by the next change";
    Launch();
    EXPECT_EQ(EncryptedPlayerPref::GetValue("k"), "again");

    _engine.Stop();
    // Only the key goes. The store still holds the value read back just above, so the missing
    // value comes from the lost key alone.
    std::filesystem::remove(store + ".key");
    Launch();
    EXPECT_FALSE(EncryptedPlayerPref::GetValue("k").has_value())
        << "without its key the store cannot be read";
}

}  // namespace
