// Reply records: member-by-member reading with defaults, extra members ignored, "any" skipped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/messages/Messages.h"
#include "tests/messages/KeyOrder.h"

using namespace Obrin::QELWorld;

TEST(ReplyRecords, MissingMembersKeepDefaults) {
    AuthResponse auth;
    // An empty object is a valid reply: the read succeeds and the optional Details stays unset
    // instead of becoming an empty record.
    ASSERT_TRUE(auth.FromJson("{}"));
    EXPECT_EQ(auth.AuthTicket, "");
    EXPECT_FALSE(auth.Details.has_value());

    // ValidationResponses is present while its sibling MemberDetailStatusResponse is not, so the
    // checks below show that each nested record is set only when its own member appears in the
    // text.
    ASSERT_TRUE(auth.FromJson(R"({"AuthTicket":"t","Details":{"ValidationResponses":{"IsValid":true}}})"));
    EXPECT_EQ(auth.AuthTicket, "t");
    ASSERT_TRUE(auth.Details);
    EXPECT_FALSE(auth.Details->MemberDetailStatusResponse);
    ASSERT_TRUE(auth.Details->ValidationResponses);
    EXPECT_TRUE(auth.Details->ValidationResponses->IsValid);
    EXPECT_FALSE(auth.Details->ValidationResponses->AddressSuggestions);
    EXPECT_FALSE(auth.Details->ValidationResponses->FieldOrDatabaseValidationResponse);
}

TEST(ReplyRecords, ExtraMembersAreIgnoredAndWrongTypesLeaveDefaults) {
    TokenBalanceResponse balance;
    // Text where a number belongs leaves earned_alltime at 0 without failing the read, and the
    // unknown bonus and z are skipped whatever their shape.
    ASSERT_TRUE(balance.FromJson(R"({"balance":120,"earned_alltime":"lots","bonus":{"x":1},"z":[1]})"));
    EXPECT_EQ(balance.balance, 120);
    EXPECT_EQ(balance.earned_alltime, 0);

    SubmitScoreResponse score;
    ASSERT_TRUE(score.FromJson(
        R"({"data":5,"balance":null,"execTime":0.25,"error":{"code":1,"message":"m","more":2}})"));
    // The number 5 does not fit data, so the optional stays unset, while a null balance reads as
    // 0. The good members after them are still read, so one bad value does not end the reading.
    EXPECT_FALSE(score.data);
    EXPECT_EQ(score.balance, 0);
    EXPECT_DOUBLE_EQ(score.execTime, 0.25);
    ASSERT_TRUE(score.error);
    EXPECT_EQ(score.error->code, 1);
}

TEST(ReplyRecords, MembersOfTypeAnyAreNeverRead) {
    MemberDetailStatusResponse member;
    ASSERT_TRUE(
        member.FromJson(R"({"Preferences":{"a":[1,2,3]},"MemberDetailResponse":{"FirstName":"Ada"}})"));
    // Preferences holds well-formed JSON here and still comes out empty, while the member next to
    // it is read as usual.
    EXPECT_TRUE(member.Preferences.Empty());
    ASSERT_TRUE(member.MemberDetailResponse);
    EXPECT_EQ(member.MemberDetailResponse->FirstName, "Ada");

    QelAppData app;
    // Strict mode accepts this text because metaActions is never read, so its type cannot count
    // against the record.
    ASSERT_TRUE(app.FromJson(R"({"metaActions":"whatever","repeatVisitDays":4})", ReadMode::Strict));
    EXPECT_TRUE(app.metaActions.Empty());
    EXPECT_EQ(app.repeatVisitDays, 4);

    // A writer may still put raw JSON there; invalid raw text is left out.
    app.metaActions.Text = "[]";
    // The raw text goes into the output as it stands, without quotes, which is why the search
    // expects :[] right after the name.
    EXPECT_NE(app.ToJson().find(R"("metaActions":[])"), std::string::npos);
    // A lone bracket would make the whole record unreadable. The search is for the bare name, so
    // it shows that the member goes entirely and not just its value.
    app.metaActions.Text = "[";
    EXPECT_EQ(app.ToJson().find("metaActions"), std::string::npos);
}

