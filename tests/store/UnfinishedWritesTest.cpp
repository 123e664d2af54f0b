// Temporary files of writes that were killed midway are cleared when a store opens its file:
// only our own pattern beside our own file, and never a file whose writer still runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/store/PlayerPrefs.h"
#include "engine/store/ProtectedStore.h"
#include "tests/support/TempFolder.h"

namespace {

// A process id that no process has any more.
pid_t EndedProcess() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Opens the store on pFile after it was written once, and checks that it still reads its value.
struct Store {
    const char* name;
    const char* file;
    std::function<void(const std::string&)> write;
    std::function<std::string(const std::string&)> reopenAndRead;
};

const Store STORES[] = {
    {"preferences", "prefs.json",
     [](const std::string& pFile) {
         Engine::PlayerPrefs::SetFile(pFile);
         Engine::PlayerPrefs::SetString("member", "ada");
         Engine::PlayerPrefs::Save();
         Engine::PlayerPrefs::SetFile("");
     },
     [](const std::string& pFile) {
         Engine::PlayerPrefs::SetFile(pFile);
         std::string value = Engine::PlayerPrefs::GetString("member");
         Engine::PlayerPrefs::SetFile("");
         return value;
     }},
    {"protected store", "protected.dat",
     [](const std::string& pFile) { Engine::ProtectedStore(pFile).Set("member", "ada"); },
     [](const std::string& pFile) { return Engine::ProtectedStore(pFile).Get("member").value_or(""); }},
};

}  // namespace

TEST(UnfinishedWritesTest, OpeningAStoreRemovesOnlyItsOwnAbandonedTemporaryFiles) {
    const std::string ended = std::to_string(EndedProcess());
    const std::string self = std::to_string(::getpid());
    const std::string running = std::to_string(::getppid());
    for (const Store& store : STORES) {
        SCOPED_TRACE(store.name);
        QelTest::TempFolder folder;
        const std::string file = store.file;
        bool isProtected = file == "protected.dat";
        store.write(folder.File(file));

        struct Leftover {
            std::string name;
            bool removed;
        } leftovers[] = {
            {file + ".tmp." + ended + ".0", true},
            {file + ".tmp." + ended + ".17", true},
            {file + ".tmp." + self + ".3", true},
            {file + ".key.tmp." + ended + ".2", isProtected},  // the protected store's key file
            {file + ".tmp." + running + ".1", false},          // its writer may still rename it
            {"other.json.tmp." + ended + ".0", false},
            {"x" + file + ".tmp." + ended + ".0", false},
            {file + ".tmp." + ended, false},
            {file + ".tmp." + ended + ".0.bak", false},
            {file + ".tmp.x.0", false},
            {file + ".tmp.-5.0", false},
            {file + ".tmp.0.0", false},
            {file + ".tmp." + ended + ".", false},
            {file + ".damaged", false},
        };
        for (const Leftover& leftover : leftovers)
            QelTest::TempFolder::Write(folder.File(leftover.name), "half");
        // Not plain files: left alone even with a matching name.
        std::string asFolder = file + ".tmp." + ended + ".5";
        std::string asLink = file + ".tmp." + ended + ".6";
        std::filesystem::create_directory(folder.File(asFolder));
        QelTest::TempFolder::Write(folder.File("target"), "keep");
        std::filesystem::create_symlink(folder.File("target"), folder.File(asLink));

        EXPECT_EQ(store.reopenAndRead(folder.File(file)), "ada");
        for (const Leftover& leftover : leftovers)
            EXPECT_EQ(std::filesystem::exists(folder.File(leftover.name)), !leftover.removed)
                << leftover.name;
        EXPECT_TRUE(std::filesystem::is_directory(folder.File(asFolder)));
        EXPECT_TRUE(std::filesystem::is_symlink(folder.File(asLink)));
        EXPECT_EQ(QelTest::ReadText(folder.File("target")), "keep");
    }
}
