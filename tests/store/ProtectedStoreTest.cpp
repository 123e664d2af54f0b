// Protected storage: encrypted values under a per-installation key file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/store/ProtectedStore.h"
#include "tests/support/TempFolder.h"

using Engine::ProtectedStore;
using QelTest::TempFolder;

namespace {

// Gives the nine permission bits of a file, such as 0600. A failed stat gives 0xFFFF, which the
// 0777 mask can never yield, so a missing file fails any comparison with a real mode.
unsigned Mode(const std::string& pPath) {
    struct stat info {};
    return ::stat(pPath.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0xFFFF;
}

// Gives each test its own store path in a temporary folder; the store itself is opened by the
// test, often several times, since what survives reopening is the point.
class ProtectedStoreTest : public ::testing::Test {
protected:
    // Must stay declared before _path: members are initialised in declaration order, and _path
    // asks this folder for its name.
    QelTest::TempFolder _folder;
    std::string _path = _folder.File("protected.dat");
};

TEST_F(ProtectedStoreTest, ValuesRoundTripThroughANewInstance) {
    {
        // The inner block destroys this instance before the next one opens, so the values read
        // below can't come from its memory.
        ProtectedStore store(_path);
        EXPECT_FALSE(store.Get("QelLoginEmailKey").has_value());
        EXPECT_TRUE(store.Set("QelLoginEmailKey", "player@example.com"));
        EXPECT_TRUE(store.Set("QelLoginPASSKey", "pa55 wörd\"{}"));
        // An empty value is still a value: Get must later return "" for it, not the empty optional
        // that an unknown key gives.
        EXPECT_TRUE(store.Set("AutoLoginGMTKey", ""));
    }
    ProtectedStore again(_path);
    EXPECT_EQ(again.Get("QelLoginEmailKey"), "player@example.com");
    EXPECT_EQ(again.Get("QelLoginPASSKey"), "pa55 wörd\"{}");
    EXPECT_EQ(again.Get("AutoLoginGMTKey"), "");
    EXPECT_TRUE(again.Delete("QelLoginPASSKey"));
    // Deleting a key that was never set counts as success.
    EXPECT_TRUE(again.Delete("never-there"));

    // Opened while the previous instance is still alive, so the deletion must have reached the
    // file by the time Delete returned, not at destruction.
    ProtectedStore third(_path);
    EXPECT_FALSE(third.Has("QelLoginPASSKey"));
    EXPECT_TRUE(third.Has("QelLoginEmailKey"));
    EXPECT_TRUE(third.DeleteAll());
    EXPECT_FALSE(ProtectedStore(_path).Has("QelLoginEmailKey"));
}

TEST_F(ProtectedStoreTest, NothingIsReadableWithoutTheKeyAndTheKeyIsTheUsersAlone) {
    ProtectedStore store(_path);
    // Writes both files; the checks below read them from disk, so nothing after this makes sense
    // if the write fails.
    ASSERT_TRUE(store.Set("QelLoginPASSKey", "correct horse battery staple"));
    EXPECT_EQ(store.KeyFile(), _path + ".key");
    EXPECT_EQ(Mode(store.KeyFile()), 0600u);
    EXPECT_EQ(Mode(_path), 0600u);
    EXPECT_EQ(std::filesystem::file_size(store.KeyFile()), 32u);
    std::string sealed = TempFolder::Read(_path);
    // Neither the value nor the name of its key may show in the file: names are sealed along with
    // values.
    EXPECT_EQ(sealed.find("correct horse"), std::string::npos);
    EXPECT_EQ(sealed.find("QelLoginPASSKey"), std::string::npos);

    // Writing again uses a fresh nonce: the same content never seals to the same bytes.
    ASSERT_TRUE(store.Set("QelLoginPASSKey", "correct horse battery staple"));
    EXPECT_NE(TempFolder::Read(_path), sealed);
}

TEST_F(ProtectedStoreTest, ALooseKeyFileIsTightened) {
    // The temporary store creates the key file and is gone before the mode is loosened, so the
    // tightening must come from the instance opened next.
    ASSERT_TRUE(ProtectedStore(_path).Set("k", "v"));
    ::chmod((_path + ".key").c_str(), 0644);
    ProtectedStore store(_path);
    // The loosened key is still accepted: the value stays readable while the mode goes back to
    // 0600.
    EXPECT_EQ(store.Get("k"), "v");
    EXPECT_EQ(Mode(_path + ".key"), 0600u);
}

TEST_F(ProtectedStoreTest, AnotherInstallationsStoreReadsAsNothing) {
    TempFolder other;
    std::string otherPath = other.File("protected.dat");
    ASSERT_TRUE(ProtectedStore(otherPath).Set("QelLoginEmailKey", "someone@example.com"));
    ASSERT_TRUE(ProtectedStore(_path).Set("mine", "1"));
    // Replaces the store file but leaves this installation's own key beside it, so foreign sealed
    // data meets a key that didn't seal it.
    std::filesystem::copy_file(otherPath, _path, std::filesystem::copy_options::overwrite_existing);

    ProtectedStore store(_path);
    EXPECT_FALSE(store.Get("QelLoginEmailKey").has_value());
    // This value went with the overwritten file, so a rejected store yields nothing at all, old or
    // foreign.
    EXPECT_FALSE(store.Get("mine").has_value());
}

// One way to spoil a written store. The callback gets both paths and changes whichever file its
// case is about.
struct DamageCase {
    const char* what;
    std::function<void(const std::string& pStore, const std::string& pKey)> damage;
};

TEST_F(ProtectedStoreTest, DamagedOrMissingFilesReadAsNoValueAndAChangeStartsAfresh) {
    // The file is 8 bytes of magic, a 24-byte nonce, then the sealed values.
    auto flipByte = [](const std::string& pPath, size_t pAt) {
        std::string bytes = TempFolder::Read(pPath);
        // An offset past the end is clamped to the last byte, so SIZE_MAX hits the end of the
        // sealed data, while 10 lands in the nonce, which fills bytes 8 to 31. XOR with a non-zero
        // mask is certain to change the byte.
        bytes[std::min(pAt, bytes.size() - 1)] ^= 0x40;
        TempFolder::Write(pPath, bytes);
    };
    // Two cases are chosen by length: 30 bytes cut the store inside its nonce, which ends at byte
    // 32, and the replaced key has the right 32 bytes, so its size can't give it away.
    const DamageCase CASES[] = {
        {"flipped ciphertext byte",
         [&](const std::string& pStore, const std::string&) { flipByte(pStore, SIZE_MAX); }},
        {"flipped nonce byte", [&](const std::string& pStore, const std::string&) { flipByte(pStore, 10); }},
        {"truncated store",
         [](const std::string& pStore, const std::string&) {
             TempFolder::Write(pStore, TempFolder::Read(pStore).substr(0, 30));
         }},
        {"empty store", [](const std::string& pStore, const std::string&) { TempFolder::Write(pStore, ""); }},
        {"wrong magic",
         [](const std::string& pStore, const std::string&) {
             std::string bytes = TempFolder::Read(pStore);
             bytes[0] = 'X';
             TempFolder::Write(pStore, bytes);
         }},
        {"key file missing",
         [](const std::string&, const std::string& pKey) { std::filesystem::remove(pKey); }},
        {"key file short",
         [](const std::string&, const std::string& pKey) { TempFolder::Write(pKey, "short"); }},
        {"key file replaced",
         [](const std::string&, const std::string& pKey) { TempFolder::Write(pKey, std::string(32, 'k')); }},
    };
    for (const DamageCase& item : CASES) {
        SCOPED_TRACE(item.what);
        // Store and key both go, so every case damages a pair written together and not the result
        // of the case before.
        std::filesystem::remove(_path);
        std::filesystem::remove(_path + ".key");
        ASSERT_TRUE(ProtectedStore(_path).Set("QelLoginEmailKey", "player@example.com"));
        item.damage(_path, _path + ".key");

        ProtectedStore store(_path);
        EXPECT_FALSE(store.Get("QelLoginEmailKey").has_value());
        // Unreadable old content must not block writing: the store accepts a new value straight
        // after failing to read.
        EXPECT_TRUE(store.Set("AutoLoginEMHKey", "fresh"));
        EXPECT_TRUE(std::filesystem::exists(_path + ".damaged"));

        // A new instance shows that the fresh value was written with a key that can be loaded
        // again, and that the old value doesn't come back.
        ProtectedStore reread(_path);
        EXPECT_EQ(reread.Get("AutoLoginEMHKey"), "fresh");
        EXPECT_FALSE(reread.Get("QelLoginEmailKey").has_value());
        EXPECT_EQ(Mode(_path + ".key"), 0600u);
    }
}

// With no path there is no key file either, so KeyFile is empty and the value is served by the
// same instance that took it.
TEST(ProtectedStoreMemoryTest, WithoutAFileValuesStayInMemory) {
    ProtectedStore store;
    EXPECT_TRUE(store.Set("k", "v"));
    EXPECT_EQ(store.Get("k"), "v");
    EXPECT_EQ(store.KeyFile(), "");
}

}  // namespace
