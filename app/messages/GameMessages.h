/*
 * Holds the data exchanged with the token bank, game, member detail and reward endpoints as plain
 * structs that nest in one another. A game round starts with game init, whose reply carries the
 * game record, and the id of that record goes back with the score. A game load reply branches into
 * game data, where content items hold lists of actions, and into rewards and page addresses. The
 * readers pass over members that are absent or null, so a plain field keeps its initial value and
 * an optional one stays empty. Code that walks a reply therefore has to test each optional before
 * going down a level.
 */
#pragma once
// Records of the token bank, the games, the game load, member details, rewards.
// Field names are the JSON member names exactly; requests list their fields in wire order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/messages/AccountMessages.h"
#include "app/messages/ApiTypes.h"

namespace Obrin::QELWorld {

// ---- token bank ---------------------------------------------------------------------------

struct TokenBalanceRequest {
    std::string Emh;
    std::string Gmt;
    std::string OnlineAccountToken;
    QEL_MESSAGE_IO(TokenBalanceRequest);
};

struct TokenCreditRequest {
    std::string Emh;
    std::string Gmt;
    std::string OnlineAccountToken;
    int32_t UserId = 0;
    int32_t Amount = 0;
    std::string Text1;
    QEL_MESSAGE_IO(TokenCreditRequest);
};

// The fields match those of TokenCreditRequest one for one, so nothing in the body tells a debit
// from a credit; the endpoint has to.
struct TokenDebitRequest {
    std::string Emh;
    std::string Gmt;
    std::string OnlineAccountToken;
    int32_t UserId = 0;
    int32_t Amount = 0;
    std::string Text1;
    QEL_MESSAGE_IO(TokenDebitRequest);
};

struct TokenBalanceResponse {
    // A 0 may also mean that the reply left the balance out or sent null.
    int32_t balance = 0;
    int32_t earned_alltime = 0;
    QEL_MESSAGE_IO(TokenBalanceResponse);
};

struct TokenCreditResponse {
    int32_t balance = 0;
    int32_t earned_alltime = 0;
    // Filled only by a JSON true or false. A 1 or a quoted "true" counts as the wrong type, which
    // fails a strict read and otherwise leaves false here.
    bool submitted = false;
    std::string message;
    QEL_MESSAGE_IO(TokenCreditResponse);
};

struct TokenDebitResponse {
    int32_t balance = 0;
    int32_t earned_alltime = 0;
    QEL_MESSAGE_IO(TokenDebitResponse);
};

// ---- game requests ------------------------------------------------------------------------

struct GameLoadRequest {
    std::string Emh;
    std::string Gmt;
    QEL_MESSAGE_IO(GameLoadRequest);
};

struct GameInitRequest {
    std::string Emh;
    std::string Gmt;
    int32_t GameId = 0;      // the id of the game action
    std::string DeviceType;  // "mobile"
    QEL_MESSAGE_IO(GameInitRequest);
};

struct SubmitScoreRequest {
    std::string Emh;
    std::string Gmt;
    std::string OnlineAccountToken;
    // Corresponds to QelGame::id in the init reply, not to the action id that GameInitRequest
    // sends under the same name, so the two must not be swapped.
    int32_t GameId = 0;  // the id of the game record from game init
    int32_t Score = 0;
    std::string SecurityToken;
    std::string DeviceType;
    QEL_MESSAGE_IO(SubmitScoreRequest);
};

struct GameCompleteRequest {
    std::string Emh;
    std::string Gmt;
    int32_t GameId = 0;
    QEL_MESSAGE_IO(GameCompleteRequest);
};

struct GameStartRequest {
    std::string Emh;
    std::string Gmt;
    std::string OnlineAccountToken;
    int32_t UserId = 0;
    // A text here, while the other game requests send GameId as a number. Changing the type would
    // change the body from "42" to 42.
    std::string GameId;  // the sweepstakes id in decimal
    std::string DeviceType;
    QEL_MESSAGE_IO(GameStartRequest);
};

struct SegmentsRequest {
    std::string Gmt;
    QEL_MESSAGE_IO(SegmentsRequest);
};

// ---- game replies -------------------------------------------------------------------------

struct Error {
    int32_t code = 0;
    std::string message;
    QEL_MESSAGE_IO(Error);
};

struct QelGame {
    int32_t id = 0;
    std::string alias;
    int32_t catId = 0;
    std::string catAlias;
    int32_t tournamentId = 0;
    int32_t tokenMultiplier = 0;
    std::string name;
    std::string description;
    int32_t width = 0;
    int32_t height = 0;
    std::string orientation;
    std::string type;
    std::string url;
    std::string apiURL;
    std::string copyright;
    std::string metaDescription;
    int32_t topTokenThreshold = 0;
    int32_t topScoreThreshold = 0;
    std::string image;
    QEL_MESSAGE_IO(QelGame);
};

struct QelData {
    std::string securityToken;
    int32_t d = 0;
    // Can be empty even when the surrounding data is present, so the game id needs two checks:
    // first data, then game.
    std::optional<QelGame> game;
    QEL_MESSAGE_IO(QelData);
};

struct GameInitResponse {
    std::string status;
    std::optional<QelData> data;
    // Independent of data and status: reading does not tie them together, so a reply may fill
    // data, error, both or neither.
    std::optional<QELWorld::Error> error;
    // Whole numbers are accepted as well: 2 in the reply reads as 2.0.
    double execTime = 0;
    QEL_MESSAGE_IO(GameInitResponse);
};

struct ScoreData {
    // A text, although SubmitScoreRequest sends its GameId as a number. An unquoted 42 in the
    // reply is the wrong type for a strict read and becomes "42" otherwise.
    std::string gameId;
    int32_t score = 0;
    std::string tokenDescription;
    int32_t tokens = 0;
    int32_t tokenMultiplier = 0;
    int32_t tournamentId = 0;
    QEL_MESSAGE_IO(ScoreData);
};

struct SubmitScoreResponse {
    // A text, unlike the boolean submitted of TokenCreditResponse, so its content has to be
    // compared.
    std::string submit;
    double execTime = 0;
    int32_t balance = 0;
    std::optional<QELWorld::Error> error;
    std::optional<ScoreData> data;
    QEL_MESSAGE_IO(SubmitScoreResponse);
};

// Code and message sit directly in the record, not in a nested Error as in the init and score
// replies.
struct GameStartResponse {
    std::string status;
    std::string message;
    int32_t code = 0;
    QEL_MESSAGE_IO(GameStartResponse);
};

struct GameCompleteResponse {
    // An empty object {} reads as false without an error. A strict read refuses a non-empty object
    // only when it has none of the record's member names.
    bool gameComplete = false;
    QEL_MESSAGE_IO(GameCompleteResponse);
};

// ---- game load ----------------------------------------------------------------------------

// One action of a content item (50 members in wire order; note the single underscore of
// rewarded_secondary_adserver_placementid_android_a).
struct QelAction {
    // The fast reader first tries the slot after the last one matched and scans the whole table
    // only on a miss. Members that arrive in table order are cheap to match; another order costs
    // time but gives the same values.
    int32_t status = 0;
    int32_t id = 0;
    std::string name;
    bool bonus = false;
    std::string actioncontroller;
    std::string actionname;
    int32_t world = 0;
    int32_t destination = 0;
    int32_t game = 0;
    std::string type;
    std::string game_class;
    // The double underscores belong to the wire name. Names are matched by length and bytes, so
    // dropping one underscore would leave the field at its default.
    std::string qel_app_sbg__game_package;
    std::string qelgames_sbg__sbg_game_id;
    std::string qel_app_sbg__sbg_game_id;
    std::string qel_app_sbg__package_directory;
    std::string orientation;
    std::string rulesUrl;
    std::string factsUrl;
    std::string qel_world_header_image;
    std::string qel_world_tile_image;
    std::string qel_world_header_image_fixed;
    std::string qel_world_tile_image_fixed;
    std::string fail_over_to_interstitial_if_no_cache;
    std::string fail_over_to_interstitial_if_over_decline_limit;
    std::string fail_over_to_interstitial_if_play_limit_exceeded;
    std::string rewarded_primary_adserver;
    std::string rewarded_primary_adserver_placementid__android;
    std::string rewarded_primary_adserver_placementid__ios;
    std::string rewarded_secondary_adserver;
    std::string rewarded_secondary_adserver_placementid__android;
    std::string rewarded_secondary_adserver_placementid__ios;
    std::string primary_adserver;
    std::string primary_adserver_placementid__android;
    std::string primary_adserver_placementid__ios;
    std::string rewarded_doubler_ad;
    // The members ending in _a are read on their own and never fall back to their namesakes
    // without the suffix. The sets also differ: only this one has a secondary_adserver group.
    std::string fail_over_to_interstitial_if_no_cache_a;
    std::string fail_over_to_interstitial_if_over_decline_limit_a;
    std::string fail_over_to_interstitial_if_play_limit_exceeded_a;
    std::string rewarded_primary_adserver_a;
    std::string rewarded_primary_adserver_placementid__android_a;
    std::string rewarded_primary_adserver_placementid__ios_a;
    std::string rewarded_secondary_adserver_a;
    std::string rewarded_secondary_adserver_placementid_android_a;
    std::string rewarded_secondary_adserver_placementid__ios_a;
    std::string primary_adserver_a;
    std::string primary_adserver_placementid__android_a;
    std::string primary_adserver_placementid__ios_a;
    std::string secondary_adserver_a;
    std::string secondary_adserver_placementid__android_a;
    std::string secondary_adserver_placementid__ios_a;
    QEL_MESSAGE_IO(QelAction);
};

struct QelContent {
    std::string layout;
    int32_t id = 0;
    std::string name;
    std::string entryEligibility;
    std::string unlockValue;
    std::string unlockUnits;
    // A missing list leaves the optional empty, while [] gives a list without elements. Check for
    // both before taking the first action.
    std::optional<std::vector<QelAction>> actions;
    std::string cck;
    // A wire member separate from unlockUnits, as unlock_value is from unlockValue. Reading one
    // spelling does not fill the other.
    std::string unlock_units;
    std::string unlock_value;
    // Must arrive as a quoted string; an object or array sent here directly is the wrong type and
    // is not kept as text.
    std::string json_data;
    std::string user_segments;
    int32_t status = 0;
    std::string type;
    int32_t order = 0;
    QEL_MESSAGE_IO(QelContent);
};

struct QelAppData {
    std::string appId;
    std::string appExpiration;
    int32_t repeatVisitDays = 0;
    std::string autopop_close_time;
    // The readers skip members of the type any, so a reply that carries this list still leaves the
    // field as it was.
    RawJson metaActions;  // list of any
    std::string mandate_password_url;
    std::string reset_password_url;
    std::string email_verification_url;
    std::string privacy_url;
    std::string rules_base_url;
    std::string app_version_minimum;
    std::string app_version_recommended;
    std::string app_version_android_minimum;
    std::string app_version_android_recommended;
    std::string faq;
    std::string terms_of_use;
    // Worlds 1 to 6 each have a field of their own, so a further world needs new fields. An amount
    // missing from the reply cannot be told from one sent as 0.
    int32_t app_world_1_chest_unlock_token_amount = 0;
    int32_t app_world_2_chest_unlock_token_amount = 0;
    int32_t app_world_3_chest_unlock_token_amount = 0;
    int32_t app_world_4_chest_unlock_token_amount = 0;
    int32_t app_world_5_chest_unlock_token_amount = 0;
    int32_t app_world_6_chest_unlock_token_amount = 0;
    int32_t app_world_1_chest_unlock_entries_amount = 0;
    int32_t app_world_2_chest_unlock_entries_amount = 0;
    int32_t app_world_3_chest_unlock_entries_amount = 0;
    int32_t app_world_4_chest_unlock_entries_amount = 0;
    int32_t app_world_5_chest_unlock_entries_amount = 0;
    int32_t app_world_6_chest_unlock_entries_amount = 0;
    QEL_MESSAGE_IO(QelAppData);
};

struct GameData {
    std::optional<QelAppData> appData;
    std::optional<std::vector<QelContent>> content;
    QEL_MESSAGE_IO(GameData);
};

struct LevelDetails {
    std::string name;
    int32_t min_tokens = 0;
    int32_t max_tokens = 0;
    RawJson welcome_player_tokens;        // any
    RawJson welcome_vip_tokens;           // any
    RawJson welcome_vip_elite_tokens;     // any
    RawJson wheel_prize_min_count;        // any
    RawJson wheel_prize_max_amt;          // any
    RawJson token_leaderboard_prize_amt;  // any
    std::string hex_color;
    std::string light_color;
    std::string dark_color;
    std::string bg_color;
    std::string bg_text_color;
    std::string no_spin_msg_headline;
    std::string no_spin_msg_body;
    std::string with_spin_msg_headline;
    std::string with_spin_msg_body;
    std::string gem_slider_msg;
    RawJson images;  // any
    QEL_MESSAGE_IO(LevelDetails);
};

struct Rewards {
    int32_t level = 0;
    std::string level_name;
    int32_t balance = 0;
    int32_t all_time_token = 0;
    bool has_rewards_spin = false;
    std::optional<LevelDetails> level_details;
    QEL_MESSAGE_IO(Rewards);
};

struct MidtierUrls {
    std::string rewards_page_url;
    std::string rewards_spin_wheel_game_url;
    std::string rewards_redeem_url;
    QEL_MESSAGE_IO(MidtierUrls);
};

struct GameLoadResponse {
    std::string OnlineAccountToken;
    int32_t UserId = 0;
    // A full day is 86,400,000 ms, well below the int32_t limit of 2,147,483,647.
    int32_t millisecondsToMidnight = 0;
    // A text that cannot be parsed gives the earliest date and no error, so a successful read does
    // not prove that the time is valid.
    DateTime currentTime;
    std::optional<GameData> gameData;
    std::optional<Rewards> rewards;
    std::optional<MidtierUrls> midtier_urls;
    QEL_MESSAGE_IO(GameLoadResponse);
};

// ---- member details -----------------------------------------------------------------------

struct RF {
    // The type needs its QELWorld:: prefix because the member has the same name, which would
    // otherwise change its meaning inside the struct. The same holds for the members of
    // GetDetailsResponse.
    std::optional<QELWorld::MemberDetailResponse> MemberDetailResponse;
    RawJson Preferences;  // any
    std::optional<std::vector<RegistrationStatusResponse>> RegistrationStatusResponses;
    std::optional<std::vector<SubscriptionStatusResponse>> SubscriptionStatusResponses;
    QEL_MESSAGE_IO(RF);
};

struct TokenBank {
    // The only member read from this block; a balance sent beside it would be ignored.
    std::string error;
    QEL_MESSAGE_IO(TokenBank);
};

struct Segmentation {
    // Skipped on reading, being of the type any. SegmentsResponse reads a member of the same name
    // into typed entries.
    RawJson Segments;  // list of any
    QEL_MESSAGE_IO(Segmentation);
};

struct GetDetailsResponse {
    std::optional<QELWorld::RF> RF;
    std::optional<QELWorld::TokenBank> TokenBank;
    std::optional<QELWorld::Segmentation> Segmentation;
    std::optional<QELWorld::Rewards> Rewards;
    QEL_MESSAGE_IO(GetDetailsResponse);
};

// ---- other replies ------------------------------------------------------------------------

struct FeaturedRewardResponse {
    std::string title;
    std::string description;
    int32_t tokens = 0;
    std::string image;  // full address of the picture
    // 64 bits wide, so a value above 2,147,483,647 is read and not refused as out of range.
    int64_t timestamp = 0;
    QEL_MESSAGE_IO(FeaturedRewardResponse);
};

struct SegmentObjects {
    std::string Code;
    QEL_MESSAGE_IO(SegmentObjects);
};

struct SegmentsResponse {
    // A null list passes a strict read, because the member name is present, and leaves this empty.
    std::optional<std::vector<SegmentObjects>> Segments;
    QEL_MESSAGE_IO(SegmentsResponse);
};

struct DebugResponse {
    std::string BrowserName;
    std::string BrowserVersion;
    std::string DeviceName;
    std::string DeviceType;
    // The sizes are texts: an unquoted 1080 becomes "1080" in a lenient read and is the wrong type
    // in a strict one.
    std::string DisplayHeightPixel;
    std::string DisplayWidthPixel;
    std::string OperatingSystemName;
    std::string OperatingSystemVersion;
    std::string ScreenType;
    int32_t UserAgentId = 0;
    QEL_MESSAGE_IO(DebugResponse);
};

}  // namespace Obrin::QELWorld
