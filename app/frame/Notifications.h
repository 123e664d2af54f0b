/*
 * Holds the text names by which notifications and commands are sent, plus a lookup that tells
 * whether a given text is one of them. Senders such as Mediator pass a constant to the facade,
 * while tools that start from text can call IsKnownNotificationName, which scans one table
 * covering both groups. The table is filled by hand, so a constant added to a struct stays unknown
 * to the lookup until it is listed as well.
 */
#pragma once
// Every notification name of the app.
#include <string_view>

namespace Obrin::QELWorld {

// The constants are plain character pointers, so compare a received name by content, through
// std::string or std::string_view; == between two pointers compares addresses.
struct Notifications {
    // Mediator::RequestLoadView sends this with a ViewToken as body; its short form builds the
    // token with default-constructed steps.
    static constexpr const char* VIEW_MANAGER_LOAD_VIEW = "ViewManagerLoadView";
    static constexpr const char* VIEW_MANAGER_VIEW_ADDED = "ViewManagerViewAdded";
    static constexpr const char* VIEW_MANAGER_VIEW_READY = "ViewManagerViewReady";
    static constexpr const char* VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE = "ViewManagerViewAnimateInComplete";
    static constexpr const char* VIEW_MANAGER_VIEW_ANIMATE_OUT_COMPLETE = "ViewManagerViewAnimateOutComplete";
    static constexpr const char* VIEW_MANAGER_VIEW_REMOVED = "ViewManagerViewRemoved";
    static constexpr const char* VIEW_MANAGER_VIEW_TRANSITION_COMPLETE = "ViewManagerViewTransitionComplete";
    static constexpr const char* INTERSTITIAL_ANIMATE_IN_COMPLETE = "InterstitialAnimateInComplete";
    static constexpr const char* INTERSTITIAL_ANIMATE_OUT_COMPLETE = "InterstitialAnimateOutComplete";
    // Mediator::RequestPopup sends this with the PopupToken as body. The constant says REQUEST but
    // the text does not, and the same holds for the four close requests below, so a script must
    // use the text "PopupManagerLoadPopup".
    static constexpr const char* POPUP_MANAGER_REQUEST_LOAD_POPUP = "PopupManagerLoadPopup";
    static constexpr const char* POPUP_MANAGER_REQUEST_CLOSE_POPUP = "PopupManagerClosePopup";
    static constexpr const char* POPUP_MANAGER_REQUEST_CLOSE_POPUP_TOP = "PopupManagerClosePopupTop";
    static constexpr const char* POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL = "PopupManagerClosePopupsAll";
    static constexpr const char* POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL_EXCEPT_TOP = "PopupManagerClosePopupsAllExceptTop";
    static constexpr const char* POPUP_MANAGER_ADDED = "PopupManagerAdded";
    static constexpr const char* POPUP_MANAGER_REMOVED = "PopupManagerRemoved";
    static constexpr const char* POPUP_MANAGER_REMOVED_ALL = "PopupManagerRemovedAll";
    static constexpr const char* POPUP_MANAGER_POPUP_ANIMATE_IN_COMPLETE = "PopupManagerPopupAnimateInComplete";
    static constexpr const char* POPUP_MANAGER_POPUP_ANIMATE_OUT_COMPLETE = "PopupManagerPopupAnimateOutComplete";
    // Each Mediator::TrackEvent overload ends up here with a shared AnalyticsToken as body.
    static constexpr const char* TRACK_EVENT = "TrackEvent";
    // The text cannot be worked out from the constant's name; code that takes text must use the
    // value as written.
    static constexpr const char* ENGAGEMENT_ATTRIBUTES = "LeanPlumAttributes";
    // Mediator::PlaySound does not send this; it calls the sound service directly. Case matters in
    // the text: "PlaySfx" is not a known name.
    static constexpr const char* PLAY_SFX = "PlaySFX";
    static constexpr const char* QEL_PLAYER_LOGIN = "QelPlayerLogin";
    static constexpr const char* QEL_PLAYER_LOGOUT = "QelPlayerLogout";
    static constexpr const char* QEL_PLAYER_TOKEN_BALANCE = "QelPlayerTokenBalance";
    static constexpr const char* QEL_LOAD_GAME_DATA = "QelLoadGameData";
    static constexpr const char* QEL_REG_LEVEL_CHANGED = "QelRegLevelChanged";
    static constexpr const char* QEL_URLS_LOADED = "QelUrlsLoaded";
    // The text stops at "Newest", without the NODE of the constant's name.
    static constexpr const char* QEL_GO_TO_NEWEST_NODE = "QelGoToNewest";
    // An attribution event; body: an AnalyticsToken with the event name.
    static constexpr const char* TRACK_ATTRIBUTION_EVENT = "TrackAttributionEvent";
    // The header's side-menu button was tapped; no body. The side menu shows itself.
    static constexpr const char* HUD_MENU_BUTTON_PRESSED = "HudMenuButtonPressed";
    // An option of the side menu was chosen; body: the option's text. The header tracks it.
    static constexpr const char* HUD_MENU_OPTION_SELECTED = "HudMenuOptionSelected";
    // The header has started to slide out of sight; no body. The side menu hides with it.
    static constexpr const char* HUD_SLID_OUT = "HudSlidOut";
};

// Commands share the lookup table with the notifications, so a text used in both structs could not
// be told apart. Here each text begins with "Command", which keeps the two groups distinct.
struct Commands {
    static constexpr const char* INITIALIZE_APPLICATION = "CommandInitializeApplication";
    static constexpr const char* INITIALIZE_APPLICATION_PROXY_COMPLETE = "CommandInitializeApplicationProxyComplete";
    static constexpr const char* INITIALIZE_APPLICATION_COMPLETE = "CommandInitializeApplicationComplete";
    // This text is also the start of the progress and complete texts below, so matching must use
    // the whole name; a prefix test would take "CommandLoadAssetBundleProgress" for the request.
    static constexpr const char* LOAD_ASSET_BUNDLE = "CommandLoadAssetBundle";
    static constexpr const char* LOAD_ASSET_BUNDLE_PROGRESS = "CommandLoadAssetBundleProgress";
    static constexpr const char* LOAD_ASSET_BUNDLE_COMPLETE = "CommandLoadAssetBundleComplete";
    // The sequence texts put Seq right after Command, so they do not begin with the single-bundle
    // text.
    static constexpr const char* LOAD_ASSET_BUNDLES_SEQ = "CommandSeqLoadAssetBundles";
    static constexpr const char* LOAD_ASSET_BUNDLES_SEQ_PROGRESS = "CommandSeqLoadAssetBundlesProgress";
    static constexpr const char* LOAD_ASSET_BUNDLES_SEQ_COMPLETE = "CommandSeqLoadAssetBundlesComplete";
    // The three settings constants carry texts that end in Savings: "CommandLoadSavings" is known,
    // "CommandLoadSettings" is not.
    static constexpr const char* LOAD_SETTINGS = "CommandLoadSavings";
    static constexpr const char* SAVE_SETTINGS = "CommandSaveSavings";
    static constexpr const char* RESET_SETTINGS = "CommandResetSavings";
};

// Every name above, notifications and commands (a new name goes here too), for tools that take a
// name as text: a script that sends or waits for a name the app never uses is wrong, not patient.
inline constexpr const char* KNOWN_NOTIFICATION_NAMES[] = {
    Notifications::VIEW_MANAGER_LOAD_VIEW,
    Notifications::VIEW_MANAGER_VIEW_ADDED,
    Notifications::VIEW_MANAGER_VIEW_READY,
    Notifications::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE,
    Notifications::VIEW_MANAGER_VIEW_ANIMATE_OUT_COMPLETE,
    Notifications::VIEW_MANAGER_VIEW_REMOVED,
    Notifications::VIEW_MANAGER_VIEW_TRANSITION_COMPLETE,
    Notifications::INTERSTITIAL_ANIMATE_IN_COMPLETE,
    Notifications::INTERSTITIAL_ANIMATE_OUT_COMPLETE,
    Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP,
    Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUP,
    Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUP_TOP,
    Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL,
    Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL_EXCEPT_TOP,
    Notifications::POPUP_MANAGER_ADDED,
    Notifications::POPUP_MANAGER_REMOVED,
    Notifications::POPUP_MANAGER_REMOVED_ALL,
    Notifications::POPUP_MANAGER_POPUP_ANIMATE_IN_COMPLETE,
    Notifications::POPUP_MANAGER_POPUP_ANIMATE_OUT_COMPLETE,
    Notifications::TRACK_EVENT,
    Notifications::ENGAGEMENT_ATTRIBUTES,
    Notifications::PLAY_SFX,
    Notifications::QEL_PLAYER_LOGIN,
    Notifications::QEL_PLAYER_LOGOUT,
    Notifications::QEL_PLAYER_TOKEN_BALANCE,
    Notifications::QEL_LOAD_GAME_DATA,
    Notifications::QEL_REG_LEVEL_CHANGED,
    Notifications::QEL_URLS_LOADED,
    Notifications::QEL_GO_TO_NEWEST_NODE,
    Notifications::TRACK_ATTRIBUTION_EVENT,
    Notifications::HUD_MENU_BUTTON_PRESSED,
    Notifications::HUD_MENU_OPTION_SELECTED,
    Notifications::HUD_SLID_OUT,
    Commands::INITIALIZE_APPLICATION,
    Commands::INITIALIZE_APPLICATION_PROXY_COMPLETE,
    Commands::INITIALIZE_APPLICATION_COMPLETE,
    Commands::LOAD_ASSET_BUNDLE,
    Commands::LOAD_ASSET_BUNDLE_PROGRESS,
    Commands::LOAD_ASSET_BUNDLE_COMPLETE,
    Commands::LOAD_ASSET_BUNDLES_SEQ,
    Commands::LOAD_ASSET_BUNDLES_SEQ_PROGRESS,
    Commands::LOAD_ASSET_BUNDLES_SEQ_COMPLETE,
    Commands::LOAD_SETTINGS,
    Commands::SAVE_SETTINGS,
    Commands::RESET_SETTINGS,
};

// Compares whole texts, with case, against the table entries in turn; string_view equality looks
// at the characters and not the pointer. "TrackEvent" gives true, while "trackevent",
// "TRACK_EVENT" and an empty name give false.
inline bool IsKnownNotificationName(std::string_view pName) {
    for (const char* name : KNOWN_NOTIFICATION_NAMES)
        if (pName == name) return true;
    return false;
}

}  // namespace Obrin::QELWorld
