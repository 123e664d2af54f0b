/*
 * Checks a set of indexes stored as a list of ranges, where neighbours join and removals split.
 * Most of the shape checks are table cases: short text steps are applied to an empty set, then its
 * printed ranges and its count are compared. The tests after the table cover the return values,
 * the answers of an empty set and a long run of single changes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/frame/IndexSet.h"

namespace {

using Obrin::QELWorld::IndexSet;
using Obrin::QELWorld::Range;

// One change to a set, written "+5" (add 5), "-5" (remove 5), "+3:4" (add the range 3-6), "-3:4".
void Apply(IndexSet& pSet, const std::string& pStep) {
    const bool add = pStep[0] == '+';
    const std::size_t colon = pStep.find(':');
    // For "+3:4" the colon is at 2, so one character, "3", is read and the length is 4. Without a
    // colon the count is still far larger than the text, so substr takes the rest and the length
    // becomes 1.
    const int index = std::stoi(pStep.substr(1, colon - 1));
    const int length = colon == std::string::npos ? 1 : std::stoi(pStep.substr(colon + 1));
    if (add) {
        pSet.AddRange(index, length);
    } else {
        pSet.RemoveRange(index, length);
    }
}

IndexSet Build(const std::vector<std::string>& pSteps) {
    IndexSet set;
    for (const std::string& step : pSteps) Apply(set, step);
    return set;
}

// The label becomes part of the test's name, so it must be unique and made of letters and digits
// only. The count adds up the stored ranges, so overlapping indexes count twice: "0-6, 6-7" gives
// 7 + 2 = 9.
struct StepsCase {
    const char* label;
    std::vector<std::string> steps;
    const char* ranges;
    int count;
};

class IndexSetChanges : public testing::TestWithParam<StepsCase> {};

TEST_P(IndexSetChanges, LeaveTheseRanges) {
    const StepsCase& c = GetParam();
    IndexSet set = Build(c.steps);
    EXPECT_EQ(set.ToString(), c.ranges);
    EXPECT_EQ(set.Count(), c.count);
}

// Steps run from left to right, and the texts show inclusive ends: "+3:7" is 3-9, and "-9" then
// leaves 3-8. A removal takes effect only when one stored range holds all of it, so "-2:3" (2-4)
// changes nothing in "0-2, 4-6".
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexSetChanges,
    testing::Values(
        StepsCase{"ConsecutiveAddsMakeOneRange", {"+0", "+1", "+2"}, "0-2", 3},
        StepsCase{"RemovingTheMiddleSplits", {"+0", "+1", "+2", "-1"}, "0, 2", 2},
        StepsCase{"AddingTheMiddleBackJoins", {"+0", "+1", "+2", "-1", "+1"}, "0-2", 3},
        StepsCase{"AddsOutOfOrderAreSorted", {"+4", "+0", "+2"}, "0, 2, 4", 3},
        StepsCase{"AddingBeforeARangeJoinsInTheSort", {"+5", "+6", "+4"}, "4-6", 3},
        StepsCase{"AddingAnIndexTwiceChangesNothing", {"+3", "+3"}, "3", 1},
        StepsCase{"AGapStaysAGap", {"+0:4", "+7:3", "+5"}, "0-3, 5, 7-9", 8},
        StepsCase{"FillingTheGapsJoinsAll", {"+0:4", "+7:3", "+5", "+4", "+6"}, "0-9", 10},
        StepsCase{"RemovingTheTail", {"+3:7", "-9"}, "3-8", 6},
        StepsCase{"RemovingTheHead", {"+3:7", "-3"}, "4-9", 6},
        StepsCase{"RemovingAMiddleIndex", {"+3:7", "-6"}, "3-5, 7-9", 6},
        StepsCase{"RemovingTheOnlyIndex", {"+3", "-3"}, "", 0},
        StepsCase{"RemovingAnAbsentIndex", {"+3", "-4"}, "3", 1},
        StepsCase{"RemovingAWholeRangeAmongOthers", {"+0", "+2", "+4", "-2"}, "0, 4", 2},
        StepsCase{"RemovingAMiddleRun", {"+0:10", "-3:4"}, "0-2, 7-9", 6},
        StepsCase{"RangeAcrossTwoRangesIsNotRemoved", {"+0:3", "+4:3", "-2:3"}, "0-2, 4-6", 6},
        // A range that spans several stored ranges is merged in one pass only and may leave an
        // overlap; the sequences never add more than one index at a time.
        StepsCase{"SpanningAddKeepsAnOverlap", {"+0:2", "+3:2", "+6:2", "+1:6"}, "0-6, 6-7", 9},
        StepsCase{"TheOverlapHealsOnTheNextChange", {"+0:2", "+3:2", "+6:2", "+1:6", "+7"}, "0-7", 8},
        StepsCase{"SpanningAddLeavesAContainedRange", {"+3", "+5", "+0:8"}, "0-7, 5", 9}),
    [](const testing::TestParamInfo<StepsCase>& pInfo) { return std::string(pInfo.param.label); });

// INT_MIN stands for "no index", because 0 is an ordinary member. Removing from an empty set must
// leave the count at 0.
TEST(IndexSet, EmptySetAnswers) {
    IndexSet set;
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.FirstIndex(), INT_MIN);
    EXPECT_EQ(set.LastIndex(), INT_MIN);
    EXPECT_FALSE(set.FirstRange().has_value());
    EXPECT_FALSE(set.LastRange().has_value());
    EXPECT_EQ(set.RemoveFirstIndex(), INT_MIN);
    EXPECT_EQ(set.RemoveLastIndex(), INT_MIN);
    EXPECT_FALSE(set.RemoveIndex(0));
    EXPECT_FALSE(set.HasIndex(0));
    EXPECT_EQ(set.Count(), 0);
}

// Range takes a start and a length but prints its inclusive end, so 7 with length 3 is "7-9" and
// the last index is 9.
TEST(IndexSet, FirstAndLast) {
    IndexSet set = Build({"+0:3", "+5", "+7:3"});
    EXPECT_EQ(set.FirstIndex(), 0);
    EXPECT_EQ(set.LastIndex(), 9);
    EXPECT_EQ(set.FirstRange()->ToString(), "0-2");
    EXPECT_EQ(set.LastRange()->ToString(), "7-9");
}

// Taking from either end shrinks the range until one index is left, which prints as "1" without a
// dash. The call after that finds the set empty.
TEST(IndexSet, RemoveFirstAndLastIndex) {
    IndexSet set = Build({"+0", "+1", "+2"});
    EXPECT_EQ(set.RemoveFirstIndex(), 0);
    EXPECT_EQ(set.ToString(), "1-2");
    EXPECT_EQ(set.RemoveLastIndex(), 2);
    EXPECT_EQ(set.ToString(), "1");
    EXPECT_EQ(set.RemoveFirstIndex(), 1);
    EXPECT_EQ(set.RemoveFirstIndex(), INT_MIN);
}

TEST(IndexSet, RemoveIndexReportsWhetherItWasThere) {
    IndexSet set = Build({"+0:3"});
    EXPECT_TRUE(set.RemoveIndex(1));
    EXPECT_FALSE(set.RemoveIndex(1));
    EXPECT_FALSE(set.RemoveIndex(7));
}

// The answer says nothing about success, unlike that of RemoveIndex. The first call takes 2-3 out
// of 0-5, the second takes 0, and the third finds nothing, yet all three return false.
TEST(IndexSet, RemoveRangeAlwaysAnswersFalse) {
    IndexSet set = Build({"+0:6"});
    EXPECT_FALSE(set.RemoveRange(2, 2));
    EXPECT_FALSE(set.RemoveRange(Range(0)));
    EXPECT_FALSE(set.RemoveRange(20, 2));
    EXPECT_EQ(set.ToString(), "1, 4-5");
}

TEST(IndexSet, HasIndexAndHasRange) {
    IndexSet set = Build({"+0:3", "+4:3"});
    EXPECT_TRUE(set.HasIndex(2));
    EXPECT_FALSE(set.HasIndex(3));
    EXPECT_TRUE(set.HasRange(Range(4, 3)));
    EXPECT_TRUE(set.HasRange(Range(1)));
    // Index 3 is missing, so 2-4 would need both stored ranges; HasRange wants a single one that
    // covers it.
    EXPECT_FALSE(set.HasRange(Range(2, 3))) << "no single range holds 2-4";
}

// The ranges are added out of order, but both enumerations go upwards, since the list is kept
// sorted by start.
TEST(IndexSet, EnumerationFollowsTheList) {
    IndexSet set = Build({"+7:2", "+0:2", "+4"});
    std::vector<std::string> ranges;
    set.EnumerateRanges([&](const Range& pRange) { ranges.push_back(pRange.ToString()); });
    EXPECT_EQ(ranges, (std::vector<std::string>{"0-1", "4", "7-8"}));
    std::vector<int> indexes;
    set.EnumerateIndexes([&](int pIndex) { indexes.push_back(pIndex); });
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 4, 7, 8}));
}

TEST(IndexSet, ManySingleIndexChangesKeepRunsWhole) {
    // Every even index, then every odd one: the set must end as one run.
    IndexSet set;
    // The even indexes have no neighbours and stay 100 separate ranges. The odd ones then come
    // from the top: 199 extends 198, and 197 joins 196 to 198-199, so each later add has to merge
    // on both sides.
    for (int i = 0; i < 200; i += 2) set.AddIndex(i);
    EXPECT_EQ(set.Count(), 100);
    for (int i = 199; i > 0; i -= 2) set.AddIndex(i);
    EXPECT_EQ(set.ToString(), "0-199");
    // And back again from the front, as a sequence dequeues.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(set.RemoveFirstIndex(), i);
    EXPECT_EQ(set.Count(), 0);
}

}  // namespace
