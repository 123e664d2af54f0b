// The corners of reading and writing wire text: members given twice, texts only the reference JSON
// reader takes, numbers read as text, integer ranges, escapes, and raw members on write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/messages/Messages.h"

using namespace Obrin::QELWorld;

// The last value decides even when it can't be read: a 1 followed by "x" or null gives 0, so the
// earlier good number is not kept as a fallback.
TEST(WireText, MembersGivenTwiceCountByTheLastValue) {
    struct Case {
        const char* Text;
        int32_t Balance;
    };
    const Case cases[] = {
        {R"({"balance":1,"balance":2})", 2},
        {R"({"balance":1,"balance":"x"})", 0},
        {R"({"balance":1,"balance":null})", 0},
        {R"({"balance":1,"earned_alltime":3,"balance":4})", 4},
    };
    for (const auto& c : cases) {
        TokenBalanceResponse balance;
        ASSERT_TRUE(balance.FromJson(c.Text)) << c.Text;
        EXPECT_EQ(balance.balance, c.Balance) << c.Text;
    }
    LoginRequest login;
    std::string error;
    // Strict mode judges only the value that counts. A text followed by a number is refused, while
    // the same pair the other way round passes two lines on, because the wrongly typed 5 has been
    // replaced by then.
    EXPECT_FALSE(login.FromJson(R"({"Em":"a","Em":5})", ReadMode::Strict, &error));
    EXPECT_EQ(error, "member \"Em\" has the wrong type");
    ASSERT_TRUE(login.FromJson(R"({"Em":5,"Em":"a","Password":"p"})", ReadMode::Strict));
    EXPECT_EQ(login.Em, "a");
    // Inside a list's records too.
    ValidationResponse v;
    ASSERT_TRUE(v.FromJson(R"({"Responses":[{"Code":1,"Code":2}]})"));
    ASSERT_TRUE(v.Responses);
    EXPECT_EQ((*v.Responses)[0].Code, 2);
}

TEST(WireText, MembersInAnyOrderWithOthersBetween) {
    struct Case {
        const char* Text;
        int32_t Balance;
        int32_t Earned;
        const char* Message;
    };
    // The unknown members x, y and z carry a number, a list and an object, so skipping must step
    // over whole nested values to find the next name. Members a text leaves out are expected at
    // zero or empty.
    const Case cases[] = {
        {R"({"message":"m","earned_alltime":3,"balance":4})", 4, 3, "m"},
        {R"({"x":1,"earned_alltime":3,"y":[2],"balance":4,"z":{}})", 4, 3, ""},
        {R"({"earned_alltime":3,"balance":4,"earned_alltime":5})", 4, 5, ""},
        {R"({"message":"a","balance":1,"message":"b","earned_alltime":2})", 1, 2, "b"},
        {R"({"balance":null,"message":"m","balance":2})", 2, 0, "m"},
        {R"({"submitted":true,"balance":1,"earned_alltime":2,"message":"m","balance":3})", 3, 2, "m"},
    };
    for (const auto& c : cases) {
        TokenCreditResponse credit;
        ASSERT_TRUE(credit.FromJson(c.Text)) << c.Text;
        EXPECT_EQ(credit.balance, c.Balance) << c.Text;
        EXPECT_EQ(credit.earned_alltime, c.Earned) << c.Text;
        EXPECT_EQ(credit.message, c.Message) << c.Text;
    }
    // Members of type any, given twice and out of order, are still never read.
    QelAppData app;
    // Strict mode accepts this although metaActions is first a list and then a number: a member of
    // type any has no wrong type to report, and its content is dropped while appId and faq around
    // it are still read.
    ASSERT_TRUE(
        app.FromJson(R"({"faq":"f","metaActions":[1],"appId":"a","metaActions":2})", ReadMode::Strict));
    EXPECT_EQ(app.appId, "a");
    EXPECT_EQ(app.faq, "f");
    EXPECT_TRUE(app.metaActions.Empty());
}

