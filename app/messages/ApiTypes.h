#pragma once
// Basic types of the wire records: date-times, raw "any" members and the read mode.
// No JSON library in this header: records convert to and from JSON text in the .cpp files.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Obrin::QELWorld {

// A date-time of the wire. Read as ISO 8601 ("yyyy-MM-ddTHH:mm:ss" with an optional fraction and an
// optional offset "Z", "+hh:mm", "+hhmm" or "+hh"; a space may stand for the "T"; no offset = UTC).
// Anything else reads as the earliest date-time, 0001-01-01T00:00:00Z.
struct DateTime {
    using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

    TimePoint Utc = Earliest().Utc;  // the instant
    int OffsetMinutes = 0;           // the offset it was written with (kept for writing back)

    static DateTime Earliest();
    static DateTime FromUtc(TimePoint pUtc, int pOffsetMinutes = 0);
    static DateTime Now();
    // Parses pText; false (and pOut = Earliest()) when it is not an ISO 8601 date-time.
    static bool Parse(std::string_view pText, DateTime& pOut);
    bool IsEarliest() const { return Utc == Earliest().Utc; }
    // ISO 8601 with the kept offset ("Z" for 0) and a fraction only when there is one.
    std::string ToString() const;

    friend bool operator==(const DateTime& a, const DateTime& b) { return a.Utc == b.Utc; }
};

// A member of the type "any": never read (reading leaves it empty whatever the reply holds); a
// writer may put raw JSON text here, which is written as it stands when it is valid JSON.
struct RawJson {
    std::string Text;
    bool Empty() const { return Text.empty(); }
};

// The text a record is read from: any text, or a std::string, whose spare capacity (when there
// are at least 64 bytes of it past the end) lets the reader parse it where it stands instead of
// copying it first.
class WireText {
public:
    WireText(std::string_view pText) : _text(pText) {}
    WireText(const char* pText) : _text(pText) {}
    WireText(const std::string& pText) : _text(pText), _spare(pText.capacity() - pText.size()) {}
    std::string_view Text() const { return _text; }
    size_t Spare() const { return _spare; }  // bytes allocated past the end

private:
    std::string_view _text;
    size_t _spare = 0;
};

// How replies and requests are read.
// Lenient (the app): a member of the wrong type or null leaves its default; extra members are ignored.
// Strict (the service): the same, but a present member of the wrong type makes the read fail, and
// so does a non-empty object that has none of the record's members.
enum class ReadMode { Lenient, Strict };

}  // namespace Obrin::QELWorld

// Declares the JSON text conversion of a record. ToJson writes every field in order (requests:
// "" and 0 for unset fields; absent records and lists are left out). FromJson reads member by
// member; it returns false when the text is not a JSON object (or, in Strict mode, when a member
// has the wrong type or none of the members is there) and then pError, when given, says why.
#define QEL_MESSAGE_IO(Type)                                                                \
    std::string ToJson() const;                                                             \
    bool FromJson(::Obrin::QELWorld::WireText pText,                                        \
                  ::Obrin::QELWorld::ReadMode pMode = ::Obrin::QELWorld::ReadMode::Lenient, \
                  std::string* pError = nullptr)
