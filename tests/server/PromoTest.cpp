// The promotion lookup: the seeded keys, their grants once per member, and unknown keys.
#include <gtest/gtest.h>

#include "tests/server/LocalService.h"

using namespace QelServerTest;

namespace {

// Sends one lookup and parses the answer. Refusals also arrive with status 200 and are told apart
// by errorCode, so the status check holds for bad keys too.
Wire::PromoResponse Lookup(LocalService& pService, const std::string& pKey, const std::string& pGmt,
                           int pBusinessUnit = 100) {
    Wire::PromoRequest request;
    request.promoKey = pKey;
    request.businessUnitId = pBusinessUnit;
    request.gmt = pGmt;
    // The app sends the lookup without waiting for an access token.
    Reply reply = pService.Client().Get("/api/1.0/" + std::string(Wire::Endpoints::PROMO_CHECK) + "?" +
                                        request.ToQuery());
    EXPECT_EQ(reply.Status, 200) << reply.Body;
    return Parse<Wire::PromoResponse>(reply);
}

// Flattens a reply into one comparable text: transaction types, a bar, then each activity as
// type:cid:location. Tokens alone give "qel_tokens;|", and a deep link without a cid gives
// "|deeplink::UnlockedDestination;". A missing list and an empty one look the same here.
std::string Types(const Wire::PromoResponse& pReply) {
    std::string out;
    for (const auto& t : pReply.transactions.value_or(std::vector<Wire::Transaction>{}))
        out += t.transactionType + ";";
    out += "|";
    for (const auto& a : pReply.launchActivities.value_or(std::vector<Wire::LaunchActivity>{}))
        out += a.type + ":" + a.launchActivityParams.value_or(Wire::LaunchActivityParams{}).cid + ":" +
               a.launchActivityParams.value_or(Wire::LaunchActivityParams{}).location + ";";
    return out;
}

}  // namespace

TEST(PromoTest, SeededKeysGrantTheirTransactionsOnce) {
    LocalService service;
    Session s = service.SignUp(UniqueEmail("promo"));
    struct Case {
        const char* Key;
        const char* Types;
        int32_t Credited;
    };
    // One member claims these in order, so Credited is what each key adds to a running balance:
    // 500, 500, 500, 500 and finally 750.
    const Case cases[] = {
        {"TokensOnly", "qel_tokens;|", 500},
        {"SweepsOnly", "qel_contest;|", 0},
        {"BonusSweepsPath", "|bonus_sweeps:Bonus Sweepstakes: $1,000 Gift Card:;", 0},
        {"DirectToGame", "|deeplink::UnlockedDestination;", 0},
        {"SweepsAndToken", "qel_tokens;qel_contest;|", 250},
    };
    int32_t balance = 0;
    for (const auto& c : cases) {
        auto first = Lookup(service, c.Key, s.Gmt);
        EXPECT_EQ(first.errorCode, 0) << c.Key << ": " << first.errorDescription;
        EXPECT_EQ(Types(first), c.Types) << c.Key;
        balance += c.Credited;
        EXPECT_EQ(service.Balance(s), balance) << c.Key;
        for (const auto& t : first.transactions.value_or(std::vector<Wire::Transaction>{})) {
            // The response data is optional, so its presence is settled before its texts are read.
            ASSERT_TRUE(t.responseData) << c.Key;
            EXPECT_FALSE(t.responseData->header_copy.empty()) << c.Key;
            EXPECT_FALSE(t.responseData->button_copy.empty()) << c.Key;
        }

        // The same member repeats the key at once; the balance must stay where the first claim
        // left it.
        auto again = Lookup(service, c.Key, s.Gmt);
        EXPECT_EQ(service.Balance(s), balance) << c.Key << ": credited once only";
        // The list must be present and empty, a difference that Types would hide.
        EXPECT_TRUE(again.transactions && again.transactions->empty()) << c.Key;
        EXPECT_EQ(again.launchActivities.value_or(std::vector<Wire::LaunchActivity>{}).size(),
                  first.launchActivities.value_or(std::vector<Wire::LaunchActivity>{}).size())
            << c.Key << ": launch activities every time";
        // True when a transaction stands before the bar. In "qel_tokens;|" the semicolon is at 10
        // and the bar at 11; in the texts of activity-only keys the bar is at 0.
        bool grants = std::string(c.Types).find(';') < std::string(c.Types).find('|');
        // Only keys that grant something answer a repeat with an error; keys with activities alone
        // succeed again.
        EXPECT_EQ(again.errorCode != 0, grants) << c.Key << ": a second claim is answered as such";
    }
    // Another member claims the same key for itself.
    Session other = service.SignUp(UniqueEmail("promo-other"));
    // Claims are kept per member, so the first member's claim must not use up the key.
    EXPECT_EQ(Types(Lookup(service, "TokensOnly", other.Gmt)), "qel_tokens;|");
    EXPECT_EQ(service.Balance(other), 500);
}