TEST(WireText, MembersAreMatchedByTheirWholeName) {
    // A name one byte off anywhere (or one byte shorter or longer) is some other member.
    const std::string longName = "fail_over_to_interstitial_if_play_limit_exceeded_a";
    // These add the neighbours that changing a byte in place can't produce: one byte shorter, one
    // byte longer, and for the short name a different capital, since matching is case-sensitive.
    std::vector<std::string> others = {longName.substr(0, longName.size() - 1), longName + "a", "type_",
                                       "typ", "Type"};
    // Each round changes one position. The name has no capital X in it, so every copy really
    // differs from the original.
    for (size_t at = 0; at < longName.size(); ++at) {
        std::string other = longName;
        other[at] = 'X';
        others.push_back(other);
    }
    for (const auto& name : others) {
        QelAction action;
        ASSERT_TRUE(action.FromJson("{\"" + name + "\":\"v\"}")) << name;
        EXPECT_EQ(action.fail_over_to_interstitial_if_play_limit_exceeded_a, "") << name;
        EXPECT_EQ(action.type, "") << name;
    }
    // The exact names are read here, which shows that the empty fields above come from the
    // mismatch and not from members that never get filled.
    QelAction action;
    ASSERT_TRUE(action.FromJson("{\"type\":\"t\",\"" + longName + "\":\"v\"}"));
    EXPECT_EQ(action.fail_over_to_interstitial_if_play_limit_exceeded_a, "v");
    EXPECT_EQ(action.type, "t");
}

TEST(WireText, TextsBeyondPlainJson) {
    TokenBalanceResponse balance;
    ASSERT_TRUE(balance.FromJson("\xEF\xBB\xBF{\"balance\":3}"));  // a byte-order mark
    EXPECT_EQ(balance.balance, 3);
    // This number is 2^64, one more than an unsigned 64-bit integer holds. It is still valid JSON,
    // so lenient mode reads on to earned_alltime and sets balance to 0. The record held 3 from the
    // text before, so the 0 also shows that an unreadable value does not leave the old one
    // standing.
    ASSERT_TRUE(balance.FromJson(R"({"balance":18446744073709551616,"earned_alltime":7})"));
    EXPECT_EQ(balance.balance, 0);
    EXPECT_EQ(balance.earned_alltime, 7);
    EXPECT_FALSE(balance.FromJson(R"({"balance":18446744073709551616})", ReadMode::Strict));
    std::string error;
    // Unlike 2^64, 1e400 is beyond the range of a double, so the whole text is refused even in
    // lenient mode instead of one member falling back to 0.
    EXPECT_FALSE(balance.FromJson(R"({"balance":1e400})", ReadMode::Lenient, &error));
    EXPECT_EQ(error, "the body is not JSON");
    // Lenient mode forgives wrong types but not broken syntax. The texts include a trailing comma,
    // a leading zero, half of a surrogate pair, a cut-off UTF-8 sequence, text after the closing
    // brace and a bare control character.
    for (const char* text : {"", " ", "{", "{\"balance\":1,}", "{\"balance\":01}", "{\"a\":\"\\ud800\"}",
                             "{\"a\":\"\xC3\"}", "{} x", "{\"a\":\"\x01\"}"}) {
        // The message is emptied each round so that a match can't be left over from the text
        // before.
        error.clear();
        EXPECT_FALSE(balance.FromJson(text, ReadMode::Lenient, &error)) << text;
        EXPECT_EQ(error, "the body is not JSON") << text;
    }
    // These are valid JSON with something other than an object at the top, which gets its own
    // message. An object inside a list, as in the last text, does not count.
    for (const char* text : {"[]", "3", "\"x\"", "null", " [{}] "}) {
        error.clear();
        EXPECT_FALSE(balance.FromJson(text, ReadMode::Lenient, &error)) << text;
        EXPECT_EQ(error, "the body is not a JSON object") << text;
    }
}

TEST(WireText, NumbersReadAsText) {
    struct Case {
        const char* Number;
        const char* Text;
    };
    // The text depends on how the number is held, not on its digits alone. "-0" is an integer and
    // loses its sign, "-0.0" is a double and keeps it, and an exponent makes 1e5 a double, hence
    // "100000.0". Integers keep their digits up to 18446744073709551615; one more turns into a
    // rounded double. 1E-400 shrinks to 0.0, whereas too large an exponent is refused.
    const Case cases[] = {
        {"5", "5"},
        {"-7", "-7"},
        {"-0", "0"},
        {"-0.0", "-0.0"},
        {"2.5", "2.5"},
        {"1e5", "100000.0"},
        {"1E-400", "0.0"},
        {"0.1", "0.1"},
        {"9223372036854775808", "9223372036854775808"},
        {"18446744073709551615", "18446744073709551615"},
        {"18446744073709551616", "1.8446744073709552e+19"},
        {"-9223372036854775809", "-9.223372036854776e+18"},
        {"123456789012345678901234567890.5", "1.2345678901234568e+29"},
    };
    for (const auto& c : cases) {
        LoginRequest login;
        ASSERT_TRUE(login.FromJson(std::string(R"({"Em":)") + c.Number + "}")) << c.Number;
        EXPECT_EQ(login.Em, c.Text) << c.Number;
        // Only lenient mode turns a number into text; strict mode reports the same member as a
        // wrong type.
        EXPECT_FALSE(login.FromJson(std::string(R"({"Em":)") + c.Number + "}", ReadMode::Strict)) << c.Number;
    }
}

