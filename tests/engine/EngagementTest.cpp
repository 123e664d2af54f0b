// The engagement queue: sealed on disk, bounded with a drop count, sent in batches, kept until the
// sink answers and resent with the same ids, masked in its log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Engagement.h"
#include "tests/support/TempFolder.h"

namespace {

using Json = nlohmann::json;
using Engine::EngagementQueue;

// A sink that keeps every batch it was sent and answers as the test says.
struct EngagementSink {
    std::vector<Json> batches;
    std::optional<bool> answer = true;  // nullopt: the answer is still out

    EngagementQueue::Sender Sender() {
        return [this](const std::string& pBody) -> EngagementQueue::Poll {
            batches.push_back(Json::parse(pBody));
            return [this] { return answer; };
        };
    }
    std::vector<std::string> Field(const char* pName, size_t pBatch) const {
        std::vector<std::string> out;
        for (const Json& event : batches.at(pBatch)["events"]) out.push_back(event[pName].get<std::string>());
        return out;
    }
};

class EngagementTest : public ::testing::Test {
protected:
    EngagementQueue::Options Options(size_t pMaxBytes = 1 << 20, size_t pBatch = 50) const {
        EngagementQueue::Options options;
        options.folder = _dir.Path();
        options.keyFile = _dir.Path() + "/store.key";
        options.maxBytes = pMaxBytes;
        options.batchSize = pBatch;
        options.retrySeconds = 1.0;
        return options;
    }
    void Open(EngagementQueue& pQueue, const EngagementQueue::Options& pOptions) {
        std::string error;
        ASSERT_TRUE(pQueue.Open(pOptions, &error)) << error;
    }
    // Enough frames for one batch to go out and its answer to come back.
    static void Frames(EngagementQueue& pQueue, int pCount) {
        for (int i = 0; i < pCount; ++i) pQueue.Update(0.25);
    }

