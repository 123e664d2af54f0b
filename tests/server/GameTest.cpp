// Game load, rounds with their single-use security tokens, completion and sweepstakes entries.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <set>

#include "server/GameLoadCache.h"
#include "server/Util.h"
#include "server/WatchedStorage.h"
#include "tests/server/CacheOnStorage.h"
#include "tests/server/LocalService.h"
#include "tests/support/TempFolder.h"

using namespace QelServerTest;

namespace {

// The helpers build requests from a session and send them to the one service the tests share. Each
// test therefore signs up members of its own, so that balances and statuses can be checked as
// exact numbers.
class GameTest : public SharedServiceTest {
protected:
    static Wire::GameInitRequest Init(const Session& pSession, int pActionId) {
        Wire::GameInitRequest init;
        init.Emh = pSession.Emh;
        init.Gmt = pSession.Gmt;
        init.GameId = pActionId;
        init.DeviceType = "mobile";
        return init;
    }
    static Wire::QelData StartRound(const Session& pSession, int pActionId) {
        Reply reply = Service().Call("POST", Wire::Endpoints::GAME_INIT, Init(pSession, pActionId));
        // These checks are EXPECT, not ASSERT, because a fatal assertion can only be used in a
        // function that returns void. A failed start is reported here and the caller carries on
        // with what it gets back.
        EXPECT_EQ(reply.Status, 200) << reply.Body;
        auto init = Parse<Wire::GameInitResponse>(reply);
        EXPECT_TRUE(init.data && init.data->game) << reply.Body;
        return init.data ? *init.data : Wire::QelData{};
    }
    static Wire::SubmitScoreRequest Score(const Session& pSession, const Wire::QelData& pRound, int pScore) {
        Wire::SubmitScoreRequest score;
        score.Emh = pSession.Emh;
        score.Gmt = pSession.Gmt;
        // The session's Gmt also goes out as the account token. The forgery table below puts the
        // other member's Oat here instead and expects a 403.
        score.OnlineAccountToken = pSession.Gmt;
        // A round without a game sends id 0 rather than reading an empty optional.
        score.GameId = pRound.game ? pRound.game->id : 0;
        score.Score = pScore;
        score.SecurityToken = pRound.securityToken;
        score.DeviceType = "mobile";
        return score;
    }
    static Reply Submit(const Wire::SubmitScoreRequest& pScore) {
        return Service().Call("POST", Wire::Endpoints::SUBMIT_SCORE, pScore);
    }
    static Reply Complete(const Session& pSession, int pActionId) {
        Wire::GameCompleteRequest complete;
        complete.Emh = pSession.Emh;
        complete.Gmt = pSession.Gmt;
        complete.GameId = pActionId;
        return Service().Call("POST", Wire::Endpoints::GAME_COMPLETE, complete);
    }
    // The sweepstakes id travels as text here, unlike the numeric ids of the other helpers. That
    // is what lets a test send ids such as "abc" or "12.5".
    static Reply Enter(const Session& pSession, const std::string& pSweepId) {
        Wire::GameStartRequest start;
        start.Emh = pSession.Emh;
        start.Gmt = pSession.Gmt;
        start.GameId = pSweepId;
        start.DeviceType = "mobile";
        return Service().Call("POST", Wire::Endpoints::GAME_START, start);
    }
};

}  // namespace