TEST(PromoTest, UnknownKeysAndMembersAnswerWithAnErrorCode) {
    LocalService service;
    Session s = service.SignUp(UniqueEmail("promo-unknown"));
    struct Case {
        const char* Name;
        std::string Key, Gmt;
        int Unit;
    };
    // Each case spoils one part of a lookup that would otherwise succeed: the key, the unit or the
    // member.
    const Case cases[] = {
        {"unknown key", "NoSuchPromo", s.Gmt, 100},
        {"key of another business unit", "TokensOnly", s.Gmt, 7},
        {"nobody signed in", "TokensOnly", "", 100},
        {"unknown member", "TokensOnly", "00000000-0000-4000-8000-000000000000", 100},
        {"empty key", "", s.Gmt, 100},
    };
    for (const auto& c : cases) {
        auto reply = Lookup(service, c.Key, c.Gmt, c.Unit);
        EXPECT_NE(reply.errorCode, 0) << c.Name;
        EXPECT_FALSE(reply.errorDescription.empty()) << c.Name;
        // A bare bar means that neither transactions nor activities came with the error.
        EXPECT_EQ(Types(reply), "|") << c.Name;
    }
    // Several of the refused lookups carried this member's Gmt, so a wrongly granted key would
    // show in the balance.
    EXPECT_EQ(service.Balance(s), 0);
    EXPECT_NE(Lookup(service, "NoSuchPromo", s.Gmt).LogInfo().find("Error Code: 1001"), std::string::npos);
}

// The bonus sweepstakes activity names the game data's bonus sweepstakes, whose action carries
// what the promotion popup shows (its tile image is served, its rules and facts pages named) and
// whose ad actions the entry flow plays.
TEST(PromoTest, TheBonusActivityMatchesTheGameDataBonusContent) {
    LocalService service;
    Session s = service.SignUp(UniqueEmail("promo-bonus"));
    auto reply = Lookup(service, "BonusSweepsPath", s.Gmt);
    // The size is checked before front() is called, which needs a non-empty list.
    ASSERT_TRUE(reply.launchActivities && reply.launchActivities->size() == 1u);
    const auto& params = reply.launchActivities->front().launchActivityParams;
    ASSERT_TRUE(params);

    Wire::GameLoadResponse load = service.GameLoad(s);
    ASSERT_TRUE(load.gameData && load.gameData->content);
    // Points into load, which stays alive and unchanged to the end of the test.
    const Wire::QelAction* bonus = nullptr;
    int ads = 0;
    for (const auto& content : *load.gameData->content) {
        if (content.type != "bonus" || !content.actions) continue;
        for (const auto& action : *content.actions) {
            if (action.type == "bonus") bonus = &action;
            // The comparison adds 1 for a match and 0 otherwise.
            ads += action.type == "bonusad";
        }
    }
    ASSERT_TRUE(bonus);
    // The activity's cid is matched against the action's name, so renaming one without the other
    // breaks the link between them.
    EXPECT_EQ(bonus->name, params->cid);
    EXPECT_FALSE(bonus->rulesUrl.empty());
    EXPECT_FALSE(bonus->factsUrl.empty());
    EXPECT_EQ(ads, 2);
    // An empty name would turn the request below into one for "/img/" itself.
    ASSERT_FALSE(bonus->qel_world_tile_image_fixed.empty());
    EXPECT_EQ(service.Client().Get("/img/" + bonus->qel_world_tile_image_fixed).Status, 200);
}
