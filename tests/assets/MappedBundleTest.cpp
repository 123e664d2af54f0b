// A bundle file is mapped: what a lookup hands out is a copy, and the mapping's pages leave the
// process's resident set once it is made, however often and in whatever order entries are read.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "tests/support/TempFolder.h"

namespace {

std::vector<uint8_t> MappedBundleNoise(size_t pSize, unsigned pSeed) {
    std::mt19937 random(pSeed);
    std::vector<uint8_t> bytes(pSize);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Resident kilobytes of this process's mappings of pPath, from /proc/self/smaps.
long MappedBundleResidentKb(const std::string& pPath) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    long total = 0;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16)
            inside = line.size() >= pPath.size() && line.compare(line.size() - pPath.size(), pPath.size(), pPath) == 0;
        else if (inside && line.rfind("Rss:", 0) == 0)
            total += std::stol(line.substr(4));
    }
    return total;
}

TEST(MappedBundleTest, EntriesReadAgainInAnyOrderAndTheMappingLeavesTheResidentSet) {
    QelTest::TempFolder folder;
    Engine::BundleWriter writer("audio");
    std::string why;
    std::vector<std::vector<uint8_t>> entries;
    for (unsigned i = 0; i < 4; ++i) {
        entries.push_back(MappedBundleNoise(300000 + 4096 * i, i));
        ASSERT_TRUE(writer.AddAsset("music/song" + std::to_string(i) + ".ogg", entries.back(), &why)) << why;
    }
    const std::string path = folder.File("out/audio.bundle");
    ASSERT_TRUE(writer.WriteFile(path, &why)) << why;
    auto bundle = Engine::AssetBundle::LoadFromFile(path, &why);
    ASSERT_TRUE(bundle) << why;
    std::ifstream maps("/proc/self/smaps");
    if (!maps) GTEST_SKIP() << "no /proc/self/smaps here";

    for (int i : {2, 0, 3, 2, 1, 0}) {
        auto bytes = bundle->LoadBytes("music/song" + std::to_string(i) + ".ogg");
        ASSERT_TRUE(bytes) << i;
        EXPECT_EQ(*bytes, entries[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(MappedBundleResidentKb(path), 0) << "after reading entry " << i;
    }
}

}  // namespace
