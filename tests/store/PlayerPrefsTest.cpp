// Stored preferences against real files in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "engine/store/PlayerPrefs.h"
#include "tests/support/TempFolder.h"

using Engine::PlayerPrefs;

namespace {

// Sets values in the static PlayerPrefs store, saves them, and reads them back from the file or
// looks at the file directly. The store is shared by the whole process, so the fixture attaches it
// to a file in a new folder before each test and detaches it afterwards. Setters change memory,
// Save writes the file, and SetFile saves pending changes, drops the values and loads the new
// file; the tests rely on this order. The last test has a forked child do the writing and kills it
// midway.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::SetFile(_path); }
    // Detaching may still write a pending change, so it has to happen here, while the folder
    // exists; the folder is removed later with the fixture's members.
    void TearDown() override { PlayerPrefs::SetFile(""); }

    // Forgets the values in memory and reads the file again.
    void Reload() {
        // Going through the empty path drops the values in memory. It also saves pending changes
        // first, so a test that writes the file by hand must have none when it calls this.
        PlayerPrefs::SetFile("");
        PlayerPrefs::SetFile(_path);
    }

    // Must stay declared before _path, whose initialiser asks the folder for its file name.
    QelTest::TempFolder _folder;
    std::string _path = _folder.File("prefs.json");
};

