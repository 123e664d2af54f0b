/*
 * Keeps the event texts in one place as compile-time constants, in two sets that may differ for
 * the same occurrence. The analytics manager and its mediator pass a token's name on unchanged, so
 * the spelling here, including case and underscores, is what the receiving client gets. Renaming a
 * field leaves the event alone; changing its text makes it a different event.
 */
#pragma once
// The names of every usage event: the engagement events, then the attribution events (ATTR_…).
// A field's value is its own name unless it says otherwise.

namespace Obrin::QELWorld {

struct Analytics {
    static constexpr const char* Leanplum_Initialize = "Leanplum_Initialize";
    // The lower-case "e" belongs to the text and must be kept.
    static constexpr const char* TRUSTe_Initialize = "TRUSTe_Initialize";
    // One launch event and two separate outcomes, success and failure.
    static constexpr const char* Promo_Launch = "Promo_Launch";
    static constexpr const char* Promo_Success = "Promo_Success";
    static constexpr const char* Promo_Fail = "Promo_Fail";
    static constexpr const char* SignIn_Shown = "SignIn_Shown";
    static constexpr const char* SignIn_Success = "SignIn_Success";
    static constexpr const char* SignIn_ForgotPassword = "SignIn_ForgotPassword";
    // The shown, dismissed and complete endings recur in the FullReg group; the EmailVerify group
    // has no dismissed event.
    static constexpr const char* MiniRegPlus_Shown = "MiniRegPlus_Shown";
    static constexpr const char* MiniRegPlus_Dismissed = "MiniRegPlus_Dismissed";
    static constexpr const char* MiniRegPlus_Complete = "MiniRegPlus_Complete";
    static constexpr const char* EmailVerify_Shown = "EmailVerify_Shown";
    static constexpr const char* EmailVerify_Success = "EmailVerify_Success";
    static constexpr const char* FullReg_Shown = "FullReg_Shown";
    static constexpr const char* FullReg_Dismissed = "FullReg_Dismissed";
    static constexpr const char* FullReg_Complete = "FullReg_Complete";
    static constexpr const char* FirstTimeUser_FullReg = "FirstTimeUser_FullReg";
    // The pair has no shared ending pattern: one text names the popup, the other the refusal.
    static constexpr const char* Upgrade_SilverUser_ModalPopup = "Upgrade_SilverUser_ModalPopup";
    static constexpr const char* Upgrade_SilverUser_Decline = "Upgrade_SilverUser_Decline";
    // The prefix is part of the text. Two of these four, the sweeps entry and the token game play,
    // have an attribution counterpart further down.
    static constexpr const char* CatchAll_SweepsEntry = "CatchAll_SweepsEntry";
    static constexpr const char* CatchAll_TokenGamePlay = "CatchAll_TokenGamePlay";
    static constexpr const char* CatchAll_AdUnitDisplayed = "CatchAll_AdUnitDisplayed";
    static constexpr const char* CatchAll_AdUnitEngaged = "CatchAll_AdUnitEngaged";
    static constexpr const char* Hub_TopHeader_Tap = "Hub_TopHeader_Tap";
    static constexpr const char* Hub_HamburgerMenu_Tap = "Hub_HamburgerMenu_Tap";
    // These three load events and Hub_Load are repeated with identical texts among the attribution
    // events, so a change to one set has to be weighed against the other.
    static constexpr const char* MiniRegPlus_User_Load = "MiniRegPlus_User_Load";
    static constexpr const char* Unrecognized_User_Load = "Unrecognized_User_Load";
    static constexpr const char* FullReg_User_Load = "FullReg_User_Load";
    static constexpr const char* Hub_Load = "Hub_Load";
    static constexpr const char* Location_Start = "Location_Start";
    // Token games have completion texts at three levels: the game, the location and all locations.
    // The attribution set repeats the last two.
    static constexpr const char* TokenGame_Start = "TokenGame_Start";
    static constexpr const char* TokenGame_Complete = "TokenGame_Complete";
    static constexpr const char* TokenGame_LocationComplete = "TokenGame_LocationComplete";
    // The single-sweep events begin with "Sweep_", while the one for all locations begins with
    // "Sweeps_"; the two prefixes are not interchangeable.
    static constexpr const char* Sweep_Start = "Sweep_Start";
    static constexpr const char* Sweep_Complete = "Sweep_Complete";
    static constexpr const char* Location_AllComplete = "Location_AllComplete";
    static constexpr const char* Sweep_Decline = "Sweep_Decline";
    static constexpr const char* TokenGame_AllLocations_Complete = "TokenGame_AllLocations_Complete";
    static constexpr const char* Sweeps_AllLocations_Complete = "Sweeps_AllLocations_Complete";
    // The word order is the reverse of Location_AllComplete, which is a separate event.
    static constexpr const char* AllComplete_AllLocations = "AllComplete_AllLocations";
    static constexpr const char* TreasureChest_Open = "TreasureChest_Open";
    // Interstitial and rewarded ads use the same start, complete and error endings. Only the
    // interstitial start and complete texts return as attribution events.
    static constexpr const char* Mopub_Interstitial_Start = "Mopub_Interstitial_Start";
    static constexpr const char* Mopub_Interstitial_Complete = "Mopub_Interstitial_Complete";
    static constexpr const char* Mopub_Interstitial_Error = "Mopub_Interstitial_Error";
    static constexpr const char* Mopub_Ad_Engage = "Mopub_Ad_Engage";
    static constexpr const char* Mopub_Rewarded_Start = "Mopub_Rewarded_Start";
    static constexpr const char* Mopub_Rewarded_Complete = "Mopub_Rewarded_Complete";
    static constexpr const char* Mopub_Rewarded_Error = "Mopub_Rewarded_Error";
    static constexpr const char* Critical_Error = "Critical_Error";

