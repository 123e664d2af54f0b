/*
 * Expands the JSON content file into a ContentModel: wire records for the game load, plus lookup
 * tables keyed by action, game, sweepstakes and promotion id. ParseContent drives the work from
 * top to bottom, while Builder makes the single records and notes the images they name in the same
 * model. Actions enter through one local function that refuses a repeated id and records where the
 * action sits in the content list. The order of the sections matters: shared settings come before
 * worlds, and contests before the promotions that refer to them.
 */
#include "server/Content.h"

#include <nlohmann/json.hpp>

namespace QelServer {

namespace {

using Json = nlohmann::json;

// A missing key and a value of another type both give the default, so a wrong type in the file
// raises no error here.
std::string Str(const Json& j, const char* k, const std::string& d = "") {
    auto it = j.find(k);
    return it != j.end() && it->is_string() ? it->get<std::string>() : d;
}
// Takes whole JSON numbers only: 5 is read, while 5.0 and "5" give the default. A missing id
// therefore becomes 0.
int Int(const Json& j, const char* k, int d = 0) {
    auto it = j.find(k);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : d;
}

// One colour for each of the worlds 1 to 6, at index world - 1.
const char* THEME_COLOURS[] = {"#4C8C4A", "#2A7FB8", "#D9A441", "#7FB3D5", "#B87333", "#6C4BB4"};

// Holds a reference to the model being filled, so it must not outlive it. Package, Directory and
// Orientation have to be set before the first record is built, because they are copied into the
// records and later changes would not reach them.
struct Builder {
    std::string Base;
    ContentModel& Out;
    std::string Package, Directory, Orientation;
    int MaxRoundTokens = 5;

    // Registers a path and its colour together, so each path in Images has an entry in
    // ImageColours. World 3 gets "#D9A441"; world 0, used for bonus and featured images, and
    // worlds above 6 get the fallback colour. Registering a path again replaces its colour.
    void Image(const std::string& pPath, int pWorld) {
        Out.Images.insert(pPath);
        Out.ImageColours[pPath] = pWorld >= 1 && pWorld <= 6 ? THEME_COLOURS[pWorld - 1] : "#C0392B";
    }

    // What every action of a destination carries; the kinds below add their own members.
    Wire::QelAction Action(int pId, const std::string& pName, const std::string& pController,
                           const std::string& pActionName, int pWorld, int pDest, const std::string& pType,
                           const std::string& pGameClass) {
        Wire::QelAction a;
        a.id = pId;
        a.name = pName;
        a.actioncontroller = pController;
        a.actionname = pActionName;
        a.world = pWorld;
        a.destination = pDest;
        a.type = pType;
        a.game_class = pGameClass;
        return a;
    }

    // The action for a round of a world's game. pGameRecord is the key into ContentModel::Games,
    // not the action's own id, and is sent as text in two fields. The class "sbg" is what
    // ActionInfo::IsGame tests.
    Wire::QelAction GameAction(int pId, const std::string& pName, int pWorld, int pDest, int pGameRecord,
                               const std::string& pType) {
        Wire::QelAction a = Action(pId, pName, "game", "tokentoss", pWorld, pDest, pType, "sbg");
        a.game = 1;
        a.qel_app_sbg__game_package = Package;
        a.qelgames_sbg__sbg_game_id = std::to_string(pGameRecord);
        a.qel_app_sbg__sbg_game_id = std::to_string(pGameRecord);
        a.qel_app_sbg__package_directory = Directory;
        a.orientation = Orientation;
        return a;
    }

    // Derives its addresses and image paths from the id. With id 12 the tile is
    // "sweeps/12/tile.png", while the rules address is the base followed by "rules/12".
    Wire::QelAction SweepAction(int pId, const std::string& pName, int pWorld, int pDest,
                                const std::string& pType) {
        Wire::QelAction a = Action(pId, pName, "sweepstake", "enter", pWorld, pDest, pType, "sweepstake");
        a.orientation = Orientation;
        a.rulesUrl = Base + "rules/" + std::to_string(pId);
        a.factsUrl = Base + "facts/" + std::to_string(pId);
        std::string dir = "sweeps/" + std::to_string(pId) + "/";
        a.qel_world_header_image = dir + "header.png";
        a.qel_world_tile_image = dir + "tile.png";
        a.qel_world_header_image_fixed = dir + "header-fixed.png";
        a.qel_world_tile_image_fixed = dir + "tile-fixed.png";
        // The image fields stay relative paths, since Images is keyed by the path below /img/. An
        // image field added above also belongs in this list, or its path is not registered.
        for (const auto* p : {&a.qel_world_header_image, &a.qel_world_tile_image,
                              &a.qel_world_header_image_fixed, &a.qel_world_tile_image_fixed})
            Image(*p, pWorld);
        return a;
    }

