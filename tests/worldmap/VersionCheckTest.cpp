// The map's version comparison: part by part on the parts both versions have, a part that is
// not a number counting as greater.
#include <gtest/gtest.h>

#include "app/world/ViewWorldMapMediator.h"

using Obrin::QELWorld::ViewWorldMapMediator;

namespace {

TEST(VersionCheckTest, CompareVersionCode) {
    struct Case {
        const char* current;
        const char* other;
        int expected;
    } cases[] = {
        {"10", "9", 1}, {"9", "10", -1}, {"3", "3", 0}, {"03", "3", 0}, {"x", "3", 1}, {"3", "", 1}, {"2b", "2", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewWorldMapMediator::CompareVersionCode(c.current, c.other), c.expected)
            << c.current << " against " << c.other;
}

TEST(VersionCheckTest, VersionsCompareOnThePartsBothHave) {
    struct Case {
        const char* current;
        const char* other;
        int expected;
    } cases[] = {
        {"2.10.0", "2.9.5", 1},  // 10 > 9 ends the comparison
        {"1.2", "1.2.1", 0},     // only two parts are compared
        {"1.0.3", "1.1", -1},    // older: the forced popup
        {"1.0.3", "1.0.3", 0},
        {"1.a.0", "1.9", 1},     // not a number: greater, no popup
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewWorldMapMediator::CompareVersions(c.current, c.other), c.expected)
            << c.current << " against " << c.other;
}

}  // namespace
