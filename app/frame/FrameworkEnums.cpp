/*
 * Turns the framework's enum values into text and back through one constant table per enum. Three
 * templates do the lookups and the public static methods only pick the table, so the text from
 * Name is the spelling the matching parse method accepts. A new enum member needs a row in its
 * table here; without one its name comes out as a number and its text does not parse.
 */
#include "app/frame/FrameworkEnums.h"

#include <array>
#include <utility>

namespace Obrin::QELWorld {
namespace {

// Scans the table in order and falls back to the number when no row matches, so a ViewName cast
// from 9 prints as "9". Parse does not read such numbers back.
template <class E, size_t N>
std::string NameOf(const std::array<std::pair<E, const char*>, N>& pTable, E pValue) {
    for (auto& [value, name] : pTable)
        if (value == pValue) return name;
    return std::to_string(static_cast<int>(pValue));
}

// The match is exact and case-sensitive: "Home" gives ViewName::Home, while "home" gives nullopt.
// "NONE" gives a filled optional holding NONE, so callers must keep that apart from a failed
// parse.
template <class E, size_t N>
std::optional<E> Parse(const std::array<std::pair<E, const char*>, N>& pTable, std::string_view pName) {
    for (auto& [value, name] : pTable)
        if (pName == name) return value;
    return std::nullopt;
}

template <class E, size_t N>
std::vector<std::string> Names(const std::array<std::pair<E, const char*>, N>& pTable) {
    std::vector<std::string> out;
    // Table order becomes list order, with the zero member's row first.
    for (auto& [value, name] : pTable) out.push_back(name);
    return out;
}

using V = ViewName;
// The size is written out and must equal the number of rows. A larger size would leave pairs with
// a null name, which Parse and Names would then read as text.
const std::array<std::pair<V, const char*>, 5> VIEW_NAMES{{
    {V::NONE, "NONE"}, {V::Splash, "Splash"}, {V::Home, "Home"}, {V::TokenToss, "TokenToss"}, {V::WorldMap, "WorldMap"}}};

using P = PopupName;
const std::array<std::pair<P, const char*>, 16> POPUP_NAMES{{{P::NONE, "NONE"},
                                                            {P::PopupLoading, "PopupLoading"},
                                                            {P::PopupModal, "PopupModal"},
                                                            {P::PopupTokenFtux, "PopupTokenFtux"},
                                                            {P::PopupGameInfo, "PopupGameInfo"},
                                                            {P::PopupGameComplete, "PopupGameComplete"},
                                                            {P::PopupDestinationLocked, "PopupDestinationLocked"},
                                                            {P::PopupLiteReg, "PopupLiteReg"},
                                                            {P::PopupFullReg, "PopupFullReg"},
                                                            {P::PopupForcedUpdate, "PopupForcedUpdate"},
                                                            {P::PopupDateSelection, "PopupDateSelection"},
                                                            {P::PopupEntryFlow, "PopupEntryFlow"},
                                                            {P::PopupChestUnlock, "PopupChestUnlock"},
                                                            {P::PopupEmailResetConfirm, "PopupEmailResetConfirm"},
                                                            {P::PopupPromo, "PopupPromo"},
                                                            {P::PopupFirstTime, "PopupFirstTime"}}};

using B = BundleType;
// This enum spells its zero member "None", unlike the "NONE" of the other two, so that text does
// not carry over between parsers.
const std::array<std::pair<B, const char*>, 5> BUNDLE_NAMES{{
    {B::None, "None"}, {B::Common, "Common"}, {B::TokenToss, "TokenToss"}, {B::WorldMap, "WorldMap"}, {B::Audio, "Audio"}}};

}  // namespace

std::string FrameworkEnums::Name(ViewName pValue) { return NameOf(VIEW_NAMES, pValue); }
std::string FrameworkEnums::Name(PopupName pValue) { return NameOf(POPUP_NAMES, pValue); }
std::string FrameworkEnums::Name(BundleType pValue) { return NameOf(BUNDLE_NAMES, pValue); }
std::optional<ViewName> FrameworkEnums::ParseViewName(std::string_view pName) { return Parse(VIEW_NAMES, pName); }
std::optional<PopupName> FrameworkEnums::ParsePopupName(std::string_view pName) { return Parse(POPUP_NAMES, pName); }
std::optional<BundleType> FrameworkEnums::ParseBundleType(std::string_view pName) { return Parse(BUNDLE_NAMES, pName); }
std::vector<std::string> FrameworkEnums::ViewNames() { return Names(VIEW_NAMES); }
std::vector<std::string> FrameworkEnums::BundleTypeNames() { return Names(BUNDLE_NAMES); }

}  // namespace Obrin::QELWorld