    // The same placement serves Android and iOS. The switches are sent as the texts "true" and
    // "false", not as JSON booleans.
    Wire::QelAction AdAction(int pId, const std::string& pPlacement, int pWorld, int pDest,
                             const std::string& pType) {
        Wire::QelAction a = Action(pId, "Sponsor message", "ad", "interstitial", pWorld, pDest, pType, "interstitial");
        a.fail_over_to_interstitial_if_no_cache = "true";
        a.fail_over_to_interstitial_if_over_decline_limit = "true";
        a.fail_over_to_interstitial_if_play_limit_exceeded = "true";
        a.primary_adserver = "qeltestads";
        a.primary_adserver_placementid__android = pPlacement;
        a.primary_adserver_placementid__ios = pPlacement;
        a.rewarded_doubler_ad = "false";
        return a;
    }

    // Used for both the world games and the chest games. The alias forms the page address and the
    // image name, so "abc" gives "games/abc" below the base and the image path "games/abc.png".
    Wire::QelGame Game(int pId, const std::string& pAlias, const std::string& pName, const std::string& pDesc,
                       int pWorld) {
        Wire::QelGame g;
        g.id = pId;
        g.alias = pAlias;
        g.catId = 1;
        g.catAlias = "token-toss";
        g.name = pName;
        g.description = pDesc;
        g.width = 1080;
        g.height = 1920;
        g.orientation = Orientation;
        g.type = "sbg";
        g.url = Base + "games/" + pAlias;
        g.apiURL = Base + "v8/";
        g.copyright = "\xC2\xA9 Obrin Games. All rights reserved.";
        g.metaDescription = pDesc;
        g.topTokenThreshold = MaxRoundTokens;
        g.topScoreThreshold = MaxRoundTokens;
        g.image = "games/" + pAlias + ".png";
        Image(g.image, pWorld);
        return g;
    }
};

// Returns false so that a caller can set the error and leave in one statement; a null pError drops
// the text.
bool Fail(std::string* pError, const std::string& pText) {
    if (pError) *pError = pText;
    return false;
}

}  // namespace

// Clears pOut first, so nothing of an earlier load survives. On failure pOut keeps whatever was
// built up to that point, and a caller should use it only after a true return.
bool ParseContent(const std::string& pText, const std::string& pBaseUrl, ContentModel& pOut,
                  std::string* pError) {
    pOut = ContentModel{};
    // With exceptions turned off, malformed text yields a discarded value that is not an object.
    // Broken JSON and a top-level array therefore end in the same error.
    auto root = Json::parse(pText, nullptr, false);
    if (!root.is_object()) return Fail(pError, "the content file is not a JSON object");
    Builder b{pBaseUrl, pOut, "", "", "", 5};
    // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the function.
    const auto& toss = root.value("tokenToss", Json::object());
    b.Package = Str(toss, "package", "com.obrin.qelworld.tokentoss");
    b.Directory = Str(toss, "directory", "tokentoss");
    b.Orientation = Str(toss, "orientation", "portrait");
    b.MaxRoundTokens = Int(toss, "maxRoundTokens", 5);

    auto& app = pOut.AppData;
    const auto& appJson = root.value("app", Json::object());
    app.appId = Str(appJson, "appId", "qelworld");
    app.appExpiration = Str(appJson, "appExpiration");
    app.autopop_close_time = Str(appJson, "autopop_close_time", "5");
    app.metaActions.Text = "[]";
    // The addresses are joined without a slash in between and so rely on pBaseUrl ending in one.
    app.mandate_password_url = pBaseUrl + "password/create";
    app.reset_password_url = pBaseUrl + "password/reset";
    app.email_verification_url = pBaseUrl + "email/verify";
    app.privacy_url = pBaseUrl + "privacy";
    app.rules_base_url = pBaseUrl + "rules";
    app.faq = pBaseUrl + "help";
    app.terms_of_use = pBaseUrl + "terms";

    // Adds one action to the content record being built and indexes it by id. The caller fills
    // only the fields special to the kind; id, type, class, place and indexes are overwritten
    // here.
    auto addAction = [&](Wire::QelContent& pContent, const Wire::QelAction& pAction,
                         ActionInfo pInfo) -> bool {
        // One map covers worlds, chests, bonus and ads, so an id has to be unique across them. Two
        // actions without an id clash as well, since both read as 0.
        if (pOut.Actions.count(pAction.id)) return false;
        pInfo.Id = pAction.id;
        pInfo.Type = pAction.type;
        pInfo.GameClass = pAction.game_class;
        pInfo.World = pAction.world;
        pInfo.Destination = pAction.destination;
        // pContent is not in the list yet, so the current size is the index it will get. This
        // holds only if that record is the next one pushed to Content. The first action of the
        // third world gets ContentIndex 2 and ActionIndex 0.
        pInfo.ContentIndex = pOut.Content.size();
        pInfo.ActionIndex = pContent.actions->size();
        pContent.actions->push_back(pAction);
        pOut.Actions[pAction.id] = pInfo;
        return true;
    };

    const auto& worlds = root.value("worlds", Json::array());
    if (!worlds.is_array() || worlds.empty()) return Fail(pError, "the content file has no worlds");
    // Six slots, because the app record has fixed fields for six worlds. A world that the file
    // leaves out keeps 0 in both.
    int chestTokens[6] = {0}, chestEntries[6] = {0};
    for (const auto& w : worlds) {
        int order = Int(w, "order");
        // A missing order reads as 0 and is refused here, which also keeps order - 1 from going
        // below the start of the chest arrays.
        if (order < 1) return Fail(pError, "a world without an order");
        Wire::QelContent c;
        c.layout = Str(w, "layout");
        c.id = Int(w, "id");
        c.name = Str(w, "name");
        c.entryEligibility = "MiniRegPlus";
        c.unlockValue = "0";
        c.unlockUnits = "tokens";
        c.unlock_units = "tokens";
        c.unlock_value = "0";
        // Sent as a string that itself holds JSON, hence dump(); the theme repeats the layout.
        c.json_data = Json{{"description", Str(w, "description")}, {"theme", c.layout}}.dump();
        c.type = "world";
        c.order = order;
        // actions is an optional, and addAction dereferences it, so it needs a value before the
        // first action.
        c.actions.emplace();
        WorldInfo info{order, c.name, Str(w, "description"), {}};

        const auto& g = w.value("game", Json::object());
        int gameRecord = Int(g, "id");
        // One game record per world, which the game actions of its destinations share.
        pOut.Games[gameRecord] =
            b.Game(gameRecord, Str(g, "alias"), Str(g, "name"), Str(g, "description"), order);

        for (const auto& d : w.value("destinations", Json::array())) {
            int dest = Int(d, "destination");
            std::string name = Str(d, "name");
            info.Destinations.push_back(name);
            ActionInfo gi;
            gi.GameRecordId = gameRecord;
            gi.MaxRoundTokens = b.MaxRoundTokens;
            if (!addAction(c, b.GameAction(Int(d, "gameActionId"), name, order, dest, gameRecord, "game"),
                           gi))
                return Fail(pError, "duplicate action id in " + name);
            // The sweepstakes action also gets the type "game". What separates it from the round
            // of the same destination is its class, "sweepstake", which IsSweep reads.
            const auto& s = d.value("sweep", Json::object());
            ActionInfo si;
            si.EntriesPerEntry = 2;  // the entry flow announces doubled entries
            int sweepId = Int(s, "id");
            if (!addAction(c, b.SweepAction(sweepId, Str(s, "name"), order, dest, "game"), si))
                return Fail(pError, "duplicate action id in " + name);
            pOut.Sweeps[sweepId] = {sweepId,         Str(s, "name"), Str(s, "prize"), "destination", name,
                                    Int(s, "value"), order};
            // Ads pass an empty ActionInfo. Their class "interstitial" and type "ad" make both
            // IsGame and IsSweep false.
            for (const auto& ad : d.value("ads", Json::array()))
                if (!addAction(c, b.AdAction(Int(ad, "id"), Str(ad, "placement"), order, dest, "ad"), {}))
                    return Fail(pError, "duplicate action id in " + name);
        }
        // The chest comes after the last destination: with five destinations listed it is node 6.
        // This counts the entries in the file, not the numbers they carry.
        int chestNode = static_cast<int>(info.Destinations.size()) + 1;
        const auto& chest = w.value("chest", Json::object());
        int chestGame = Int(chest, "gameId");
        std::string chestName = Str(chest, "name");
        pOut.Games[chestGame] = b.Game(chestGame, "treasure-chest-world-" + std::to_string(order), chestName,
                                       Str(chest, "description"), order);
        // A chest round is capped by the chest's own "tokens" value instead of the shared round
        // maximum.
        ActionInfo ci;
        ci.GameRecordId = chestGame;
        ci.MaxRoundTokens = Int(chest, "tokens");
        ci.Chest = true;
        if (!addAction(
                c, b.GameAction(Int(chest, "gameActionId"), chestName, order, chestNode, chestGame, "chest"),
                ci))
            return Fail(pError, "duplicate chest action id");
        ActionInfo csi;
        csi.EntriesPerEntry = Int(chest, "entries");
        csi.Chest = true;
        int chestSweep = Int(chest, "sweepId");
        if (!addAction(c, b.SweepAction(chestSweep, chestName, order, chestNode, "chest"), csi))
            return Fail(pError, "duplicate chest action id");
        // The drawing is listed under the chest's name plus " Drawing", while its action keeps the
        // plain name.
        pOut.Sweeps[chestSweep] = {
            chestSweep, chestName + " Drawing", Str(chest, "prize"), "chest", chestName, Int(chest, "value"),
            order};
        // A world past the sixth still loads, but there is no slot for its chest amounts; the test
        // keeps the write inside the arrays.
        if (order <= 6) {
            chestTokens[order - 1] = Int(chest, "tokens");
            chestEntries[order - 1] = Int(chest, "entries");
        }
        // Both records are moved from, so neither may be read after this. Content and Worlds grow
        // together here, which gives a world the same index in both.
        pOut.Content.push_back(std::move(c));
        pOut.Worlds.push_back(std::move(info));
    }
    app.app_world_1_chest_unlock_token_amount = chestTokens[0];
    app.app_world_2_chest_unlock_token_amount = chestTokens[1];
    app.app_world_3_chest_unlock_token_amount = chestTokens[2];
    app.app_world_4_chest_unlock_token_amount = chestTokens[3];
    app.app_world_5_chest_unlock_token_amount = chestTokens[4];
    app.app_world_6_chest_unlock_token_amount = chestTokens[5];
    app.app_world_1_chest_unlock_entries_amount = chestEntries[0];
    app.app_world_2_chest_unlock_entries_amount = chestEntries[1];
    app.app_world_3_chest_unlock_entries_amount = chestEntries[2];
    app.app_world_4_chest_unlock_entries_amount = chestEntries[3];
    app.app_world_5_chest_unlock_entries_amount = chestEntries[4];
    app.app_world_6_chest_unlock_entries_amount = chestEntries[5];

    // The bonus section is optional. It is added after the worlds and only to Content, so the
    // indexes of the worlds stay as they are.
    if (root.contains("bonus") && root["bonus"].is_object()) {
        const auto& bj = root["bonus"];
        Wire::QelContent c;
        c.layout = "bonus";
        c.id = Int(bj, "id");
        c.name = Str(bj, "name");
        c.entryEligibility = "FullReg";
        c.type = "bonus";
        c.order = 0;
        c.actions.emplace();
        const auto& s = bj.value("sweep", Json::object());
        int sweepId = Int(s, "id");
        auto action = b.SweepAction(sweepId, Str(s, "name"), 0, 0, "bonus");
        // Set before addAction, which stores a copy; a later change to this variable would not
        // reach the model.
        action.bonus = true;
        ActionInfo si;
        si.EntriesPerEntry = 2;
        if (!addAction(c, action, si)) return Fail(pError, "duplicate bonus action id");
        pOut.Sweeps[sweepId] = {
            sweepId, Str(s, "name"), Str(s, "prize"), "bonus", "Bonus Sweepstakes", Int(s, "value"), 0};
        // The type "bonusad" differs from "bonus", so IsSweep does not take these ads for the
        // bonus sweepstakes.
        for (const auto& ad : bj.value("ads", Json::array()))
            if (!addAction(c, b.AdAction(Int(ad, "id"), Str(ad, "placement"), 0, 0, "bonusad"), {}))
                return Fail(pError, "duplicate bonus ad id");
        pOut.Content.push_back(std::move(c));
    }
    // Contests have no action and belong to no world, hence world 0. They must be in Sweeps before
    // the promotions are read, because those are checked against it.
    for (const auto& ct : root.value("contests", Json::array())) {
        int id = Int(ct, "id");
        pOut.Sweeps[id] = {id, Str(ct, "name"), Str(ct, "prize"), "contest", "QEL World", Int(ct, "value"),
                           0};
    }
    for (const auto& p : root.value("promotions", Json::array())) {
        PromoDef def;
        def.Key = Str(p, "key");
        def.BusinessUnit = Int(p, "businessUnit", 100);
        for (const auto& t : p.value("transactions", Json::array())) {
            PromoTransactionDef tx;
            tx.Type = Str(t, "type");
            tx.Data.header_copy = Str(t, "header");
            tx.Data.body_copy = Str(t, "body");
            tx.Data.button_copy = Str(t, "button");
            tx.Data.tokens = Int(t, "tokens");
            tx.ContestId = Int(t, "contestId");
            tx.Entries = Int(t, "entries");
            // Only transactions of the type qel_contest need a known id. Stopping the load here
            // means a wrong reference shows up at once and not when a member uses the promotion.
            if (tx.Type == "qel_contest" && !pOut.Sweeps.count(tx.ContestId))
                return Fail(pError, "promotion " + def.Key + " names an unknown contest");
            def.Transactions.push_back(tx);
        }
        for (const auto& a : p.value("activities", Json::array())) {
            Wire::LaunchActivity act;
            act.type = Str(a, "type");
            act.launchActivityParams.emplace();
            act.launchActivityParams->cid = Str(a, "cid");
            act.launchActivityParams->location = Str(a, "location");
            def.Activities.push_back(act);
        }
        // Keyed by the promotion's key; a second promotion with the same key replaces the first.
        pOut.Promos[def.Key] = def;
    }
    for (const auto& r : root.value("featuredRewards", Json::array())) {
        std::string path = Str(r, "image");
        // The relative path is registered while the record below gets the full address, so "a.png"
        // is kept in Images and sent as the base followed by "img/a.png".
        b.Image(path, 0);
        pOut.Featured.push_back(
            {Str(r, "title"), Str(r, "description"), pBaseUrl + "img/" + path, Int(r, "tokens")});
    }
    for (const auto& l : root.value("levels", Json::array())) {
        LevelDef def;
        def.Level = Int(l, "level");
        def.Name = Str(l, "name");
        def.Min = Int(l, "min");
        def.Max = Int(l, "max");
        // The limits are stored twice, as Min and Max for the level itself and again in the wire
        // record, so the two have to change together.
        auto& d = def.Details;
        d.name = def.Name;
        d.min_tokens = def.Min;
        d.max_tokens = def.Max;
        d.hex_color = Str(l, "hex_color");
        d.light_color = Str(l, "light_color");
        d.dark_color = Str(l, "dark_color");
        d.bg_color = Str(l, "bg_color");
        d.bg_text_color = Str(l, "bg_text_color");
        d.no_spin_msg_headline = "Keep exploring!";
        d.no_spin_msg_body = "Earn more tokens to unlock your next reward spin.";
        d.with_spin_msg_headline = "You've earned a spin!";
        d.with_spin_msg_body = "Spin the reward wheel for a chance at bonus tokens.";
        d.gem_slider_msg = "Tokens to your next level";
        pOut.Levels.push_back(def);
    }
    // After a successful load Levels is not empty. The stand-by level runs from 0 to the largest
    // int and so covers any token count that is not negative.
    if (pOut.Levels.empty()) pOut.Levels.push_back({1, "Explorer", 0, 2147483647, {}});
    for (const auto& a : root.value("accounts", Json::array())) {
        SeedAccount s;
        s.Email = Str(a, "email");
        s.Password = Str(a, "password");
        s.Title = Str(a, "title");
        s.FirstName = Str(a, "firstName");
        s.LastName = Str(a, "lastName");
        s.RegLevel = Str(a, "regLevel", "MiniRegPlus");
        s.Address1 = Str(a, "address1");
        s.Address2 = Str(a, "address2");
        s.City = Str(a, "city");
        s.State = Str(a, "state");
        s.Zip = Str(a, "zip");
        s.Dob = Str(a, "dob");
        s.Subscriptions = Str(a, "subscriptions");
        // An account counts as verified unless the file says otherwise, which matches the default
        // in SeedAccount.
        s.Verified = a.value("verified", true);
        s.Tokens = Int(a, "tokens");
        pOut.Accounts.push_back(s);
    }
    return true;
}

}  // namespace QelServer
