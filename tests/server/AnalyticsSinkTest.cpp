// The analytics sink: batches of events named by id are kept once each, in order, whatever is sent
// again; single records as before; the test route lists what the sink holds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/server/LocalService.h"

using namespace QelServerTest;
using Json = nlohmann::json;

namespace {

Json SinkRecords(LocalService& pService) {
    Reply list = pService.Client().Get("/test/analytics");
    EXPECT_EQ(list.Status, 200);
    return Json::parse(list.Body, nullptr, false)["records"];
}

}  // namespace

TEST(AnalyticsSinkTest, BatchesKeepEachEventOnceInOrder) {
    LocalService service({}, true, "", true);
    auto batch = [](std::initializer_list<const char*> pIds) {
        Json events = Json::array();
        for (const char* id : pIds) events.push_back({{"id", id}, {"event", std::string("E") + id}});
        return Json{{"client", "analytics"}, {"events", events}}.dump();
    };
    Reply first = service.Client().Send("POST", "/analytics", batch({"1", "2"}));
    ASSERT_EQ(first.Status, 200);
    EXPECT_EQ(Json::parse(first.Body)["stored"], 2);
    // The answer to the first batch was lost: the client sends it again with a new event.
    Reply again = service.Client().Send("POST", "/analytics", batch({"1", "2", "3"}));
    EXPECT_EQ(Json::parse(again.Body)["stored"], 1);
    EXPECT_EQ(Json::parse(again.Body)["repeated"], 2);
    EXPECT_EQ(service.Client().Send("POST", "/analytics", R"({"event":"Single"})").Status, 200);

    Json records = SinkRecords(service);
    ASSERT_EQ(records.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i]["event"], "E" + std::to_string(i + 1));
        EXPECT_EQ(records[i]["client"], "analytics");
    }
    EXPECT_EQ(records[3]["event"], "Single");
}

TEST(AnalyticsSinkTest, RefusesMalformedBatchesWhole) {
    LocalService service({}, true, "", true);
    for (const char* body : {R"({"events":{}})", R"({"events":[{"event":"NoId"}]})",
                             R"({"events":[{"id":"a"},{"id":7}]})", R"({"events":[{"id":""}]})", "[1]"})
        EXPECT_EQ(service.Client().Send("POST", "/analytics", body).Status, 400) << body;
    EXPECT_TRUE(SinkRecords(service).empty());
}