TEST_F(GameTest, ThePublicGameLoadHasSixWorldsAndTheBonusPath) {
    // An empty session stands for a visitor who is not signed in, which is why all statuses and
    // the balance are expected to be 0 below.
    Wire::GameLoadResponse load = Service().GameLoad(Session{});
    ASSERT_TRUE(load.gameData && load.gameData->content && load.gameData->appData);
    std::set<int> orders;
    int bonus = 0;
    for (const auto& content : *load.gameData->content) {
        // Has to be fatal: the loops below dereference the optional action list.
        ASSERT_TRUE(content.actions) << content.name;
        for (const auto& action : *content.actions) EXPECT_EQ(action.status, 0) << action.id;
        if (content.type == "bonus") {
            ++bonus;
            int sweeps = 0, ads = 0;
            for (const auto& action : *content.actions) {
                // A comparison adds 0 or 1, so these are counts of the matching actions.
                sweeps += action.type == "bonus";
                ads += action.type == "bonusad";
            }
            EXPECT_EQ(sweeps, 1);
            EXPECT_GE(ads, 1);
            // The bonus content has no destinations or chest to look up, and leaving here also
            // keeps its order out of the set compared at the end.
            continue;
        }
        ASSERT_EQ(content.type, "world");
        orders.insert(content.order);
        // Destinations 1 to 5 each need a game, a sweepstakes and an advertisement; the chest is
        // looked up at destination 6, after the loop.
        for (int destination = 1; destination <= 5; ++destination) {
            const auto* game = FindAction(load, content.order, destination, "game", "sbg");
            ASSERT_TRUE(game) << content.name << " " << destination;
            EXPECT_EQ(game->game, 1);
            const auto* sweep = FindAction(load, content.order, destination, "game", "sweepstake");
            ASSERT_TRUE(sweep) << content.name << " " << destination;
            // rfind with position 0 can only match at the very start, so a result of 0 means the
            // address begins with this prefix.
            EXPECT_EQ(sweep->rulesUrl.rfind("https://127.0.0.1:", 0), 0u);
            EXPECT_FALSE(sweep->factsUrl.empty());
            EXPECT_FALSE(sweep->qel_world_header_image_fixed.empty());
            EXPECT_FALSE(sweep->qel_world_tile_image_fixed.empty());
            EXPECT_TRUE(FindAction(load, content.order, destination, "ad", "interstitial")) << content.name;
        }
        EXPECT_TRUE(FindAction(load, content.order, 6, "chest", "sbg")) << content.name;
        EXPECT_TRUE(FindAction(load, content.order, 6, "chest", "sweepstake")) << content.name;
    }
    // Comparing whole sets catches both a missing world and an order outside 1 to 6.
    EXPECT_EQ(orders, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bonus, 1);
    const auto& app = *load.gameData->appData;
    EXPECT_GT(app.app_world_1_chest_unlock_token_amount, 0);
    EXPECT_GT(app.app_world_6_chest_unlock_entries_amount, 0);
    EXPECT_EQ(app.repeatVisitDays, 0);
    EXPECT_EQ(app.reset_password_url.rfind("https://", 0), 0u);
    EXPECT_FALSE(app.app_version_android_minimum.empty());
    ASSERT_TRUE(load.midtier_urls);
    EXPECT_FALSE(load.midtier_urls->rewards_redeem_url.empty());
    ASSERT_TRUE(load.rewards);
    EXPECT_EQ(load.rewards->balance, 0);
    EXPECT_GT(load.millisecondsToMidnight, 0);
    // 86400000 is 24 * 60 * 60 * 1000, the milliseconds of a full day.
    EXPECT_LE(load.millisecondsToMidnight, 86400000);
    EXPECT_FALSE(load.currentTime.IsEarliest());
}

TEST_F(GameTest, ARoundIsScoredOnceAndCompleted) {
    Session s = Service().SignUp(UniqueEmail("round"));
    Wire::QelData round = StartRound(s, 1011);
    // The sums below rest on this value: 4 * 2 gives a score of 8, and the same 8 comes back as
    // tokens and as balance.
    EXPECT_EQ(round.d, 2);
    EXPECT_EQ(round.game->id, 501);
    EXPECT_FALSE(round.securityToken.empty());
    // Starting a round raises the action's status from 0 to 1. Completing it, further down, takes
    // it to 3.
    EXPECT_EQ(StatusOf(Service().GameLoad(s), 1011), 1);

    Reply scored = Submit(Score(s, round, 4 * round.d));
    ASSERT_EQ(scored.Status, 200) << scored.Body;
    auto result = Parse<Wire::SubmitScoreResponse>(scored);
    ASSERT_TRUE(result.data);
    EXPECT_EQ(result.data->tokens, 8);
    EXPECT_EQ(result.data->gameId, "501");
    EXPECT_EQ(result.balance, 8);
    EXPECT_EQ(Service().Balance(s), 8);

    // The first submission used up the security token, so an identical one conflicts and must not
    // credit another 8.
    EXPECT_EQ(Submit(Score(s, round, 4 * round.d)).Status, 409) << "the same submission again";
    EXPECT_EQ(Service().Balance(s), 8);

    ASSERT_EQ(Complete(s, 1011).Status, 200);
    auto load = Service().GameLoad(s);
    EXPECT_EQ(StatusOf(load, 1011), 3);
    // Progress belongs to a single action: the next destination's game has not moved.
    EXPECT_EQ(StatusOf(load, 1021), 0);
    EXPECT_EQ(load.rewards->balance, 8);
    EXPECT_EQ(load.UserId, s.CustId);
}

