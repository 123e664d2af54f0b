// POST /test/progress: puts a member into a progress state that game load then shows; there only
// with --test-routes and only for callers on this machine.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <map>

#include <nlohmann/json.hpp>

#include "tests/server/LocalService.h"

using namespace QelServerTest;
using Json = nlohmann::json;

namespace {

constexpr int WORLDS = 6;
constexpr int NODES = 6;  // five destinations and the chest

// Key of the expected progress. The map needs a strict order: by world first, then by destination,
// so {1, 6} comes before {2, 1}.
struct Node {
    int World, Destination;
    bool operator<(const Node& o) const {
        return World != o.World ? World < o.World : Destination < o.Destination;
    }
};
// The default, neither cleared nor entered, stands for a node that was left alone.
struct Progress {
    bool Cleared = false, Entered = false;
};

// Every world's token games and sweepstakes show exactly pExpected (cleared: 3, entered: 2 or
// more, anything else: 0), and every other action of the game load is still at 0.
void ExpectProgress(const Wire::GameLoadResponse& pLoad, const std::map<Node, Progress>& pExpected) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_TRUE(pLoad.gameData && pLoad.gameData->content);
    for (const auto& content : *pLoad.gameData->content)
        for (const auto& action : *content.actions) {
            bool game = action.game_class == "sbg", sweep = action.game_class == "sweepstake";
            if (content.type != "world" || !(game || sweep)) {
                EXPECT_EQ(action.status, 0) << action.id << " " << action.type;
                continue;
            }
            // Nodes absent from the map count as untouched, so an empty map demands 0 everywhere
            // and progress that leaked into another node is caught.
            auto it = pExpected.find({action.world, action.destination});
            Progress p = it != pExpected.end() ? it->second : Progress{};
            SCOPED_TRACE("world " + std::to_string(action.world) + " destination " +
                         std::to_string(action.destination) + " action " + std::to_string(action.id));
            if (game) {
                EXPECT_EQ(action.status, p.Cleared ? 3 : 0);
            } else if (p.Entered) {
                EXPECT_GE(action.status, 2);
            } else {
                EXPECT_EQ(action.status, 0);
            }
        }
}

// Expected state after worldsComplete: a count of 1 gives the nodes {1, 1} to {1, 6}, and 6 gives
// all 36, each cleared and entered.
std::map<Node, Progress> WholeWorlds(int pCount) {
    std::map<Node, Progress> out;
    for (int w = 1; w <= pCount; ++w)
        for (int d = 1; d <= NODES; ++d) out[{w, d}] = {true, true};
    return out;
}

// One service with the test route switched on serves the whole suite. The tests stay independent
// because each signs up a member with its own e-mail.
class ProgressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _service = new LocalService({}, true, "", true); }
    static void TearDownTestSuite() {
        delete _service;
        _service = nullptr;
    }
    static LocalService& Service() { return *_service; }

private:
    // Static because GoogleTest builds a new fixture object for each test, while the service must
    // outlive them.
    static inline LocalService* _service = nullptr;
};

// A non-loopback IPv4 address of this machine, or "".
std::string OtherLocalAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return "";
    std::string found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        // An interface can be listed without an address, so the pointer is checked before its
        // family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
        char text[INET_ADDRSTRLEN];
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found = text;
    }
    ::freeifaddrs(list);
    // The text was copied into the string, so it stays valid after the list is freed.
    return found;
}

}  // namespace

TEST_F(ProgressTest, AFreshMemberStartsAtZeroAndWorldsCompleteClearsAndEntersWholeWorlds) {
    Session s = Service().SignUp(UniqueEmail("fresh"));
    {
        // The braces end the trace, so its label is not attached to failures further down.
        SCOPED_TRACE("fresh");
        ExpectProgress(Service().GameLoad(s), {});
    }
    Reply set = Service().SetProgress(Json{{"email", s.Email}, {"worldsComplete", 1}}.dump());
    ASSERT_EQ(set.Status, 200) << set.Body;
    auto reply = Json::parse(set.Body);
    // JSON object keys are strings, so action ids appear as text. The values are the ones game
    // load shows: 3 for a cleared token game, 2 for an entered sweepstakes.
    EXPECT_EQ(reply["statuses"]["1011"], 3) << set.Body;
    EXPECT_EQ(reply["statuses"]["1902"], 2) << set.Body;
    {
        SCOPED_TRACE("world 1 complete");
        ExpectProgress(Service().GameLoad(s), WholeWorlds(1));
    }
    // Asking again changes nothing; asking for more worlds adds them.
    ASSERT_EQ(Service().SetProgress(Json{{"email", s.Email}, {"worldsComplete", 1}}.dump()).Status, 200);
    ASSERT_EQ(Service().SetProgress(Json{{"email", s.Email}, {"worldsComplete", WORLDS}}.dump()).Status, 200);
    SCOPED_TRACE("every world complete");
    ExpectProgress(Service().GameLoad(s), WholeWorlds(WORLDS));
}

