// The member's user attributes for the engagement service, gathered from the member details, the
// segments and the last game data.
#include "app/world/ViewWorldMap.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "app/api/AuthDataManager.h"
#include "app/frame/Notifications.h"
#include "app/world/ViewWorldMapMediator.h"
#include "engine/core/WallClock.h"

namespace Obrin::QELWorld {
namespace {

// "2026-12-25T00:00:00" of a map day.
std::string DateTimeOfDay(int64_t pDay) {
    Engine::WallClock::Date date = Engine::WallClock::DateOfDay(pDay);
    // Four digits of year plus the fixed parts make 19 characters, so 32 leaves room for the
    // terminator too.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT00:00:00", date.year, date.month, date.day);
    return text;
}

// A date of birth in exactly "yyyy-MM-dd"; nullopt for anything else (or no such day).
std::optional<Engine::WallClock::Date> ParseBirthDate(const std::string& pText) {
    if (pText.size() != 10 || pText[4] != '-' || pText[7] != '-') return std::nullopt;
    // These are the positions around the two dashes. Checking them first means std::stoi below
    // gets digits only and can't throw.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (pText[i] < '0' || pText[i] > '9') return std::nullopt;
    Engine::WallClock::Date date{std::stoi(pText.substr(0, 4)), std::stoi(pText.substr(5, 2)),
                                 std::stoi(pText.substr(8, 2))};
    // Digits alone don't make a date, so the text is parsed and turned back into a calendar day.
    // If the parser rolls 2001-02-30 over into March, the day and month come back different and
    // the text is refused.
    auto seconds = Engine::WallClock::ParseIso8601(pText);
    if (!seconds) return std::nullopt;
    Engine::WallClock::Date back = Engine::WallClock::DateOfDay(Engine::WallClock::DayNumber(*seconds, 0));
    if (back.year != date.year || back.month != date.month || back.day != date.day) return std::nullopt;
    return date;
}

// Whole number with group separators ("N0").
std::string FormatN0(double pValue) {
    // Rounding comes first, and the sign is taken from the rounded value, so -0.4 gives "0" and
    // not "-0".
    long long rounded = std::llround(pValue);
    std::string digits = std::to_string(rounded < 0 ? -rounded : rounded);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come form full groups of three. With
        // 1234567 that is at i = 1 (6 left) and i = 4 (3 left), giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return rounded < 0 ? "-" + out : out;
}

}  // namespace

// ---- user attributes ----

void ViewWorldMap::SendLoginAnalytics(const std::string& pSegmentation) {
    if (auto attributes = GatherUserAnalyticData(pSegmentation))
        Send(Notifications::ENGAGEMENT_ATTRIBUTES, Mvc::Body(attributes));
}

std::shared_ptr<UserAttributes> ViewWorldMap::GatherUserAnalyticData(const std::string& pSegments) const {
    AuthDataManager* api = AuthDataManager::Instance();
    const MemberDetailResponse* member = api->GetMemberDetails();
    if (!member) return nullptr;
    // This number decides which attributes are included, while the RegLevel text is sent as it
    // stands.
    int level = api->CheckRegLevel();
    // Read once, so the age and the registration date below are worked out from the same day.
    int64_t today = Today();
    auto attributes = std::make_shared<UserAttributes>();
    attributes->Set("UCurrentSegments", pSegments);
    attributes->Set("UQELRegLevel", member->RegLevel);
    if (_rewards) attributes->Set("UCurrentQELLevel", _rewards->level_name);
    if (level >= 2) {
        attributes->Set("UFirstName", member->FirstName);
        // "Smith" becomes "S.", and an empty last name becomes a lone ".", so the attribute is set
        // either way.
        attributes->Set("ULastInitial", member->LastName.empty() ? std::string(".") : member->LastName.substr(0, 1) + ".");
    }
    if (level == 3) {
        attributes->Set("UCity", member->City);
        attributes->Set("UState", member->State);
        attributes->Set("UGender", member->Title);
        if (auto birth = ParseBirthDate(member->DateOfBirth)) {
            // The dereference below relies on ParseBirthDate, which has already parsed this same
            // text successfully.
            auto seconds = Engine::WallClock::ParseIso8601(member->DateOfBirth);
            int64_t days = today - Engine::WallClock::DayNumber(*seconds, 0);
            attributes->Set("UAge", FormatN0(static_cast<double>(days) / 365.25));
            attributes->Set("UBirthday", static_cast<int64_t>(birth->day));
            attributes->Set("UBirthmonth", static_cast<int64_t>(birth->month));
        }
    }
    // The level can match only one of these two lines, so at most one registration date is sent.
    if (level == 2) attributes->Set("UMiniRegPlus_date", DateTimeOfDay(today));
    if (level == 3) attributes->Set("UFullReg_Date", DateTimeOfDay(today));
    if (_rewards) attributes->Set("UCurrentTokens", static_cast<int64_t>(_rewards->balance));
    if (_gameData && _gameData->appData) {
        // With repeatVisitDays at 4, this sends 5 and the next line sends 4.
        attributes->Set("UDaysReturnedTomorrow", static_cast<int64_t>(_gameData->appData->repeatVisitDays + 1));
        attributes->Set("DaysReturned", static_cast<int64_t>(_gameData->appData->repeatVisitDays));
    }
    // Codes are joined with commas and no trailing one. Without a list the attribute is still set,
    // as an empty string.
    std::string subscriptions;
    if (const auto* list = api->GetMemberSubscriptionDetails())
        for (const SubscriptionStatusResponse& subscription : *list)
            subscriptions += (subscriptions.empty() ? "" : ",") + subscription.SubscriptionCode;
    attributes->Set("USubscriptions", subscriptions);
    attributes->Set("UGMT", member->GlobalMemberToken);
    return attributes;
}

}  // namespace Obrin::QELWorld
