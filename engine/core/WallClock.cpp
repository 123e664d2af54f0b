/*
 * Computes UTC as a start time plus the real time of the engine's clock, and converts between ISO
 * 8601 text, epoch seconds, day numbers and dates. The start comes from the first source that has
 * one: the override, then the parsed setting, then the system clock. That choice is made again on
 * every call, so setting or clearing the override shifts the time at once.
 */
#include "engine/core/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {

std::optional<double> gWallClockOverride;
// The system's wall time at start, taken on first use; taken again when the engine's clock
// starts over (a new run in the same process).
std::optional<double> gWallClockSystemStart;
double gWallClockLastRealtime = 0;
// The setting's last text and its value, so that a bad text is reported once.
std::string gWallClockSettingText;
std::optional<double> gWallClockSettingValue;

double SystemWallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double WallClockStartSeconds(double pRealtime) {
    // The override is the time at start, not the time now: with 1000 set and 5 seconds elapsed,
    // UtcNow gives 1005.
    if (gWallClockOverride) return *gWallClockOverride;
    std::string text = Settings::Instance().TextOr(WallClock::UTC_START_SETTING, "");
    if (!text.empty()) {
        // Parsed only when the text changes. A bad text leaves the value empty, so this and later
        // calls fall through to the system clock without another error.
        if (text != gWallClockSettingText) {
            gWallClockSettingText = text;
            gWallClockSettingValue = WallClock::ParseIso8601(text);
            if (!gWallClockSettingValue)
                Log::Error(std::string(WallClock::UTC_START_SETTING) + " is not an ISO 8601 date-time: '" + text +
                           "'; the system clock is used");
        }
        if (gWallClockSettingValue) return *gWallClockSettingValue;
    }
    // Elapsed time is taken off so that the caller can add it back: a first call at realtime 20
    // with the system at 1000 stores 980, and UtcNow gives 1000. A realtime below the last one
    // shows that the clock was reset.
    if (!gWallClockSystemStart || pRealtime < gWallClockLastRealtime) gWallClockSystemStart = SystemWallSeconds() - pRealtime;
    gWallClockLastRealtime = pRealtime;
    return *gWallClockSystemStart;
}

// Reads exactly pCount digits at pAt.
bool IsoDigits(std::string_view pText, size_t pAt, size_t pCount, int& pOut) {
    if (pAt + pCount > pText.size()) return false;
    pOut = 0;
    for (size_t i = pAt; i < pAt + pCount; ++i) {
        if (pText[i] < '0' || pText[i] > '9') return false;
        pOut = pOut * 10 + (pText[i] - '0');
    }
    return true;
}

}  // namespace

double WallClock::UtcNow() {
    double realtime = Time::realtimeSinceStartup();
    return WallClockStartSeconds(realtime) + realtime;
}

// floor rounds down for times before 1970 too, where the cast alone would round towards zero.
int64_t WallClock::UtcNowMs() { return static_cast<int64_t>(std::floor(UtcNow() * 1000.0)); }

void WallClock::SetUtcStart(std::optional<double> pSeconds) { gWallClockOverride = pSeconds; }

std::optional<double> WallClock::ParseIso8601(std::string_view pText) {
    using namespace std::chrono;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The length is tested before the separators are read, because indexing a string_view does not
    // check bounds.
    if (!IsoDigits(pText, 0, 4, y) || pText.size() < 10 || pText[4] != '-' || !IsoDigits(pText, 5, 2, mo) ||
        pText[7] != '-' || !IsoDigits(pText, 8, 2, d))
        return std::nullopt;
    year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Rejects dates that don't exist, such as 2026-02-30.
    if (!date.ok()) return std::nullopt;
    double seconds = static_cast<double>(sys_days(date).time_since_epoch().count()) * 86400.0;
    if (pText.size() == 10) return seconds;
    if (pText[10] != 'T' && pText[10] != ' ') return std::nullopt;
    // A second of 60 is let through for leap seconds; 23:59:60 gives the same value as the next
    // midnight.
    if (!IsoDigits(pText, 11, 2, h) || pText.size() < 19 || pText[13] != ':' || !IsoDigits(pText, 14, 2, mi) ||
        pText[16] != ':' || !IsoDigits(pText, 17, 2, s) || h > 23 || mi > 59 || s > 60)
        return std::nullopt;
    seconds += h * 3600.0 + mi * 60.0 + s;
    size_t at = 19;
    if (at < pText.size() && pText[at] == '.') {
        double scale = 0.1;
        size_t start = ++at;
        // Each digit weighs a tenth of the one before: ".250" adds 0.2, 0.05 and 0.
        for (; at < pText.size() && pText[at] >= '0' && pText[at] <= '9'; ++at, scale /= 10)
            seconds += (pText[at] - '0') * scale;
        if (at == start) return std::nullopt;
    }
    if (at == pText.size()) return std::nullopt;  // a time without its zone is ambiguous
    if (pText[at] == 'Z' && at + 1 == pText.size()) return seconds;
    if (pText[at] != '+' && pText[at] != '-') return std::nullopt;
    int oh = 0, om = 0;
    if (!IsoDigits(pText, at + 1, 2, oh)) return std::nullopt;
    size_t minutesAt = at + 3;
    // The colon is optional, so "+01:00" and "+0100" both parse.
    if (minutesAt < pText.size() && pText[minutesAt] == ':') ++minutesAt;
    if (!IsoDigits(pText, minutesAt, 2, om) || minutesAt + 2 != pText.size() || oh > 23 || om > 59)
        return std::nullopt;
    double offset = oh * 3600.0 + om * 60.0;
    // A zone ahead of UTC shows a later time, so its offset is subtracted: 04:59+01:00 is 03:59
    // UTC.
    return pText[at] == '+' ? seconds - offset : seconds + offset;
}

int64_t WallClock::DayNumber(double pUtcSeconds, int pOffsetMinutes) {
    // floor keeps days before the epoch apart from day 0: 3600 seconds at -300 minutes is -14400,
    // which gives day -1.
    return static_cast<int64_t>(std::floor((pUtcSeconds + pOffsetMinutes * 60.0) / 86400.0));
}

WallClock::Date WallClock::DateOfDay(int64_t pDayNumber) {
    using namespace std::chrono;
    year_month_day date{sys_days{days{pDayNumber}}};
    return Date{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                static_cast<int>(static_cast<unsigned>(date.day()))};
}

std::string WallClock::MonthDayYear(int64_t pDayNumber) {
    Date date = DateOfDay(pDayNumber);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
    return text;
}

}  // namespace Engine