TEST_F(GameTest, ForgedSubmissionsAreRefused) {
    Session s = Service().SignUp(UniqueEmail("forger"));
    Session other = Service().SignUp(UniqueEmail("other"));
    struct Case {
        const char* Name;
        // A plain function pointer, so the lambdas in the table cannot capture anything. The
        // second session is handed in as an argument instead.
        void (*Change)(Wire::SubmitScoreRequest&, const Session&);
        int Status;
    };
    const Case cases[] = {
        {"made-up security token",
         [](Wire::SubmitScoreRequest& r, const Session&) { r.SecurityToken = "forged"; }, 403},
        {"another member's round",
         [](Wire::SubmitScoreRequest& r, const Session& o) {
             // The credentials are all genuine and belong together, but the security token was
             // given to the first member, so the request has to fail on ownership of the round.
             r.Emh = o.Emh;
             r.Gmt = o.Gmt;
             r.OnlineAccountToken = o.Gmt;
         },
         403},
        {"another game", [](Wire::SubmitScoreRequest& r, const Session&) { r.GameId = 502; }, 400},
        {"more than a round can earn", [](Wire::SubmitScoreRequest& r, const Session&) { r.Score = 11; },
         400},
        {"far below zero", [](Wire::SubmitScoreRequest& r, const Session&) { r.Score = -50; }, 400},
        {"a foreign account token",
         [](Wire::SubmitScoreRequest& r, const Session& o) { r.OnlineAccountToken = o.Oat; }, 403},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh round, because the honest submission at the end of the loop uses
        // up its token.
        Wire::QelData round = StartRound(s, 1021);
        Wire::SubmitScoreRequest score = Score(s, round, 6);
        c.Change(score, other);
        EXPECT_EQ(Submit(score).Status, c.Status) << c.Name;
        // The round is still open for its own member.
        EXPECT_EQ(Submit(Score(s, round, 2)).Status, 200) << c.Name;
    }
    // Six cases with one honest score of 2 each make 12. A forged request that had credited
    // anything would push the sum higher.
    EXPECT_EQ(Service().Balance(s), 2 * static_cast<int>(std::size(cases)));
    EXPECT_EQ(Service().Balance(other), 0);
}

TEST_F(GameTest, AFailedTutorialScoresNothingButIsAccepted) {
    Session s = Service().SignUp(UniqueEmail("tutorial"));
    Wire::QelData round = StartRound(s, 1031);
    // A small negative score is a legitimate outcome and is answered with 200 and no tokens,
    // whereas the -50 in the forgery table is refused with 400.
    Reply reply = Submit(Score(s, round, -1 * round.d));
    ASSERT_EQ(reply.Status, 200) << reply.Body;
    EXPECT_EQ(Parse<Wire::SubmitScoreResponse>(reply).data->tokens, 0);
}

TEST_F(GameTest, CompletionNeedsARoundAndUnknownGamesAreRefused) {
    Session s = Service().SignUp(UniqueEmail("complete"));
    // No round was started for this game, so there is nothing to complete. The last check of the
    // test confirms that the refused call left the status at 0.
    EXPECT_EQ(Complete(s, 1041).Status, 409);
    EXPECT_EQ(Service().Call("POST", Wire::Endpoints::GAME_INIT, Init(s, 999999)).Status, 404);
    // 1012 does exist, as the sweepstakes next to game 1011, but a round can only be started for a
    // game, so the answer is the same as for an unknown id.
    EXPECT_EQ(Service().Call("POST", Wire::Endpoints::GAME_INIT, Init(s, 1012)).Status, 404)
        << "a sweepstakes";
    EXPECT_EQ(StatusOf(Service().GameLoad(s), 1041), 0);
}

