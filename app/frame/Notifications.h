#pragma once
// Every notification name of the app.

namespace Obrin::QELWorld {

struct Notifications {
    static constexpr const char* VIEW_MANAGER_LOAD_VIEW = "ViewManagerLoadView";
    static constexpr const char* VIEW_MANAGER_VIEW_ADDED = "ViewManagerViewAdded";
    static constexpr const char* VIEW_MANAGER_VIEW_READY = "ViewManagerViewReady";
    static constexpr const char* VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE = "ViewManagerViewAnimateInComplete";
    static constexpr const char* VIEW_MANAGER_VIEW_ANIMATE_OUT_COMPLETE = "ViewManagerViewAnimateOutComplete";
    static constexpr const char* VIEW_MANAGER_VIEW_REMOVED = "ViewManagerViewRemoved";
    static constexpr const char* VIEW_MANAGER_VIEW_TRANSITION_COMPLETE = "ViewManagerViewTransitionComplete";
    static constexpr const char* INTERSTITIAL_ANIMATE_IN_COMPLETE = "InterstitialAnimateInComplete";
    static constexpr const char* INTERSTITIAL_ANIMATE_OUT_COMPLETE = "InterstitialAnimateOutComplete";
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
    static constexpr const char* TRACK_EVENT = "TrackEvent";
    static constexpr const char* ENGAGEMENT_ATTRIBUTES = "LeanPlumAttributes";
    static constexpr const char* PLAY_SFX = "PlaySFX";
    static constexpr const char* QEL_PLAYER_LOGIN = "QelPlayerLogin";
    static constexpr const char* QEL_PLAYER_LOGOUT = "QelPlayerLogout";
    static constexpr const char* QEL_PLAYER_TOKEN_BALANCE = "QelPlayerTokenBalance";
    static constexpr const char* QEL_LOAD_GAME_DATA = "QelLoadGameData";
    static constexpr const char* QEL_REG_LEVEL_CHANGED = "QelRegLevelChanged";
    static constexpr const char* QEL_URLS_LOADED = "QelUrlsLoaded";
    static constexpr const char* QEL_GO_TO_NEWEST_NODE = "QelGoToNewest";
};

struct Commands {
    static constexpr const char* INITIALIZE_APPLICATION = "CommandInitializeApplication";
    static constexpr const char* INITIALIZE_APPLICATION_PROXY_COMPLETE = "CommandInitializeApplicationProxyComplete";
    static constexpr const char* INITIALIZE_APPLICATION_COMPLETE = "CommandInitializeApplicationComplete";
    static constexpr const char* LOAD_ASSET_BUNDLE = "CommandLoadAssetBundle";
    static constexpr const char* LOAD_ASSET_BUNDLE_PROGRESS = "CommandLoadAssetBundleProgress";
    static constexpr const char* LOAD_ASSET_BUNDLE_COMPLETE = "CommandLoadAssetBundleComplete";
    static constexpr const char* LOAD_ASSET_BUNDLES_SEQ = "CommandSeqLoadAssetBundles";
    static constexpr const char* LOAD_ASSET_BUNDLES_SEQ_PROGRESS = "CommandSeqLoadAssetBundlesProgress";
    static constexpr const char* LOAD_ASSET_BUNDLES_SEQ_COMPLETE = "CommandSeqLoadAssetBundlesComplete";
    static constexpr const char* LOAD_SETTINGS = "CommandLoadSavings";
    static constexpr const char* SAVE_SETTINGS = "CommandSaveSavings";
    static constexpr const char* RESET_SETTINGS = "CommandResetSavings";
};

}  // namespace Obrin::QELWorld
