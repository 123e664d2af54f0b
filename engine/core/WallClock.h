#pragma once
// The wall clock: UTC time that advances with the engine's clock, so that a headless run on the
// simulated clock can cross midnight in a moment of work. It is the wall time at start (the
// system's, or the setting clock.utcStart, ISO 8601 such as 2026-12-25T04:59:00Z) plus the
// real time since start-up (Time::realtimeSinceStartup).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class WallClock {
public:
    static constexpr const char* UTC_START_SETTING = "clock.utcStart";

    // Seconds since 1970-01-01T00:00:00Z.
    static double UtcNow();
    static int64_t UtcNowMs();

    // The wall time at start in seconds since the epoch, instead of the setting or the system
    // clock (tests); nullopt returns to them.
    static void SetUtcStart(std::optional<double> pSeconds);

    // "2026-12-25T04:59:00Z", "2026-12-25T04:59:00.250+01:00", "2026-12-25" (midnight UTC) to
    // seconds since the epoch; nullopt when the text is none of these.
    static std::optional<double> ParseIso8601(std::string_view pText);

    // The day (days since 1970-01-01) of pUtcSeconds on a clock pOffsetMinutes ahead of UTC
    // (-300: UTC minus 5 hours).
    static int64_t DayNumber(double pUtcSeconds, int pOffsetMinutes);
    struct Date {
        int year = 1970;
        int month = 1;  // 1 to 12
        int day = 1;    // 1 to 31
    };
    static Date DateOfDay(int64_t pDayNumber);
    // "MM/dd/yyyy" of a day number, as in "12/24/2026".
    static std::string MonthDayYear(int64_t pDayNumber);
};

}  // namespace Engine