    // Attribution events.
    static constexpr const char* ATTR_AD_START = "Mopub_Interstitial_Start";
    // Sharing a text with Mopub_Interstitial_Complete does not link the two constants: each is its
    // own literal, so editing one leaves the other as it was.
    static constexpr const char* ATTR_AD_COMPLETE = "Mopub_Interstitial_Complete";
    static constexpr const char* ATTR_SWEEPS_ENTRY = "CatchAll_SweepsEntry";
    static constexpr const char* ATTR_MINI_REG_PLUS_USER_LOAD = "MiniRegPlus_User_Load";
    static constexpr const char* ATTR_UNRECOGNIZED_USER_LOAD = "Unrecognized_User_Load";
    static constexpr const char* ATTR_FULL_REG_USER_LOAD = "FullReg_User_Load";
    static constexpr const char* ATTR_HUB_LOAD = "Hub_Load";
    // Lower-case "p", unlike CatchAll_TokenGamePlay: the attribution service knows it so.
    static constexpr const char* ATTR_TOKEN_GAME = "CatchAll_TokenGameplay";
    static constexpr const char* ATTR_TOKEN_GAME_LOCATION_COMPLETE = "TokenGame_LocationComplete";
    static constexpr const char* ATTR_TOKEN_GAME_ALL_LOCATIONS_COMPLETE = "TokenGame_AllLocations_Complete";
    static constexpr const char* ATTR_SWEEPS_ALL_LOCATIONS_COMPLETE = "Sweeps_AllLocations_Complete";
    // The field name and its text order the words differently; the text matches
    // AllComplete_AllLocations.
    static constexpr const char* ATTR_ALL_LOCATIONS_ALL_COMPLETE = "AllComplete_AllLocations";
    static constexpr const char* ATTR_TREASURE_CHEST_OPEN = "TreasureChest_Open";
    // The text starts with a digit, which a C++ identifier cannot, so the field spells the numbers
    // out. No engagement event above has this text.
    static constexpr const char* ATTR_THREE_SWEEPS_THREE_DAYS = "3_SweepsEntry_3_Days";
};

}  // namespace Obrin::QELWorld