TEST(WireText, NumberRanges) {
    struct Case {
        const char* Number;
        bool Read;
        int32_t Value;
    };
    // A number with a fraction point or exponent is accepted when its value is whole and in range,
    // so 12.0 and 1e2 pass and 3.5 does not. The lowest value is written as -2147483647 - 1
    // because 2147483648 does not fit a 32-bit int before the minus is applied.
    const Case int32Cases[] = {
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},         {"-2147483649", false, 0},
        {"2147483648.0", false, 0},       {"-2147483648.0", true, -2147483647 - 1},
        {"-2147483649.0", false, 0},      {"2147483647.0", true, 2147483647},
        {"12.0", true, 12},               {"1e2", true, 100},
        {"-0.0", true, 0},                {"3.5", false, 0},
        {"true", false, 0},               {"\"4\"", false, 0},
        {"[4]", false, 0},                {"{}", false, 0},
    };
    for (const auto& c : int32Cases) {
        GameInitRequest init;
        std::string text = std::string(R"({"GameId":)") + c.Number + "}";
        // The Read column is the strict result. Lenient mode accepts every row and leaves 0 where
        // strict mode refused.
        EXPECT_EQ(init.FromJson(text, ReadMode::Strict), c.Read) << c.Number;
        ASSERT_TRUE(init.FromJson(text)) << c.Number;
        EXPECT_EQ(init.GameId, c.Value) << c.Number;
    }
    // Doubles at the edges of 64 bits, through both readers (a byte-order mark sends the text to
    // the reference reader).
    struct Int64Case {
        const char* Number;
        bool Read;
        int64_t Value;
    };
    // 9223372036854775808.0 is 2^63, one past the largest int64_t, while its negative is exactly
    // the smallest and must be accepted. 9223372036854774784 is 2^63 - 1024, the largest double
    // below the limit. A range check that compares with INT64_MAX converted to double would let
    // 2^63 through, as that conversion rounds up to it.
    const Int64Case int64Cases[] = {
        {"9223372036854775808.0", false, 0},
        {"9.3e18", false, 0},
        {"-9223372036854775808.0", true, INT64_MIN},
        {"9223372036854774784.0", true, 9223372036854774784},
    };
    for (const auto& c : int64Cases) {
        for (const char* prefix : {"", "\xEF\xBB\xBF"}) {
            FeaturedRewardResponse edge;
            std::string text = std::string(prefix) + R"({"timestamp":)" + c.Number + "}";
            EXPECT_EQ(edge.FromJson(text, ReadMode::Strict), c.Read) << text;
            ASSERT_TRUE(edge.FromJson(text)) << text;
            EXPECT_EQ(edge.timestamp, c.Value) << text;
        }
    }
    FeaturedRewardResponse reward;
    // Written without a fraction, the largest int64_t must be read as an integer. Passing through
    // a double would round it up to 2^63, which is out of range.
    ASSERT_TRUE(reward.FromJson(R"({"timestamp":9223372036854775807,"tokens":4})"));
    EXPECT_EQ(reward.timestamp, 9223372036854775807);
    ASSERT_TRUE(reward.FromJson(R"({"timestamp":9223372036854775808})"));
    EXPECT_EQ(reward.timestamp, 0);
    ASSERT_TRUE(reward.FromJson(R"({"timestamp":-9223372036854775808})"));
    EXPECT_EQ(reward.timestamp, INT64_MIN);
    ASSERT_TRUE(reward.FromJson(R"({"timestamp":1.5e12})"));
    EXPECT_EQ(reward.timestamp, 1500000000000);

    SubmitScoreResponse score;
    // A double field takes an integer and writes it back as 5, without the ".0" that a double gets
    // when it is read into a text field.
    ASSERT_TRUE(score.FromJson(R"({"execTime":5})"));
    EXPECT_EQ(score.ToJson(), R"({"submit":"","execTime":5,"balance":0})");
    ASSERT_TRUE(score.FromJson(R"({"execTime":18446744073709551615})"));
    EXPECT_DOUBLE_EQ(score.execTime, 18446744073709551615.0);
    // The sign of zero survives the round trip as -0. The false is not a number, so lenient mode
    // leaves balance at 0.
    ASSERT_TRUE(score.FromJson(R"({"execTime":-0.0,"balance":false})"));
    EXPECT_EQ(score.ToJson(), R"({"submit":"","execTime":-0,"balance":0})");
    EXPECT_FALSE(score.FromJson(R"({"execTime":"1"})", ReadMode::Strict));
}

