/*
 * Groups the enums and their text conversions in one struct that serves as a scope, then aliases
 * the enums into the namespace so other code can write ViewName directly. The conversions are
 * static, need no object and read tables kept in the source file.
 */
#pragma once
// The framework's three enumerations, with their member names for logs, templates and settings.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Obrin::QELWorld {

struct FrameworkEnums {
    enum class ViewName { NONE = 0, Splash = 1, Home = 2, TokenToss = 3, WorldMap = 4 };

    enum class PopupName {
        NONE = 0,
        PopupLoading = 1,
        PopupModal = 2,
        PopupTokenFtux = 3,
        PopupGameInfo = 4,
        PopupGameComplete = 5,
        PopupDestinationLocked = 6,
        PopupLiteReg = 7,
        PopupFullReg = 8,
        PopupForcedUpdate = 9,
        PopupDateSelection = 10,
        PopupEntryFlow = 11,
        PopupChestUnlock = 12,
        PopupEmailResetConfirm = 13,
        PopupPromo = 14,
        PopupFirstTime = 15,
    };

    // TokenToss is 2 here but 3 in ViewName, so a number must not be cast across the two enums.
    enum class BundleType { None = 0, Common = 1, TokenToss = 2, WorldMap = 3, Audio = 4 };

    static std::string Name(ViewName pValue);
    static std::string Name(PopupName pValue);
    static std::string Name(BundleType pValue);
    // An empty optional means the text matched no member name.
    static std::optional<ViewName> ParseViewName(std::string_view pName);
    static std::optional<PopupName> ParsePopupName(std::string_view pName);
    static std::optional<BundleType> ParseBundleType(std::string_view pName);
    static std::vector<std::string> ViewNames();
    static std::vector<std::string> BundleTypeNames();
};

using ViewName = FrameworkEnums::ViewName;
using PopupName = FrameworkEnums::PopupName;
using BundleType = FrameworkEnums::BundleType;

}  // namespace Obrin::QELWorld