TEST(ReplyRecords, ListsKeepPositionsOfBadEntries) {
    ValidationResponse v;
    // Both lists mix good and bad entries. A bad entry becomes a default one instead of being
    // dropped, so later entries keep their index: the null gives a record with Code 0, and "x"
    // gives 0 between 20 and 22.
    ASSERT_TRUE(
        v.FromJson(R"({"Responses":[{"Code":2007,"Message":"m"},null,7],"FailureFieldCodes":[20,"x",22]})"));
    ASSERT_TRUE(v.Responses);
    ASSERT_EQ(v.Responses->size(), 3u);
    EXPECT_EQ((*v.Responses)[0].Code, 2007);
    EXPECT_EQ((*v.Responses)[1].Code, 0);
    ASSERT_TRUE(v.FailureFieldCodes);
    EXPECT_EQ(*v.FailureFieldCodes, (std::vector<int32_t>{20, 0, 22}));
    EXPECT_FALSE(v.StatusResponse);
}

TEST(ReplyRecords, FailureBodies) {
    PstResponse pst;
    ASSERT_TRUE(pst.FromJson(R"({"code":401,"title":"Unauthorized","detail":"x"})"));
    // The failure body has neither PSTSUP nor PSTIP, so reading it succeeds and yields an empty
    // record. Callers have to ask IsEmpty to tell a failure from a real reply, since the result of
    // FromJson does not show it.
    EXPECT_TRUE(pst.IsEmpty());
    ErrorResponse error;
    ASSERT_TRUE(error.FromJson(R"({"code":401,"title":"Unauthorized","detail":"No valid access token."})"));
    EXPECT_EQ(error.ToString(), "Unauthorized: No valid access token. (401)");

    // The same record is read again and again from here on, so each check also depends on the new
    // text replacing the values of the one before.
    ASSERT_TRUE(pst.FromJson(R"({"PSTSUP":"sup-ref"})"));
    EXPECT_FALSE(pst.IsEmpty());
    EXPECT_EQ(pst.GetValue(), "sup-ref");
    // PSTIP is preferred over PSTSUP when both hold text. The next read shows the fallback: a
    // PSTIP that is present but empty gives way to PSTSUP.
    ASSERT_TRUE(pst.FromJson(R"({"PSTSUP":"sup-ref","PSTIP":"ip-ref"})"));
    EXPECT_EQ(pst.GetValue(), "ip-ref");
    ASSERT_TRUE(pst.FromJson(R"({"PSTSUP":"sup-ref","PSTIP":""})"));
    EXPECT_EQ(pst.GetValue(), "sup-ref");
    // IsEmpty is about whether a member was present, not whether it holds text, so an empty PSTIP
    // still counts. The empty value also shows that the sup-ref of the previous read is gone;
    // otherwise the fallback would return it.
    ASSERT_TRUE(pst.FromJson(R"({"PSTIP":""})"));
    EXPECT_FALSE(pst.IsEmpty());
    EXPECT_EQ(pst.GetValue(), "");
}