TEST(WireText, WrongTypesDeepInTheReplyNameTheirPath) {
    GameLoadResponse load;
    std::string error;
    // The path names members only and gives no list positions: the fault is in the second content
    // record's first action, yet no index appears.
    EXPECT_FALSE(load.FromJson(R"({"gameData":{"content":[{"id":1},{"actions":[{"status":"x"}]}]}})",
                               ReadMode::Strict, &error));
    EXPECT_EQ(error, "member \"gameData.content.actions.status\" has the wrong type");
    // A strict failure deep inside must not leave a half-filled gameData behind.
    EXPECT_FALSE(load.gameData);
    // Here the list element itself is the wrong type, so the path ends at the list's own name.
    EXPECT_FALSE(load.FromJson(R"({"UserId":1,"gameData":{"content":[3]}})", ReadMode::Strict, &error));
    EXPECT_EQ(error, "member \"gameData.content\" has the wrong type");
    // Lenient mode keeps a place for each unreadable element, so 3 and null become default records
    // and the id of 4 stays at index 2. An appData given as a list is left unset.
    ASSERT_TRUE(load.FromJson(R"({"UserId":1,"gameData":{"content":[3,null,{"id":4}],"appData":[]}})"));
    ASSERT_TRUE(load.gameData && load.gameData->content);
    ASSERT_EQ(load.gameData->content->size(), 3u);
    EXPECT_EQ((*load.gameData->content)[2].id, 4);
    EXPECT_FALSE(load.gameData->appData);
    EXPECT_FALSE(load.FromJson(R"({"currentTime":5})", ReadMode::Strict, &error));
    EXPECT_EQ(error, "member \"currentTime\" has the wrong type");
    // Of several, the first in the record's field order is named, whatever the text's order.
    EXPECT_FALSE(load.FromJson(R"({"rewards":{"level":"x"},"UserId":"y"})", ReadMode::Strict, &error));
    EXPECT_EQ(error, "member \"UserId\" has the wrong type");
    LoginRequest login;
    EXPECT_FALSE(login.FromJson(R"({"Password":5,"Em":5})", ReadMode::Strict, &error));
    EXPECT_EQ(error, "member \"Em\" has the wrong type");
    // Both the outer id and members of the nested action are wrong. The outer id is named although
    // the text puts actions first, so the search must not stop at the first fault it meets while
    // reading.
    EXPECT_FALSE(load.FromJson(R"({"gameData":{"content":[{"actions":[{"status":"x","id":"y"}],"id":"z"}]}})",
                               ReadMode::Strict, &error));
    EXPECT_EQ(error, "member \"gameData.content.id\" has the wrong type");
    // Only members of type any, or null: still this record.
    QelAppData app;
    EXPECT_TRUE(app.FromJson(R"({"metaActions":[1]})", ReadMode::Strict));
    EXPECT_TRUE(app.FromJson(R"({"appId":null})", ReadMode::Strict));
    // The name differs from appId in one capital, so the text has no member of this record. Strict
    // mode refuses it as a different kind of body and not for a wrong type.
    EXPECT_FALSE(app.FromJson(R"({"appID":1})", ReadMode::Strict, &error));
    EXPECT_EQ(error, "the body is not a QelAppData");
}