TEST(GameRoundTest, AnExpiredRoundIsRefused) {
    // A lifetime of 0 makes every round expire at once. The setting would spoil the other tests'
    // rounds, so this test runs a service of its own and builds its requests by hand, without the
    // fixture's helpers.
    LocalService service({"game.roundLifetime=0"});
    Session s = service.SignUp(UniqueEmail("late"));
    Wire::GameInitRequest init;
    init.Emh = s.Emh;
    init.Gmt = s.Gmt;
    init.GameId = 1011;
    auto round = Parse<Wire::GameInitResponse>(service.Call("POST", Wire::Endpoints::GAME_INIT, init));
    ASSERT_TRUE(round.data && round.data->game);
    Wire::SubmitScoreRequest score;
    score.Emh = s.Emh;
    score.Gmt = s.Gmt;
    score.GameId = round.data->game->id;
    score.Score = 2;
    score.SecurityToken = round.data->securityToken;
    // An expired round answers 410, which keeps it apart from a used token (409) and an unknown
    // one (403).
    EXPECT_EQ(service.Call("POST", Wire::Endpoints::SUBMIT_SCORE, score).Status, 410);
}

TEST_F(GameTest, SweepstakesEntriesNeedFullRegistration) {
    // SignUp alone leaves the member short of full registration. The refused entry must not touch
    // the status either.
    Session mini = Service().SignUp(UniqueEmail("mini-entry"));
    EXPECT_EQ(Enter(mini, "1012").Status, 403);
    EXPECT_EQ(StatusOf(Service().GameLoad(mini), 1012), 0);

    Session full = Service().FullMember(UniqueEmail("full-entry"));
    Reply entered = Enter(full, "1012");
    ASSERT_EQ(entered.Status, 200) << entered.Body;
    EXPECT_EQ(Parse<Wire::GameStartResponse>(entered).status, "success");
    EXPECT_EQ(Enter(full, "1012").Status, 200) << "a destination may be entered again";
    EXPECT_EQ(Enter(full, "1902").Status, 200) << "the chest of world 1";
    EXPECT_EQ(Enter(full, "9001").Status, 200) << "the bonus sweepstakes";
    auto load = Service().GameLoad(full);
    // Only a lower bound is checked for the entered sweepstakes, while 1022, never entered, has to
    // stay at exactly 0.
    EXPECT_GE(StatusOf(load, 1012), 2);
    EXPECT_GE(StatusOf(load, 1902), 2);
    EXPECT_GE(StatusOf(load, 9001), 2);
    EXPECT_EQ(StatusOf(load, 1022), 0);

    // Text that is not a whole number is a bad request. A well-formed id that names no sweepstakes
    // is not found, and that includes 1011, which is a game.
    const std::pair<const char*, int> bad[] = {
        {"abc", 400}, {"", 400}, {"12.5", 400}, {"999999", 404}, {"1011", 404}};
    for (const auto& [id, status] : bad) EXPECT_EQ(Enter(full, id).Status, status) << id;
}

TEST_F(GameTest, AChestCreditsItsTokensOncePerDay) {
    Session s = Service().SignUp(UniqueEmail("chest"));
    auto load = Service().GameLoad(s);
    // The amount is read from the game load rather than written down here, so the test follows the
    // configured value.
    int tokens = load.gameData->appData->app_world_1_chest_unlock_token_amount;
    Wire::QelData first = StartRound(s, 1901);
    Reply firstReply = Submit(Score(s, first, tokens * first.d));
    ASSERT_EQ(firstReply.Status, 200) << firstReply.Body;
    EXPECT_EQ(Parse<Wire::SubmitScoreResponse>(firstReply).data->tokens, tokens * first.d);
    // One token above the full amount is refused, even though the chest has already paid out and
    // an accepted score would earn nothing.
    EXPECT_EQ(Submit(Score(s, StartRound(s, 1901), tokens * first.d + 1)).Status, 400);
    // A second visit on the same day is accepted with the full score but earns 0, so the balance
    // stays at the first credit.
    Wire::QelData second = StartRound(s, 1901);
    Reply secondReply = Submit(Score(s, second, tokens * second.d));
    ASSERT_EQ(secondReply.Status, 200);
    EXPECT_EQ(Parse<Wire::SubmitScoreResponse>(secondReply).data->tokens, 0);
    EXPECT_EQ(Service().Balance(s), tokens * first.d);
    // The chest reaches status 3 through its submission alone; unlike the game in the round test,
    // no completion call is made.
    EXPECT_EQ(StatusOf(Service().GameLoad(s), 1901), 3);
}