TEST(ReplyRecords, GameLoadRoundTrip) {
    GameLoadResponse load;
    load.OnlineAccountToken = "oat";
    load.UserId = 100001;
    load.millisecondsToMidnight = 3600000;
    DateTime::Parse("2024-05-01T10:15:30.5-05:00", load.currentTime);
    load.gameData.emplace();
    load.gameData->appData.emplace();
    load.gameData->appData->app_world_6_chest_unlock_entries_amount = 60;
    load.gameData->appData->repeatVisitDays = 3;
    QelContent world;
    world.type = "world";
    world.order = 1;
    world.id = 101;
    QelAction action;
    action.type = "game";
    action.game_class = "sbg";
    action.game = 1;
    action.status = 3;
    action.rewarded_secondary_adserver_placementid_android_a = "single";
    world.actions = std::vector<QelAction>{action};
    load.gameData->content = std::vector<QelContent>{world};
    load.rewards.emplace();
    load.rewards->level_name = "Voyager";
    load.rewards->level_details.emplace();
    // This raw text is written out but not read back, so the two records differ here on purpose
    // and the comparison further down has to allow for it.
    load.rewards->level_details->images.Text = R"({"badge":"b.png"})";
    load.midtier_urls.emplace();
    load.midtier_urls->rewards_page_url = "https://x/rewards";

    std::string text = load.ToJson();
    auto json = nlohmann::json::parse(text);
    EXPECT_EQ(
        json["gameData"]["content"][0]["actions"][0]["rewarded_secondary_adserver_placementid_android_a"],
        "single");
    // Only five members of the action were set, yet all 50 are written: unset ones are not left
    // out. A member added to or removed from QelAction changes this number.
    EXPECT_EQ(json["gameData"]["content"][0]["actions"][0].size(), 50u);
    EXPECT_EQ(json["gameData"]["appData"].size(), 28u - 1u);  // metaActions empty: left out
    // The half second and the -05:00 offset are both written back as they were parsed, not
    // converted to UTC.
    EXPECT_EQ(json["currentTime"], "2024-05-01T10:15:30.5-05:00");

    GameLoadResponse back;
    ASSERT_TRUE(back.FromJson(text, ReadMode::Strict));
    // The expected text comes from a copy of the record with the unread images text cleared.
    // Comparing the written forms covers every written member at once, without a check for each.
    EXPECT_EQ(back.ToJson(), [&] {
        auto copy = load;
        copy.rewards->level_details->images.Text.clear();  // never read
        return copy.ToJson();
    }());
    EXPECT_EQ(back.currentTime, load.currentTime);
    EXPECT_EQ((*back.gameData->content)[0].actions->at(0).status, 3);
}

TEST(ReplyRecords, OrderedMembersOfAppDataAndLevelDetails) {
    QelAppData app;
    // An empty metaActions would be left out, giving 27 names and moving every name after position
    // 4 down by one.
    app.metaActions.Text = "[]";
    std::vector<std::string> names = TopLevelKeys(app.ToJson());
    // This must stop the test on a wrong count, because the checks below index up to 27.
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(names[4], "metaActions");
    EXPECT_EQ(names[15], "terms_of_use");
    // The amounts are grouped by kind and not by world: the token amounts of worlds 1 to 6 take
    // positions 16 to 21, then the entries amounts of the same worlds take 22 to 27.
    EXPECT_EQ(names[16], "app_world_1_chest_unlock_token_amount");
    EXPECT_EQ(names[21], "app_world_6_chest_unlock_token_amount");
    EXPECT_EQ(names[22], "app_world_1_chest_unlock_entries_amount");
    EXPECT_EQ(names[27], "app_world_6_chest_unlock_entries_amount");
}