TEST_F(ProgressTest, ProgressItemsSetSingleNodesAndOnlyRaise) {
    Session s = Service().SignUp(UniqueEmail("items"));
    // The nodes cover the combinations of the two flags that change something, on plain
    // destinations as well as on the chest.
    const std::map<Node, Progress> wanted = {
        {{1, 1}, {true, true}},       // played and entered
        {{2, 1}, {true, false}},      // played, entry missing
        {{2, 3}, {false, true}},      // entered only
        {{3, NODES}, {false, true}},  // the chest's sweepstakes
        {{4, NODES}, {true, false}},  // the chest's token game
    };
    Json items = Json::array();
    // Building the request from the expected map keeps the two from drifting apart.
    for (const auto& [node, p] : wanted)
        items.push_back({{"world", node.World},
                         {"destination", node.Destination},
                         {"cleared", p.Cleared},
                         {"entered", p.Entered}});
    // Clearing nothing leaves a node as it was.
    items.push_back({{"world", 1}, {"destination", 1}, {"cleared", false}, {"entered", false}});
    // Both flags are left out and must count as false. The node is not in the expected map, so it
    // has to stay at 0.
    items.push_back({{"world", 5}, {"destination", 2}});
    Reply set = Service().SetProgress(Json{{"email", s.Email}, {"progress", items}}.dump());
    ASSERT_EQ(set.Status, 200) << set.Body;
    ExpectProgress(Service().GameLoad(s), wanted);
}

TEST_F(ProgressTest, ABadRequestIsRefusedAndChangesNothing) {
    Session s = Service().SignUp(UniqueEmail("bad"));
    // A valid item goes first in the lists below. If the service applied items before it had
    // checked the whole list, node {1, 1} would show up in the final game load.
    Json good = {{"world", 1}, {"destination", 1}, {"cleared", true}, {"entered", true}};
    auto item = [](int pWorld, int pDestination) {
        return Json{{"world", pWorld}, {"destination", pDestination}};
    };
    // Worlds and destinations run from 1 to 6, so 0 and 7 probe the edges. nlohmann::json makes an
    // object of a braced list only when each element is a pair starting with a string; a list of
    // two items therefore becomes an array.
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{"},
        {"no e-mail", Json{{"worldsComplete", 1}}.dump()},
        {"an unknown member", Json{{"email", "nobody@example.org"}, {"worldsComplete", 1}}.dump()},
        {"a misspelt field", Json{{"email", s.Email}, {"worldComplete", 1}}.dump()},
        {"too many worlds", Json{{"email", s.Email}, {"worldsComplete", WORLDS + 1}}.dump()},
        {"no such world", Json{{"email", s.Email}, {"progress", {good, item(WORLDS + 1, 1)}}}.dump()},
        {"destination 0", Json{{"email", s.Email}, {"progress", {good, item(1, 0)}}}.dump()},
        {"past the chest", Json{{"email", s.Email}, {"progress", {good, item(1, NODES + 1)}}}.dump()},
        {"no destination", Json{{"email", s.Email}, {"progress", {good, {{"world", 1}}}}}.dump()},
        {"cleared as text", Json{{"email", s.Email},
                                 {"progress", {good, {{"world", 1}, {"destination", 2}, {"cleared", "yes"}}}}}
                                .dump()},
        {"progress not a list", Json{{"email", s.Email}, {"progress", good}}.dump()},
    };
    for (const auto& [name, body] : cases) EXPECT_EQ(Service().SetProgress(body).Status, 400) << name;
    // The cases share one member, so this single load shows whether any of them left a trace.
    ExpectProgress(Service().GameLoad(s), {});
}

TEST(ProgressRouteTest, WithoutTheFlagThereIsNoSuchRoute) {
    LocalService service;
    Session s = service.SignUp(UniqueEmail("no-flag"));
    Reply reply = service.SetProgress(Json{{"email", s.Email}, {"worldsComplete", 1}}.dump());
    EXPECT_EQ(reply.Status, 404) << reply.Body;
    // Beyond the 404, the member's progress must be unchanged.
    ExpectProgress(service.GameLoad(s), {});
}

TEST(ProgressRouteTest, ACallerOnAnotherAddressIsRefused) {
    std::string address = OtherLocalAddress();
    // With only a loopback address there is no way to connect from another one, so the test is
    // skipped rather than failed.
    if (address.empty()) GTEST_SKIP() << "this machine has no address besides the loopback";
    // Plain HTTP on every address, so that a connection can come from outside the loopback.
    LocalService service({}, false, "", true, "0.0.0.0");
    Session s = service.SignUp(UniqueEmail("remote"));
    std::string body = Json{{"email", s.Email}, {"worldsComplete", 1}}.dump();
    // Connecting to the machine's own outer address normally makes that address the source too, so
    // the service sees a caller that is not on the loopback.
    Reply remote = TestClient(address, service.Port(), "", false).Send("POST", "/test/progress", body);
    // The refusal has the same status as a missing route.
    EXPECT_EQ(remote.Status, 404) << address << " " << remote.Body;
    ExpectProgress(service.GameLoad(s), {});
    // The same body now succeeds, which shows that the caller's address alone caused the refusal.
    EXPECT_EQ(service.SetProgress(body).Status, 200) << "from the loopback";
}