namespace {

// The reply of a game load with the time fields set aside, so that two loads a second apart
// compare equal when nothing else changed.
std::string WithoutTime(const std::string& pBody) {
    Wire::GameLoadResponse load;
    EXPECT_TRUE(load.FromJson(pBody)) << pBody.substr(0, 200);
    // Both fields get a fixed value before the reply is written out again. Any other field that
    // differs still makes the comparison fail.
    load.millisecondsToMidnight = 0;
    load.currentTime = Wire::DateTime::Earliest();
    return load.ToJson();
}

}  // namespace

TEST(GameLoadEncodingTest, GzipIsTakenOnlyWhenTheRequestAcceptsIt) {
    const std::pair<const char*, bool> cases[] = {
        {"gzip", true},           {"deflate, gzip;q=0.5", true}, {"GZip", true},
        {"x-gzip", true},         {"*", true},                   {"br;q=1, *;q=0.1", true},
        {"", false},              {"identity", false},           {"deflate, br", false},
        {"gzip;q=0", false},      {"gzip; q=0.000", false},      {"*;q=0", false},
        {"gzip;q=0, *", false},   {"gzipped", false},            {"gzip;q=nope", false},
    };
    // The table covers the less obvious rules: names match without regard to case but only as a
    // whole, q=0 is a refusal in any spelling, an explicit gzip entry outranks the wildcard, and a
    // q that is no number counts as a refusal.
    for (const auto& [header, gzip] : cases) EXPECT_EQ(QelServer::AcceptsGzip(header), gzip) << header;
}

TEST_F(GameTest, TheGzipReplyHoldsThePlainOneAndFollowsTheMembersProgress) {
    Session s = Service().SignUp(UniqueEmail("gzip"));
    Wire::GameLoadRequest request;
    request.Emh = s.Emh;
    request.Gmt = s.Gmt;
    // Goes to the client directly so that each load can choose its Accept-Encoding, which means
    // the version prefix and the access token have to be supplied here.
    auto load = [&](const char* pEncoding) {
        return Service().Client().Send("POST", std::string("/v8/") + Wire::Endpoints::GAME_LOAD, request.ToJson(),
                                       {{"Access-Token", Service().AccessToken()}, {"Accept-Encoding", pEncoding}});
    };
    // The test client undoes the compression itself.
    Reply plain = load("identity"), packed = load("gzip");
    ASSERT_EQ(plain.Status, 200);
    ASSERT_EQ(packed.Status, 200);
    EXPECT_EQ(plain.Header("Content-Encoding"), "");
    EXPECT_EQ(packed.Header("Content-Encoding"), "gzip");
    EXPECT_EQ(packed.Header("Vary"), "Accept-Encoding");
    EXPECT_EQ(WithoutTime(packed.Body), WithoutTime(plain.Body));

    Wire::QelData round = StartRound(s, 1011);
    // With the factor of 2 that the round test checks for this game, 3 * 2 gives the balance of 6
    // expected below.
    ASSERT_EQ(Submit(Score(s, round, 3 * round.d)).Status, 200);
    Reply after = load("gzip");
    ASSERT_EQ(after.Header("Content-Encoding"), "gzip");
    auto scored = Parse<Wire::GameLoadResponse>(after);
    ASSERT_TRUE(scored.rewards);
    EXPECT_EQ(scored.rewards->balance, 6) << "the cached reply was not renewed by the score";
    // Scored but not completed is status 2, between the 1 of a started round and the 3 of a
    // completed one.
    EXPECT_EQ(StatusOf(scored, 1011), 2);
    EXPECT_EQ(WithoutTime(load("identity").Body), WithoutTime(after.Body));
}