TEST(ReplyRecords, DateTimeParsing) {
    struct Case {
        const char* Text;
        const char* Utc;  // the instant in UTC, or nullptr when the text is not read
    };
    // A text without an offset is taken as UTC. An offset is subtracted to get the instant:
    // 09:30+01:30 is 08:00Z, and 01:00+02:00 on New Year's Day falls at 23:00 of the year before.
    // Digits past the sixth of a fraction are cut, not rounded, so .1234567 becomes .123456. A
    // date without a time, an impossible date, a one-digit offset and trailing text are all
    // refused.
    const Case cases[] = {
        {"2023-11-05T08:00:00Z", "2023-11-05T08:00:00Z"},
        {"2023-11-05T08:00:00z", "2023-11-05T08:00:00Z"},
        {"2023-11-05T08:00:00", "2023-11-05T08:00:00Z"},
        {"2023-11-05t08:00:00", "2023-11-05T08:00:00Z"},
        {"2023-11-05 08:00:00", "2023-11-05T08:00:00Z"},
        {"2023-11-05T08:00", "2023-11-05T08:00:00Z"},
        {"2023-11-05T03:00:00-05:00", "2023-11-05T08:00:00Z"},
        {"2023-11-05T09:30+01:30", "2023-11-05T08:00:00Z"},
        {"2023-11-05T13:00:00+0500", "2023-11-05T08:00:00Z"},
        {"2023-11-05T10:00:00+02", "2023-11-05T08:00:00Z"},
        {"2023-11-05T08:00:00.5Z", "2023-11-05T08:00:00.5Z"},
        {"2023-11-05T08:00:00,25Z", "2023-11-05T08:00:00.25Z"},
        {"2023-11-05T08:00:00.1234567Z", "2023-11-05T08:00:00.123456Z"},
        {"2023-11-05 08:00:00.000+0000", "2023-11-05T08:00:00Z"},
        {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
        {"2024-01-01T01:00:00+02:00", "2023-12-31T23:00:00Z"},
        {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
        {"", nullptr},
        {"yesterday", nullptr},
        {"2023-11-05", nullptr},
        {"2023-02-30T00:00:00", nullptr},
        {"2023-02-29T00:00:00", nullptr},
        {"2023-13-01T00:00:00", nullptr},
        {"2023-11-05T25:00:00", nullptr},
        {"2023-11-05T08:60:00", nullptr},
        {"2023-11-05T08:00:61", nullptr},
        {"2023-11-05T08:00:00Q", nullptr},
        {"2023-11-05T08:00:00+5", nullptr},
        {"2023-11-05T08:00:00+25:00", nullptr},
        {"2023-11-05T08:00:00.Z", nullptr},
        {"2023-11-05T08:00:00Z junk", nullptr},
        {"11/05/2023 08:00", nullptr},
        {"1699171200", nullptr},
    };
    for (const auto& c : cases) {
        // Starting from the current time makes the failure check meaningful: a Parse that refused
        // the text but left its output alone would not pass IsEarliest below.
        DateTime d = DateTime::FromUtc(DateTime::Now().Utc);
        bool read = DateTime::Parse(c.Text, d);
        EXPECT_EQ(read, c.Utc != nullptr) << c.Text;
        if (c.Utc) {
            // Rebuilding the value from its instant drops the parsed offset, so that ToString ends
            // in Z and can be compared with the table. Printing d itself would give 03:00:00-05:00
            // for the offset cases.
            DateTime utc = DateTime::FromUtc(d.Utc);
            EXPECT_EQ(utc.ToString(), c.Utc) << c.Text;
        } else {
            EXPECT_TRUE(d.IsEarliest()) << c.Text;
        }
    }
}

TEST(ReplyRecords, DateTimesInRecords) {
    DateTime d;
    EXPECT_TRUE(d.IsEarliest());
    // The earliest value doubles as the unset one, so an unset date is still written as a full
    // date text and not as an empty string.
    EXPECT_EQ(d.ToString(), "0001-01-01T00:00:00Z");
    ASSERT_TRUE(DateTime::Parse("2023-11-05T03:00:00-05:00", d));
    EXPECT_EQ(d.ToString(), "2023-11-05T03:00:00-05:00") << "written back with its offset";

    RegistrationStatusResponse reg;
    // A date that cannot be read falls back to the earliest value without failing the record, and
    // the members after it are still read.
    ASSERT_TRUE(reg.FromJson(R"({"DateCreated":"not a date","CblCode":"QELWORLDAPP"})"));
    EXPECT_TRUE(reg.DateCreated.IsEarliest());
    EXPECT_EQ(reg.CblCode, "QELWORLDAPP");
    // A bare number is not taken as a date, even when its digits look like one.
    ASSERT_TRUE(reg.FromJson(R"({"DateCreated":20240102})"));
    EXPECT_TRUE(reg.DateCreated.IsEarliest());
    ASSERT_TRUE(reg.FromJson(R"({"DateCreated":"2024-01-02T03:04:05Z"})"));
    EXPECT_EQ(reg.DateCreated.ToString(), "2024-01-02T03:04:05Z");
}