    QelTest::TempFolder _dir;
    EngagementSink _sink;
};

TEST_F(EngagementTest, SealedOnDiskAndTakenUpByTheNextRun) {
    {
        EngagementQueue queue("analytics");
        Open(queue, Options());
        queue.Track("Plain_Marker_Event", {{"Name", "Forest Game Marker"}});
        queue.Close();
        std::string disk = QelTest::ReadText(queue.QueueFile());
        EXPECT_FALSE(disk.empty());
        for (const char* plain : {"Plain_Marker_Event", "Forest Game Marker", "Name"})
            EXPECT_EQ(disk.find(plain), std::string::npos) << plain;
    }
    EngagementQueue next("analytics");
    Open(next, Options());
    ASSERT_EQ(next.Pending(), 1u);
    next.SetSender(_sink.Sender());
    Frames(next, 2);
    EXPECT_EQ(_sink.Field("event", 0), std::vector<std::string>{"Plain_Marker_Event"});
    EXPECT_EQ(_sink.batches[0]["events"][0]["params"]["Name"], "Forest Game Marker");
    EXPECT_EQ(next.Pending(), 0u);
    next.Close();

    // Under another key nothing of the old queue opens: dropped, never sent as garbage.
    EngagementQueue stranger("analytics");
    Open(stranger, Options());
    stranger.Track("Kept");
    stranger.Close();
    auto other = Options();
    other.keyFile = _dir.Path() + "/other.key";
    EngagementQueue foreign("analytics");
    Open(foreign, other);
    EXPECT_EQ(foreign.Pending(), 0u);
    EXPECT_EQ(foreign.Dropped(), 1u);
}

TEST_F(EngagementTest, BoundedQueueDropsTheOldestAndSaysHowMany) {
    const size_t bound = 8 * 1024;
    EngagementQueue queue("analytics");
    Open(queue, Options(bound, 1000));
    for (int i = 0; i < 200; ++i) queue.Track("Event_" + std::to_string(i), {{"Index", std::to_string(i)}});
    EXPECT_LE(QelTest::ReadText(queue.QueueFile()).size(), bound);
    EXPECT_GT(queue.Dropped(), 0u);

    queue.SetSender(_sink.Sender());
    Frames(queue, 2);
    ASSERT_EQ(_sink.batches.size(), 1u);
    std::vector<std::string> events = _sink.Field("event", 0);
    EXPECT_EQ(events.back(), "Event_199");
    EXPECT_EQ(std::count(events.begin(), events.end(), "Event_0"), 0);
    int reported = 0;
    for (const Json& event : _sink.batches[0]["events"])
        if (event["event"] == EngagementQueue::DROPPED_EVENT) reported += std::stoi(event["params"]["Count"].get<std::string>());
    // A drop record dropped in turn passes its count on: what was sent plus what the counts
    // report accounts for every event.
    int realEvents = 0;
    for (const std::string& name : events) realEvents += name.rfind("Event_", 0) == 0;
    EXPECT_EQ(reported + realEvents, 200);
}

TEST_F(EngagementTest, BatchesInOrderAndResentWithTheSameIdsUntilTaken) {
    EngagementQueue queue("attribution");
    Open(queue, Options(1 << 20, 3));
    for (int i = 0; i < 7; ++i) queue.Track("E" + std::to_string(i));
    queue.SetSender(_sink.Sender());

    // The first answer never comes back as taken: the same batch goes out again after the wait.
    _sink.answer = false;
    Frames(queue, 2);
    ASSERT_EQ(_sink.batches.size(), 1u);
    Frames(queue, 3);
    EXPECT_EQ(_sink.batches.size(), 1u) << "resent before the retry wait";
    _sink.answer = true;
    Frames(queue, 20);
    ASSERT_EQ(_sink.batches.size(), 4u);
    EXPECT_EQ(_sink.Field("id", 0), _sink.Field("id", 1));
    EXPECT_EQ(_sink.batches[1]["client"], "attribution");

    std::vector<std::string> delivered;
    for (size_t b = 1; b < _sink.batches.size(); ++b)
        for (const std::string& name : _sink.Field("event", b)) delivered.push_back(name);
    EXPECT_EQ(delivered, (std::vector<std::string>{"E0", "E1", "E2", "E3", "E4", "E5", "E6"}));
    EXPECT_EQ(queue.Pending(), 0u);
    Frames(queue, 5);
    EXPECT_EQ(_sink.batches.size(), 4u);

    // While an answer is out, nothing else goes; what arrives meanwhile waits its turn.
    _sink.answer = std::nullopt;
    queue.Track("Late1");
    Frames(queue, 1);
    queue.Track("Late2");
    Frames(queue, 3);
    ASSERT_EQ(_sink.batches.size(), 5u);
    _sink.answer = true;
    Frames(queue, 3);
    ASSERT_EQ(_sink.batches.size(), 6u);
    EXPECT_EQ(_sink.Field("event", 5), std::vector<std::string>{"Late2"});
}

TEST_F(EngagementTest, SinkGetsTheMemberTokenTheLogAndRecorderMaskItAndNoSecretIsTaken) {
    const std::string gmt = "GMT-4e1b7c9a2f3d";
    EngagementQueue queue("analytics");
    Open(queue, Options());
    queue.SetMaskedKeys({"UGMT"});
    std::vector<Engine::EngagementParams> recorded;
    queue.SetRecorder([&](const std::string&, const std::string&, const Engine::EngagementParams& pShown) {
        recorded.push_back(pShown);
    });
    queue.SetUserId(gmt);
    queue.SetUserAttributes({{"UGMT", gmt}, {"UQELRegLevel", "MiniRegPlus"}});
    queue.Track("SignIn_Success",
                {{"Password", "Secret#1"}, {"ticket", "T-123"}, {"access_token", "A-9"}, {"EMH", "abc"}, {"Name", "x"}});
    queue.SetSender(_sink.Sender());
    Frames(queue, 2);

    ASSERT_EQ(_sink.batches.size(), 1u);
    const Json& attributes = _sink.batches[0]["events"][0];
    EXPECT_EQ(attributes["attributes"]["UGMT"], gmt);
    EXPECT_EQ(attributes["userId"], gmt);
    EXPECT_EQ(_sink.batches[0]["events"][1]["params"], (Json{{"Name", "x"}}));

    std::string log = QelTest::ReadText(queue.LogFile());
    EXPECT_NE(log.find("MiniRegPlus"), std::string::npos);
    EXPECT_NE(log.find(EngagementQueue::Mask(gmt)), std::string::npos);
    for (const std::string& secret : {gmt, std::string("Secret#1"), std::string("T-123"), std::string("A-9")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].at("UGMT"), "\u2022\u2022\u2022\u20222f3d");
    EXPECT_EQ(recorded[1], (Engine::EngagementParams{{"Name", "x"}}));
}

}  // namespace