// The cached reply against the one written from the records, byte for byte, on a storage of its
// own: the public load, a member with progress, and the member again after each kind of change.
TEST(GameLoadCacheTest, TheCachedReplyIsTheRecordsReplyAndFollowsEveryChange) {
    namespace Q = QelServer;
    CacheOnStorage fixture;
    // A fatal failure inside a helper only leaves the helper. This wrapper stops the test as well,
    // before the members bound below are used.
    ASSERT_NO_FATAL_FAILURE(fixture.Open("cache@example.org", 'a', "11111111-2222-3333-4444-555555555555"));
    auto& model = fixture.Model;
    auto& cache = fixture.Cache;
    auto& store = fixture.Store;
    auto& member = fixture.Member;

    Q::GameLoadInput in = fixture.Input();
    // Minus 300 minutes moves the day boundary by five hours. The day computed below has to use
    // the same offset, or the status and the entries would be recorded under a day the load does
    // not look at.
    in.DayOffsetMinutes = -300;
    std::string publicLoad = *cache.Reply(in, *store)->Plain();
    EXPECT_EQ(publicLoad, Q::GameLoadCache::Direct(in, nullptr));

    // The input keeps a pointer to the member, so later calls with the same input ask for the
    // member's load instead of the public one.
    in.Who = &member;
    const std::string day = Q::GameDay(in.NowMs / 1000, in.DayOffsetMinutes);
    const auto& sweep = *std::find_if(model->Actions.begin(), model->Actions.end(),
                                      [](const auto& a) { return a.second.IsSweep(); });
    // The changes run in this order on one storage and add up: after the credit of 40 and the
    // debit of 15 the member is 25 ahead.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing yet", [] {}},
        {"a credit", [&] { store->Credit(member.Id, 40, "credit", "", 1); }},
        {"a debit", [&] { store->Debit(member.Id, 15, "debit", "", 1); }},
        {"a raised status", [&] { store->RaiseStatus(member.Id, day, 1011, 3); }},
        {"entries", [&] { store->AddEntries(member.Id, sweep.first, 2, "entry", day, 1, false); }},
    };
    std::string last;
    for (const auto& [name, change] : changes) {
        change();
        auto reply = cache.Reply(in, *store);
        EXPECT_EQ(*reply->Plain(), Q::GameLoadCache::Direct(in, store.get())) << name;
        // Each change must be visible in the reply; otherwise the equality above could pass
        // without showing that the cache noticed anything. The first pass compares with an empty
        // text.
        EXPECT_NE(*reply->Plain(), last) << name;
        EXPECT_EQ(cache.Reply(in, *store), reply) << name << ": the same second serves the same bytes";
        std::string unpacked;
        z_stream z{};
        // 15 is the largest window size, and adding 16 tells zlib to expect a gzip header and
        // trailer.
        ASSERT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
        auto gz = reply->Gzip();
        // zlib declares its input pointer as non-const although inflate only reads from it, hence
        // the const_cast.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz->data()));
        z.avail_in = static_cast<uInt>(gz->size());
        char buffer[65536];
        int result = Z_OK;
        // Each pass yields at most 64 KiB, so larger replies take several. The loop ends at the
        // end of the stream or on an error, and the check after it tells the two apart.
        while (result == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            result = inflate(&z, Z_NO_FLUSH);
            unpacked.append(buffer, sizeof buffer - z.avail_out);
        }
        inflateEnd(&z);
        EXPECT_EQ(result, Z_STREAM_END) << name;
        EXPECT_EQ(unpacked, *reply->Plain()) << name;
        EXPECT_LT(gz->size(), reply->Plain()->size() / 4) << name;
        last = *reply->Plain();
    }
    // Moving on by 1000 ms enters a new second, so the reply kept for the previous one must no
    // longer be served with its old time.
    in.NowMs += 1000;
    EXPECT_EQ(*cache.Reply(in, *store)->Plain(), Q::GameLoadCache::Direct(in, store.get())) << "a second later";
}
