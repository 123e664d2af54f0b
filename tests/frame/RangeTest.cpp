/*
 * Checks a run of whole indexes, given as a start and a length, through its text form, copying,
 * containment, merging and removal. The tests share no state. The merge and remove tables work
 * alike: a case changes its own copy, then compares the returned flag and the text after the call,
 * so a refused change must also leave the range as it was.
 */
#include <gtest/gtest.h>

#include "app/frame/Range.h"

namespace {

using Obrin::QELWorld::Range;

TEST(Range, ConstructorsAndText) {
    EXPECT_EQ(Range(4).Length, 1);
    EXPECT_EQ(Range(4).ToString(), "4");
    EXPECT_EQ(Range(3, 5).ToString(), "3-7");
    // The text ends at the last index, start + length - 1, so start 3 with length 2 gives 3-4. A
    // single index prints alone, and so does a length of 0.
    EXPECT_EQ(Range(3, 2).ToString(), "3-4");
    EXPECT_EQ(Range(3, 0).ToString(), "3");
    Range original(2, 3);
    Range copy = original.Clone();
    copy.Length = 9;
    EXPECT_EQ(original.Length, 3);
    EXPECT_EQ(copy.Index, 2);
}

TEST(Range, ContainsIndexIsHalfOpen) {
    const Range range(3, 4);  // 3-6
    for (auto [index, expected] : {std::pair{2, false}, {3, true}, {6, true}, {7, false}}) {
        EXPECT_EQ(range.ContainsIndex(index), expected) << index;
    }
}

struct PairCase {
    Range self;
    Range other;
    bool expected;
};

TEST(Range, ContainsAndEquals) {
    const Range range(3, 4);  // 3-6
    for (const PairCase& c : {PairCase{range, Range(3, 4), true}, PairCase{range, Range(4, 2), true},
                              PairCase{range, Range(6), true}, PairCase{range, Range(2, 2), false},
                              PairCase{range, Range(6, 2), false}, PairCase{range, Range(0, 10), false}}) {
        EXPECT_EQ(c.self.Contains(c.other), c.expected) << c.other.ToString();
    }
    EXPECT_TRUE(Range(1, 2).Equals(Range(1, 2)));
    EXPECT_FALSE(Range(1, 2).Equals(Range(1, 3)));
    EXPECT_FALSE(Range(1, 2).Equals(Range(2, 2)));
}

struct ChangeCase {
    const char* label;
    Range self;
    Range other;
    bool result;
    const char* after;
};

TEST(Range, Merge) {
    // Merge takes a range that starts at or after this start and no later than one past the end.
    // For 3-6 that limit is 7, so Range(7) joins and Range(8) is refused.
    for (const ChangeCase& c : {
             ChangeCase{"inside", Range(3, 4), Range(4), true, "3-6"},
             ChangeCase{"right after the end", Range(3, 4), Range(7), true, "3-7"},
             ChangeCase{"overlapping the end", Range(3, 4), Range(5, 5), true, "3-9"},
             ChangeCase{"same start, longer", Range(3, 1), Range(3, 3), true, "3-5"},
             ChangeCase{"a gap after the end", Range(3, 4), Range(8), false, "3-6"},
             ChangeCase{"starts before, even when touching", Range(3, 4), Range(2), false, "3-6"},
             ChangeCase{"starts before and covers", Range(3, 4), Range(0, 10), false, "3-6"},
         }) {
        Range self = c.self;
        EXPECT_EQ(self.Merge(c.other), c.result) << c.label;
        EXPECT_EQ(self.ToString(), c.after) << c.label;
    }
}

TEST(Range, Remove) {
    // Remove cuts from the head or the tail. Taking 4 out of 3-6 would leave two pieces, 3 and
    // 5-6, which one Range cannot hold.
    for (const ChangeCase& c : {
             ChangeCase{"equal is left to the set", Range(3, 4), Range(3, 4), false, "3-6"},
             ChangeCase{"head", Range(3, 4), Range(3), true, "4-6"},
             ChangeCase{"longer head", Range(3, 4), Range(3, 2), true, "5-6"},
             ChangeCase{"tail", Range(3, 4), Range(6), true, "3-5"},
             ChangeCase{"longer tail", Range(3, 4), Range(5, 2), true, "3-4"},
             ChangeCase{"middle", Range(3, 4), Range(4), false, "3-6"},
             ChangeCase{"outside", Range(3, 4), Range(9), false, "3-6"},
         }) {
        Range self = c.self;
        EXPECT_EQ(self.Remove(c.other), c.result) << c.label;
        EXPECT_EQ(self.ToString(), c.after) << c.label;
    }
}

}  // namespace
