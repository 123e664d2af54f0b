/*
 * Turns the form's enum values into display text and builds the option lists from it. A lookup
 * uses the enum value as an index into a table, so tables and enums must keep the same order. The
 * lists go through the same lookups, so an option's position equals its enum value.
 */
#include "app/account/PopupFullRegConstants.h"

#include <array>

namespace Obrin::QELWorld {

namespace {

// Sized from Max plus one, 54 entries: a name too many fails to compile, while one too few leaves
// a null at the end.
constexpr std::array<const char*, static_cast<size_t>(FullRegConstants::StateCode::Max) + 1>
    FULL_REG_STATE_NAMES = {"State", "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL",
                            "GA",    "HI", "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD",
                            "MA",    "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM",
                            "NY",    "NC", "ND", "OH", "OK", "OR", "PA", "PR", "RI", "SC", "SD",
                            "TN",    "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "Max"};
constexpr std::array<const char*, 5> FULL_REG_TITLE_NAMES = {"Title", "Mr", "Ms", "Mrs", "Max"};
// The empty first entry fills index 0, because January is 1.
constexpr std::array<const char*, 13> FULL_REG_MONTH_NAMES = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

}  // namespace

const char* FullRegConstants::Name(StateCode pCode) {
    // A negative value becomes a huge index here, so the single upper bound check gives "" for it
    // too.
    size_t index = static_cast<size_t>(pCode);
    return index < FULL_REG_STATE_NAMES.size() ? FULL_REG_STATE_NAMES[index] : "";
}

const char* FullRegConstants::Name(Titles pTitle) {
    size_t index = static_cast<size_t>(pTitle);
    return index < FULL_REG_TITLE_NAMES.size() ? FULL_REG_TITLE_NAMES[index] : "";
}

const char* FullRegConstants::Name(Month pMonth) {
    size_t index = static_cast<size_t>(pMonth);
    return index < FULL_REG_MONTH_NAMES.size() ? FULL_REG_MONTH_NAMES[index] : "";
}

std::vector<std::string> FullRegConstants::StateOptions() {
    std::vector<std::string> options;
    for (int code = 0; code < static_cast<int>(StateCode::Max); ++code)
        options.emplace_back(Name(static_cast<StateCode>(code)));
    return options;
}

std::vector<std::string> FullRegConstants::TitleOptions() {
    std::vector<std::string> options;
    // Stops before Max, so the sentinel's name is not offered; value 1 gives "Mr" plus "." as
    // "Mr.".
    for (int title = 0; title < static_cast<int>(Titles::Max); ++title)
        options.push_back(std::string(Name(static_cast<Titles>(title))) + (title == 0 ? "" : "."));
    return options;
}

}  // namespace Obrin::QELWorld