TEST(WireText, StringsReadAndWrittenBack) {
    struct Case {
        const char* Json;     // the member's JSON text
        const char* Value;    // as read
        const char* Written;  // as written back
    };
    const Case cases[] = {
        {R"("plain")", "plain", R"("plain")"},
        {R"("a\"b\\c\/d")", "a\"b\\c/d", R"("a\"b\\c/d")"},
        {R"("\u00e9\u20ac\ud83d\ude00")", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {R"("\b\f\n\r\t\u0001\u001f\u007f")", "\b\f\n\r\t\x01\x1f\x7f", "\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\""},
        {R"("")", "", R"("")"},
    };
    for (const auto& c : cases) {
        LoginRequest login;
        ASSERT_TRUE(login.FromJson(std::string(R"({"Em":)") + c.Json + "}", ReadMode::Strict)) << c.Json;
        EXPECT_EQ(login.Em, c.Value) << c.Json;
        EXPECT_EQ(login.ToJson(), std::string(R"({"Em":)") + c.Written + R"(,"Password":""})") << c.Json;
    }
    // The zero byte needs its own check, because the table's C strings would end at it. The
    // expected value gives its length of 3 for the same reason.
    LoginRequest nul;
    ASSERT_TRUE(nul.FromJson(R"({"Em":"a\u0000b"})"));
    EXPECT_EQ(nul.Em, std::string("a\0b", 3));
    EXPECT_EQ(nul.ToJson(), R"({"Em":"a\u0000b","Password":""})");
}

TEST(WireText, InvalidUtf8IsWrittenAsReplacementCharacters) {
    struct Case {
        std::string Text;
        std::string Written;
    };
    const std::string R = "\xEF\xBF\xBD";
    // Each byte that can't be part of a valid sequence gets its own replacement, so the three-byte
    // surrogate gives three. A good byte after a broken start is kept: \xC3 followed by "(" loses
    // only the \xC3. The last row puts an escape after a run of 300 plain characters.
    const Case cases[] = {
        {"ab\xC3", "ab" + R},
        {"\xC3(x", R + "(x"},
        {"\xC0\xAF", R + R},                          // overlong
        {"\xED\xA0\x80", R + R + R},                  // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},          // beyond U+10FFFF
        {"x\xE2\x82\xACy\xFFz\"", "x\xE2\x82\xACy" + R + "z\\\""},
        {std::string(300, 'a') + "\n" + std::string(5, 'b'), std::string(300, 'a') + "\\n" + std::string(5, 'b')},
    };
    for (const auto& c : cases) {
        LoginRequest login;
        // The field is set directly, since the reader refuses text with broken UTF-8 and could not
        // deliver these values.
        login.Password = c.Text;
        EXPECT_EQ(login.ToJson(), R"({"Em":"","Password":")" + c.Written + "\"}") << c.Text;
    }
}

TEST(WireText, RawMembersAreWrittenWhenTheyAreJson) {
    struct Case {
        const char* Raw;
        bool Written;
    };
    // Acceptance follows the reader: 2^64 and a leading byte-order mark are fine, while 1e400 and
    // half a surrogate pair are not.
    const Case cases[] = {
        {"[]", true},
        {R"({"a":[1,2,{"b":null}]})", true},
        {" 3 ", true},
        {"18446744073709551616", true},
        {"\xEF\xBB\xBF[1]", true},
        {"1e400", false},
        {"[", false},
        {"[1,]", false},
        {"{} {}", false},
        {"\"\\ud800\"", false},
    };
    for (const auto& c : cases) {
        QelAppData app;
        app.metaActions.Text = c.Raw;
        std::string text = app.ToJson();
        // The raw text is searched for directly after the member's name, so an accepted value must
        // come out byte for byte, with its spaces or byte-order mark.
        EXPECT_EQ(text.find(std::string(R"("metaActions":)") + c.Raw) != std::string::npos, c.Written) << c.Raw;
    }
}

TEST(WireText, LargeTextsReadAndLeaveTheReaderReady) {
    std::string text = R"({"FailureFieldCodes":[)";
    for (int i = 0; i < 300000; ++i) text += std::to_string(i % 1000) + ",";
    // The 7 closes the list after the loop's last comma and makes the count 300001.
    text += R"(7],"StatusResponse":{"Code":3}})";
    // The small read after each large one, and the second round after that, would show anything
    // the large text left behind in the reader.
    for (int round = 0; round < 2; ++round) {
        ValidationResponse v;
        ASSERT_TRUE(v.FromJson(text));
        ASSERT_TRUE(v.FailureFieldCodes && v.StatusResponse);
        EXPECT_EQ(v.FailureFieldCodes->size(), 300001u);
        EXPECT_EQ((*v.FailureFieldCodes)[999], 999);
        EXPECT_EQ(v.StatusResponse->Code, 3);
        TokenBalanceResponse small;
        ASSERT_TRUE(small.FromJson(R"({"balance":5})"));
        EXPECT_EQ(small.balance, 5);
    }
}
