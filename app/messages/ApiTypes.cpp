/*
 * Converts date-times between ISO 8601 text and an instant in UTC with microsecond precision.
 * Parse reads the written clock time and subtracts its offset to get Utc; ToString adds the kept
 * offset back. The text "2024-05-01T12:00:00+02:00" is thus held as 10:00 UTC with offset 120 and
 * written back the same. Equality looks at the instant alone.
 */
#include "app/messages/ApiTypes.h"

#include <cstdio>

namespace Obrin::QELWorld {

using namespace std::chrono;

DateTime DateTime::Earliest() {
    // Both members are given here because the default value of Utc calls Earliest() itself; a
    // plain "DateTime d;" would recurse without end.
    DateTime d{TimePoint{}, 0};
    d.Utc = time_point_cast<microseconds>(sys_days{year{1} / January / 1});
    return d;
}

DateTime DateTime::FromUtc(TimePoint pUtc, int pOffsetMinutes) {
    DateTime d;
    d.Utc = pUtc;
    d.OffsetMinutes = pOffsetMinutes;
    return d;
}

DateTime DateTime::Now() {
    return FromUtc(time_point_cast<microseconds>(system_clock::now()));
}

namespace {

// Checks the bounds itself and leaves out unchanged on failure. Callers ask for 2 or 4 digits, so
// v cannot overflow.
bool Digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

bool DateTime::Parse(std::string_view s, DateTime& pOut) {
    // Set first so that each early return below leaves the promised value.
    pOut = Earliest();
    int y, mo, d, h, mi, sec = 0;
    // The size test must precede the direct indexing after it. Sixteen characters reach exactly to
    // the minutes, so the seconds may be left out.
    if (!Digits(s, 0, 4, y) || s.size() < 16 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
        !Digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !Digits(s, 11, 2, h) ||
        s[13] != ':' || !Digits(s, 14, 2, mi))
        return false;
    size_t pos = 16;
    int64_t micros = 0;
    if (pos < s.size() && s[pos] == ':') {
        if (!Digits(s, pos + 1, 2, sec)) return false;
        pos += 3;
        if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
            ++pos;
            size_t digits = 0;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                // Digits past the sixth are read but dropped, without rounding; shorter fractions
                // are padded below. So ".5" becomes 500000 and ".1234567" becomes 123456.
                if (digits < 6) micros = micros * 10 + (s[pos] - '0');
                ++digits;
                ++pos;
            }
            if (digits == 0) return false;
            for (size_t i = digits; i < 6; ++i) micros *= 10;
        }
    }
    int offset = 0;
    if (pos < s.size()) {
        char c = s[pos];
        if ((c == 'Z' || c == 'z') && pos + 1 == s.size()) {
            pos += 1;
        } else if (c == '+' || c == '-') {
            int oh, om = 0;
            if (!Digits(s, pos + 1, 2, oh)) return false;
            size_t p = pos + 3;
            // Minutes are optional, with or without a colon: "+05" gives 300, while "+0530" and
            // "+05:30" both give 330.
            if (p < s.size()) {
                if (s[p] == ':') ++p;
                if (!Digits(s, p, 2, om)) return false;
                p += 2;
            }
            if (p != s.size() || oh > 23 || om > 59) return false;
            offset = (oh * 60 + om) * (c == '-' ? -1 : 1);
            pos = p;
        } else {
            return false;
        }
    }
    if (pos != s.size()) return false;
    if (y < 1 || mo < 1 || mo > 12 || h > 23 || mi > 59 || sec > 59) return false;
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Rejects days the month does not have, such as 30 February, and day 0.
    if (!ymd.ok()) return false;
    auto local = sys_days{ymd} + hours{h} + minutes{mi} + seconds{sec} + microseconds{micros};
    pOut.Utc = time_point_cast<microseconds>(local - minutes{offset});
    pOut.OffsetMinutes = offset;
    return true;
}

std::string DateTime::ToString() const {
    auto local = Utc + minutes{OffsetMinutes};
    // floor, not a cast: before 1970 the count is negative, and a cast would round towards zero,
    // giving the following day and a negative time.
    auto dayPoint = floor<days>(local);
    year_month_day ymd{dayPoint};
    auto rest = local - dayPoint;
    auto h = duration_cast<hours>(rest);
    rest -= h;
    auto mi = duration_cast<minutes>(rest);
    rest -= mi;
    auto sec = duration_cast<seconds>(rest);
    rest -= sec;
    long long micros = rest.count();
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d",
                          static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                          static_cast<unsigned>(ymd.day()), static_cast<int>(h.count()),
                          static_cast<int>(mi.count()), static_cast<int>(sec.count()));
    std::string out(buffer, static_cast<size_t>(n));
    // The loop that strips zeros relies on this test: a nonzero value has a digit to stop at, so
    // 500000 ends as ".5".
    if (micros != 0) {
        std::snprintf(buffer, sizeof buffer, ".%06lld", micros);
        std::string frac(buffer);
        while (frac.back() == '0') frac.pop_back();
        out += frac;
    }
    if (OffsetMinutes == 0) {
        out += 'Z';
    } else {
        // Split without its sign, since / and % would both give negative parts: -330 is written as
        // "-05:30".
        int o = OffsetMinutes < 0 ? -OffsetMinutes : OffsetMinutes;
        std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", OffsetMinutes < 0 ? '-' : '+', o / 60, o % 60);
        out += buffer;
    }
    return out;
}

}  // namespace Obrin::QELWorld
