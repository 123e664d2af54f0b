/*
 * Checks the wall clock, which gives UTC time as seconds since 1970 and turns it into day numbers
 * and calendar dates. Its start comes from a setting, from a direct call or from the system clock,
 * and it then moves on with the engine's simulated frame time. All three sources are global state,
 * so the fixture resets them around each of its tests. The last test needs no fixture because it
 * uses plain date arithmetic.
 */
#include <gtest/gtest.h>
#include <ctime>

#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"

using Engine::WallClock;

namespace {

// 2026-12-25T04:59:00Z
constexpr double CHRISTMAS_0459 = 1798174740;

class WallClockTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // Without this, the start of 100 set by one test would still apply in the next.
        WallClock::SetUtcStart(std::nullopt);
        Engine::Settings::Instance().ClearValues();
        Engine::Time::Reset();
    }
};

TEST_F(WallClockTest, ReadsIso8601DateTimesAndRefusesTheRest) {
    // An empty optional means the text must be refused. A zone offset is taken off the local time:
    // 23:59 at -05:00 is 04:59 UTC on the next day. A date alone means midnight UTC, which is 4
    // hours and 59 minutes before the constant.
    struct Case {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"2026-12-25T04:59:00Z", CHRISTMAS_0459},
        {"2026-12-25T04:59:00.5Z", CHRISTMAS_0459 + 0.5},
        {"2026-12-24T23:59:00-05:00", CHRISTMAS_0459},
        {"2026-12-25T05:59:00+0100", CHRISTMAS_0459},
        {"2026-12-25", CHRISTMAS_0459 - 4 * 3600 - 59 * 60},
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-25T04:59:00", std::nullopt},  // no zone
        {"2026-02-30T00:00:00Z", std::nullopt},
        {"2026-12-25T24:00:00Z", std::nullopt},
        {"2026-12-25T04:59Z", std::nullopt},
        {"tomorrow", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<double> seconds = WallClock::ParseIso8601(c.text);
        // Stops the test on a mismatch, so the expected value is only read below when it exists.
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value()) << c.text;
        if (seconds) {
            EXPECT_DOUBLE_EQ(*seconds, *c.seconds) << c.text;
        }
    }
}

// A headless run set a minute before midnight in UTC minus 5 hours crosses into the next map day
// after a minute of simulated frames.
TEST_F(WallClockTest, StartsAtTheSettingAndMovesWithTheRunsClock) {
    auto& settings = Engine::Settings::Instance();
    settings.Declare(WallClock::UTC_START_SETTING, Engine::Settings::Kind::Text, "");
    ASSERT_TRUE(settings.Set(WallClock::UTC_START_SETTING, "2026-12-25T04:59:00Z", nullptr));
    EXPECT_DOUBLE_EQ(WallClock::UtcNow(), CHRISTMAS_0459);
    // The offset is in minutes, so -300 moves 04:59 UTC back to 23:59 on the 24th.
    const int64_t before = WallClock::DayNumber(WallClock::UtcNow(), -300);
    EXPECT_EQ(WallClock::MonthDayYear(before), "12/24/2026");
    // Sixty-one frames of one second lead to 05:00:01 UTC, one second past midnight at that
    // offset.
    for (int i = 0; i < 61; ++i) Engine::Time::BeginFrame(1);
    EXPECT_DOUBLE_EQ(WallClock::UtcNow(), CHRISTMAS_0459 + 61);
    EXPECT_EQ(WallClock::UtcNowMs(), static_cast<int64_t>((CHRISTMAS_0459 + 61) * 1000));
    EXPECT_EQ(WallClock::DayNumber(WallClock::UtcNow(), -300), before + 1);
    EXPECT_EQ(WallClock::MonthDayYear(before + 1), "12/25/2026");
    // In UTC itself that day began five hours earlier.
    EXPECT_EQ(WallClock::MonthDayYear(WallClock::DayNumber(CHRISTMAS_0459, 0)), "12/25/2026");
}

TEST_F(WallClockTest, WithoutASettingFollowsTheSystemClock) {
    auto& settings = Engine::Settings::Instance();
    settings.Declare(WallClock::UTC_START_SETTING, Engine::Settings::Kind::Text, "");
    // Set succeeds because the key is plain text; whether it is a date only matters when the clock
    // reads it.
    ASSERT_TRUE(settings.Set(WallClock::UTC_START_SETTING, "not a date", nullptr));
    const double systemNow = static_cast<double>(std::time(nullptr));
    EXPECT_NEAR(WallClock::UtcNow(), systemNow, 5) << "a bad setting falls back to the system clock";
    settings.ClearValues();
    const double start = WallClock::UtcNow();
    Engine::Time::BeginFrame(3600);
    EXPECT_NEAR(WallClock::UtcNow() - start, 3600, 1);
    WallClock::SetUtcStart(100);
    // The start is the time at zero on the run's clock, not at the moment of the call, so the 3600
    // seconds already played count: 100 + 3600.
    EXPECT_DOUBLE_EQ(WallClock::UtcNow(), 3700);
}

TEST(WallClockDates, DayNumbersToDates) {
    EXPECT_EQ(WallClock::MonthDayYear(0), "01/01/1970");
    EXPECT_EQ(WallClock::MonthDayYear(-1), "12/31/1969");
    // Days round down, not toward zero: one second before 1970 belongs to day -1.
    EXPECT_EQ(WallClock::DayNumber(-1, 0), -1);
    // 14400 seconds less 18000 for the offset gives -3600, which falls in day -1.
    EXPECT_EQ(WallClock::DayNumber(4 * 3600, -300), -1) << "04:00 UTC is still the day before in UTC-5";
    WallClock::Date leap = WallClock::DateOfDay(WallClock::DayNumber(*WallClock::ParseIso8601("2028-02-29"), 0));
    EXPECT_EQ(leap.year, 2028);
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
}

}  // namespace