TEST_F(PlayerPrefsTest, ValuesKeepTheirKindAcrossASave) {
    PlayerPrefs::SetInt("HowItWorksFirstTimeSeen", 1);
    PlayerPrefs::SetInt("negative", -42);
    // 0.1f has no exact decimal form of that length, and the check below is for equality, so the
    // file must keep enough digits to restore the same float.
    PlayerPrefs::SetFloat("MUSIC_VOL", 0.1f);
    // A whole number is the hard case: written as a bare 2 it would come back as an int, and the
    // kind checks below would fail.
    PlayerPrefs::SetFloat("whole", 2.0f);
    PlayerPrefs::SetString("name", "Zoë \"quoted\" \n line");
    PlayerPrefs::SetString("empty", "");
    ASSERT_TRUE(PlayerPrefs::Save());
    Reload();

    EXPECT_EQ(PlayerPrefs::GetInt("HowItWorksFirstTimeSeen"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("negative"), -42);
    EXPECT_EQ(PlayerPrefs::GetFloat("MUSIC_VOL"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("whole"), 2.0f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Zoë \"quoted\" \n line");
    // An empty text is still a stored value: the key exists, and the default is not used.
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");

    // Another kind under the key, or no key, reads as the default.
    EXPECT_EQ(PlayerPrefs::GetInt("whole", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("negative", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("HowItWorksFirstTimeSeen", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 3), 3);
    EXPECT_FALSE(PlayerPrefs::HasKey("absent"));
}

TEST_F(PlayerPrefsTest, SettingAnotherKindReplacesTheValue) {
    PlayerPrefs::SetInt("key", 5);
    PlayerPrefs::SetString("key", "five");
    // A key holds one value of one kind, so after the text is set the old int is gone and the
    // default comes back.
    EXPECT_EQ(PlayerPrefs::GetInt("key", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("key"), "five");
}

TEST_F(PlayerPrefsTest, DeletionsAreSaved) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetInt("c", 3);
    // Saved first so that the file really contains b; otherwise the deletion would have nothing to
    // remove from it.
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::DeleteKey("b");
    ASSERT_TRUE(PlayerPrefs::Save());
    Reload();
    EXPECT_TRUE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteAll();
    ASSERT_TRUE(PlayerPrefs::Save());
    Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
}

TEST_F(PlayerPrefsTest, UnsavedChangesDoNotReachTheFileButSurviveAFileSwitch) {
    PlayerPrefs::SetInt("kept", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("pending", 2);
    // The file is read directly, since the store would answer from memory and hide the difference.
    EXPECT_EQ(nlohmann::json::parse(QelTest::TempFolder::Read(_path)).count("pending"), 0u);

    PlayerPrefs::SetFile(_folder.File("other.json"));  // saves the pending change first
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
    PlayerPrefs::SetFile(_path);
    // Finding the value after two switches shows that leaving the file wrote it, as Save was not
    // called for it.
    EXPECT_EQ(PlayerPrefs::GetInt("pending"), 2);
}

TEST_F(PlayerPrefsTest, TheFileIsPlainJsonForTheUserAlone) {
    PlayerPrefs::SetInt("sweepsEntryPlayerPref_12_abc", 4);
    ASSERT_TRUE(PlayerPrefs::Save());
    auto root = nlohmann::json::parse(QelTest::TempFolder::Read(_path));
    EXPECT_EQ(root["sweepsEntryPlayerPref_12_abc"], 4);
    struct stat info {};
    ASSERT_EQ(::stat(_path.c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Nothing but the preferences file may remain, so a temporary file used for saving would be
    // noticed here.
    for (const auto& entry : std::filesystem::directory_iterator(_folder.Path()))
        EXPECT_EQ(entry.path().filename(), "prefs.json") << "left behind: " << entry.path();
}

TEST_F(PlayerPrefsTest, DamagedFileReadsAsEmptyAndIsKeptAsideOnlyWhenAChangeIsSaved) {
    // The array, the text and null are valid JSON but not objects, and count as damaged like the
    // unreadable ones. The last entry fails on its trailing comma.
    const char* DAMAGED[] = {"",           "{", "[1, 2]", "\"text\"", "null", "\x89PNG\r\n\x1a\n\x01\x02",
                             "{\"a\": 1,}"};
    for (const char* content : DAMAGED) {
        SCOPED_TRACE(content);
        QelTest::TempFolder::Write(_path, content);
        // Removes the copy kept in the previous round, which could otherwise hide that this round
        // made none.
        std::filesystem::remove(_path + ".damaged");
        Reload();
        EXPECT_TRUE(PlayerPrefs::FileWasDamaged());
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_TRUE(PlayerPrefs::Save());  // nothing changed: nothing written
        EXPECT_EQ(QelTest::TempFolder::Read(_path), content);

        // The first real change is what makes Save replace the damaged file, and the old content
        // must then be found beside it.
        PlayerPrefs::SetInt("a", 9);
        ASSERT_TRUE(PlayerPrefs::Save());
        EXPECT_EQ(QelTest::TempFolder::Read(_path + ".damaged"), content);
        Reload();
        EXPECT_FALSE(PlayerPrefs::FileWasDamaged());
        EXPECT_EQ(PlayerPrefs::GetInt("a"), 9);
    }
}

TEST_F(PlayerPrefsTest, EntriesOfUnknownKindsAreSkipped) {
    // One odd entry doesn't make the file damaged; only that entry is dropped. The number
    // 99999999999 is beyond the int range, whose upper end is 2147483647, and is skipped instead
    // of being cut down.
    QelTest::TempFolder::Write(
        _path,
        R"({"int": 3, "list": [1], "flag": true, "object": {}, "huge": 99999999999, "text": "t", "null": null})");
    Reload();
    EXPECT_FALSE(PlayerPrefs::FileWasDamaged());
    EXPECT_EQ(PlayerPrefs::GetInt("int"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("text"), "t");
    for (const char* key : {"list", "flag", "object", "huge", "null"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
}

TEST_F(PlayerPrefsTest, FailedSaveKeepsValuesAndTriesAgain) {
    // A plain file in the folder's place makes the save fail for any user, while permission bits
    // would not stop root.
    QelTest::TempFolder::Write(_folder.File("blocker"), "a file where a folder should be");
    std::string blocked = _folder.File("blocker") + "/prefs.json";
    PlayerPrefs::SetFile(blocked);
    PlayerPrefs::SetInt("value", 11);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetInt("value"), 11);

    std::filesystem::remove(_folder.File("blocker"));
    // No value is set in between, so success depends on the failed save having left the change
    // pending. The folder doesn't exist either and has to be made by the save.
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetFile("");
    PlayerPrefs::SetFile(blocked);
    EXPECT_EQ(PlayerPrefs::GetInt("value"), 11);
}

TEST(PlayerPrefsMemoryTest, WithoutAFileValuesLiveInMemoryOnly) {
    // Drops whatever an earlier test left in the shared store; this test has no fixture to do it.
    PlayerPrefs::SetFile("");
    PlayerPrefs::SetString("k", "v");
    // With no file there is nowhere to write, and Save reports that as a failure.
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
    PlayerPrefs::SetFile("");
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
}

// A process killed in the middle of saving leaves the old file or the new one, never a mix, and
// its temporary file does not outlast the next start.
TEST_F(PlayerPrefsTest, KilledWriterNeverLeavesHalfAFile) {
    // Counts leftovers by the start of their name, so any ending after the prefix is included.
    auto temporaryFiles = [this] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(_folder.Path()))
            count += entry.path().filename().string().rfind("prefs.json.tmp.", 0) == 0 ? 1 : 0;
        return count;
    };
    // The fixed seed repeats the delays, but where each kill lands in a save still depends on the
    // machine.
    std::mt19937 random(1234);
    for (int round = 0; round < 12; ++round) {
        // The wait below watches for this file to appear, so the one from the previous round has
        // to go first.
        std::filesystem::remove(_path);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no exit: the child must never return into the test runner it was forked
            // from, and ends only by the signal.
            for (int i = 0;; ++i) {
                // The letter is derived from the same i as the counter, so any file written by one
                // save can be checked against itself. The large text makes each write take long
                // enough to be hit.
                PlayerPrefs::SetString("payload", std::string(200000, static_cast<char>('a' + i % 26)));
                PlayerPrefs::SetInt("counter", i);
                PlayerPrefs::Save();
            }
        }
        // Let the first save land, then strike at some moment of the following ones.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Gives up after ten seconds, so a child that never saves fails the test instead of
        // hanging it.
        while (!std::filesystem::exists(_path) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Waits between 0 and just under 15 ms, to strike at a different point in each round.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure that the writer is gone before the file is read, and
        // leaves no zombie process.
        int status = 0;
        ::waitpid(child, &status, 0);

        ASSERT_TRUE(std::filesystem::exists(_path));
        Reload();
        ASSERT_FALSE(PlayerPrefs::FileWasDamaged()) << "round " << round;
        EXPECT_EQ(temporaryFiles(), 0) << "the killed save's temporary file is gone once the file is read";
        std::string payload = PlayerPrefs::GetString("payload");
        ASSERT_EQ(payload.size(), 200000u);
        // Finds any character that differs from the first, so a payload mixed from two saves would
        // be caught.
        EXPECT_EQ(payload.find_first_not_of(payload[0]), std::string::npos);
        // Ties the two values to one save: a counter of 27 requires the letter b, as 27 % 26 is 1.
        EXPECT_EQ(payload[0], static_cast<char>('a' + PlayerPrefs::GetInt("counter") % 26));
    }
}

}  // namespace
