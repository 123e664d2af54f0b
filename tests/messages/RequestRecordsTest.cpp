// Request records: every field written, in wire order, "" and 0 for unset fields.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/messages/Messages.h"
#include "tests/messages/KeyOrder.h"

using namespace Obrin::QELWorld;

namespace {

// Gives the shared key reader a short local name for the helper below.
std::vector<std::string> Keys(const std::string& pText) {
    return TopLevelKeys(pText);
}

// Checks a record with nothing set in two ways. The names are compared apart from the full text,
// so a failure shows whether the order or the values changed. Then the text is read into a second
// record and written again, which must give the same text. T cannot be deduced from the arguments,
// so each call has to name it.
template <class T>
void ExpectDefaultForm(const std::vector<std::string>& pNames, const std::string& pExpectedText) {
    T record;
    std::string text = record.ToJson();
    EXPECT_EQ(Keys(text), pNames);
    EXPECT_EQ(text, pExpectedText);
    T back;
    EXPECT_TRUE(back.FromJson(text));
    EXPECT_EQ(back.ToJson(), text);
}

}  // namespace

TEST(RequestRecords, UnsetFieldsAreEmptyTextAndZeroInWireOrder) {
    ExpectDefaultForm<AccessTokenRequest>({"grant_type", "client_id", "client_secret"},
                                          R"({"grant_type":"","client_id":"","client_secret":""})");
    ExpectDefaultForm<LoginRequest>({"Em", "Password"}, R"({"Em":"","Password":""})");
    ExpectDefaultForm<MiniRegRequest>(
        {"FirstName", "LastName", "Em", "ConfirmEmail", "Password"},
        R"({"FirstName":"","LastName":"","Em":"","ConfirmEmail":"","Password":""})");
    ExpectDefaultForm<MiniRegPatchRequest>({"FirstName", "LastName", "AuthTicket"},
                                           R"({"FirstName":"","LastName":"","AuthTicket":""})");
    ExpectDefaultForm<FullRegRequest>(
        {"AuthTicket", "Title", "FirstName", "LastName", "AddressLine1", "AddressLine2", "DOB", "City",
         "State", "ZipCode", "SubscriptionCodes"},
        R"({"AuthTicket":"","Title":"","FirstName":"","LastName":"","AddressLine1":"","AddressLine2":"","DOB":"","City":"","State":"","ZipCode":"","SubscriptionCodes":""})");
    ExpectDefaultForm<LogoutRequest>({"AuthTicket"}, R"({"AuthTicket":""})");
    ExpectDefaultForm<ForgotPasswordRequest>({"Em", "ResetUrl"}, R"({"Em":"","ResetUrl":""})");
    ExpectDefaultForm<MandatePasswordRequest>({"Em", "Url"}, R"({"Em":"","Url":""})");
    ExpectDefaultForm<StartEmailVerifyRequest>({"RefCode", "Url"}, R"({"RefCode":"","Url":""})");
    ExpectDefaultForm<GetDetailsRequest>({"Emh", "Gmt"}, R"({"Emh":"","Gmt":""})");
    ExpectDefaultForm<TokenBalanceRequest>({"Emh", "Gmt", "OnlineAccountToken"},
                                           R"({"Emh":"","Gmt":"","OnlineAccountToken":""})");
    // UserId and Amount are numbers and so default to a bare 0, while the text members default to
    // "". A field that changed its type would show up here.
    ExpectDefaultForm<TokenCreditRequest>(
        {"Emh", "Gmt", "OnlineAccountToken", "UserId", "Amount", "Text1"},
        R"({"Emh":"","Gmt":"","OnlineAccountToken":"","UserId":0,"Amount":0,"Text1":""})");
    ExpectDefaultForm<TokenDebitRequest>(
        {"Emh", "Gmt", "OnlineAccountToken", "UserId", "Amount", "Text1"},
        R"({"Emh":"","Gmt":"","OnlineAccountToken":"","UserId":0,"Amount":0,"Text1":""})");
    ExpectDefaultForm<GameLoadRequest>({"Emh", "Gmt"}, R"({"Emh":"","Gmt":""})");
    ExpectDefaultForm<GameInitRequest>({"Emh", "Gmt", "GameId", "DeviceType"},
                                       R"({"Emh":"","Gmt":"","GameId":0,"DeviceType":""})");
    ExpectDefaultForm<SubmitScoreRequest>(
        {"Emh", "Gmt", "OnlineAccountToken", "GameId", "Score", "SecurityToken", "DeviceType"},
        R"({"Emh":"","Gmt":"","OnlineAccountToken":"","GameId":0,"Score":0,"SecurityToken":"","DeviceType":""})");
    ExpectDefaultForm<GameCompleteRequest>({"Emh", "Gmt", "GameId"}, R"({"Emh":"","Gmt":"","GameId":0})");
    // GameId is text in this request, so it defaults to "" and not to the 0 of the other requests
    // that carry it.
    ExpectDefaultForm<GameStartRequest>(
        {"Emh", "Gmt", "OnlineAccountToken", "UserId", "GameId", "DeviceType"},
        R"({"Emh":"","Gmt":"","OnlineAccountToken":"","UserId":0,"GameId":"","DeviceType":""})");
    ExpectDefaultForm<SegmentsRequest>({"Gmt"}, R"({"Gmt":""})");
    // The member names here start in lower case, and gmt comes first. Names are compared exactly,
    // so the Gmt of the other requests would not match.
    ExpectDefaultForm<PromoRequest>({"gmt", "businessUnitId", "promoKey"},
                                    R"({"gmt":"","businessUnitId":0,"promoKey":""})");
}

namespace {

// Read in any member order with extra members; written back in wire order without the extras.
template <class T>
void ExpectRewritten(const char* pIn, const char* pOut) {
    T record;
    // Strict mode still allows extra and missing members; it is wrong types that it refuses. A
    // failed assertion returns from this helper only, so the remaining requests in the test are
    // still checked.
    ASSERT_TRUE(record.FromJson(pIn, ReadMode::Strict)) << pIn;
    EXPECT_EQ(record.ToJson(), pOut);
}

}  // namespace

TEST(RequestRecords, EveryRequestIsRewrittenInWireOrder) {
    // The input lists the members in reverse with an unknown one between them. The output has the
    // fixed order and no trace of the extra, so the order comes from the record and not from the
    // text read.
    ExpectRewritten<AccessTokenRequest>(
        R"({"client_secret":"0123456789abcdef0123456789abcdef","extra":1,"client_id":"abcdefgh","grant_type":"client_credentials"})",
        R"({"grant_type":"client_credentials","client_id":"abcdefgh","client_secret":"0123456789abcdef0123456789abcdef"})");
    ExpectRewritten<LoginRequest>(R"({"Password":"p","Em":"a@b.cd","Remember":true})",
                                  R"({"Em":"a@b.cd","Password":"p"})");
    // ConfirmEmail is missing from the input and is written as "", because every member is written
    // whether or not it was read.
    ExpectRewritten<MiniRegRequest>(
        R"({"Password":"p","Em":"a@b.cd","LastName":"L","FirstName":"F"})",
        R"({"FirstName":"F","LastName":"L","Em":"a@b.cd","ConfirmEmail":"","Password":"p"})");
    ExpectRewritten<MiniRegPatchRequest>(R"({"AuthTicket":"t","LastName":"L","FirstName":"F"})",
                                         R"({"FirstName":"F","LastName":"L","AuthTicket":"t"})");
    ExpectRewritten<FullRegRequest>(
        R"({"SubscriptionCodes":"QELCOM,RAFFO","ZipCode":"97204","State":"OR","City":"PORTLAND","DOB":"12/10/1985","AddressLine1":"12 ELM ST","LastName":"L","FirstName":"F","Title":"Ms.","AuthTicket":"t"})",
        R"({"AuthTicket":"t","Title":"Ms.","FirstName":"F","LastName":"L","AddressLine1":"12 ELM ST","AddressLine2":"","DOB":"12/10/1985","City":"PORTLAND","State":"OR","ZipCode":"97204","SubscriptionCodes":"QELCOM,RAFFO"})");
    // The unknown member holds an array and comes first, so skipping it has to leave the reader
    // able to find AuthTicket after it.
    ExpectRewritten<LogoutRequest>(R"({"x":[],"AuthTicket":"t"})", R"({"AuthTicket":"t"})");
    ExpectRewritten<ForgotPasswordRequest>(R"({"ResetUrl":"https://h/r","Em":"a@b.cd"})",
                                           R"({"Em":"a@b.cd","ResetUrl":"https://h/r"})");
    ExpectRewritten<MandatePasswordRequest>(R"({"Url":"https://h/c","Em":"a@b.cd"})",
                                            R"({"Em":"a@b.cd","Url":"https://h/c"})");
    ExpectRewritten<StartEmailVerifyRequest>(R"({"Url":"https://h/v","RefCode":"r"})",
                                             R"({"RefCode":"r","Url":"https://h/v"})");
    ExpectRewritten<GetDetailsRequest>(R"({"Gmt":"g","Emh":"e"})", R"({"Emh":"e","Gmt":"g"})");
    ExpectRewritten<TokenBalanceRequest>(R"({"OnlineAccountToken":"o","Gmt":"g","Emh":"e"})",
                                         R"({"Emh":"e","Gmt":"g","OnlineAccountToken":"o"})");
    ExpectRewritten<TokenCreditRequest>(
        R"({"Text1":"n","Amount":100,"UserId":100001,"Gmt":"g","Emh":"e"})",
        R"({"Emh":"e","Gmt":"g","OnlineAccountToken":"","UserId":100001,"Amount":100,"Text1":"n"})");
    // Two members out of six are enough for strict reading. The missing UserId is written as 0 and
    // the missing texts as "".
    ExpectRewritten<TokenDebitRequest>(
        R"({"Amount":5,"Emh":"e"})",
        R"({"Emh":"e","Gmt":"","OnlineAccountToken":"","UserId":0,"Amount":5,"Text1":""})");
    // DeviceType belongs to other requests but not to this one, so it is dropped like any unknown
    // member.
    ExpectRewritten<GameLoadRequest>(R"({"Gmt":"g","Emh":"e","DeviceType":"mobile"})",
                                     R"({"Emh":"e","Gmt":"g"})");
    ExpectRewritten<GameInitRequest>(R"({"DeviceType":"mobile","GameId":1011,"Gmt":"g","Emh":"e"})",
                                     R"({"Emh":"e","Gmt":"g","GameId":1011,"DeviceType":"mobile"})");
    ExpectRewritten<SubmitScoreRequest>(
        R"({"DeviceType":"mobile","SecurityToken":"s","Score":8,"GameId":501,"OnlineAccountToken":"g","Gmt":"g","Emh":"e"})",
        R"({"Emh":"e","Gmt":"g","OnlineAccountToken":"g","GameId":501,"Score":8,"SecurityToken":"s","DeviceType":"mobile"})");
    ExpectRewritten<GameCompleteRequest>(R"({"GameId":1011,"Gmt":"g","Emh":"e"})",
                                         R"({"Emh":"e","Gmt":"g","GameId":1011})");
    // GameId is quoted on the way in and on the way out, matching its text type in this request.
    ExpectRewritten<GameStartRequest>(
        R"({"DeviceType":"mobile","GameId":"1012","Gmt":"g","Emh":"e"})",
        R"({"Emh":"e","Gmt":"g","OnlineAccountToken":"","UserId":0,"GameId":"1012","DeviceType":"mobile"})");
    // Emh is a member of most requests but not of this one, so only Gmt survives.
    ExpectRewritten<SegmentsRequest>(R"({"Emh":"e","Gmt":"g"})", R"({"Gmt":"g"})");
    ExpectRewritten<PromoRequest>(R"({"promoKey":"TokensOnly","businessUnitId":100,"gmt":"g"})",
                                  R"({"gmt":"g","businessUnitId":100,"promoKey":"TokensOnly"})");
}

TEST(RequestRecords, SetValuesRoundTrip) {
    MiniRegRequest mini;
    mini.FirstName = "Ada";
    mini.LastName = "O'Neil";
    mini.Em = "ada@example.com";
    mini.Password = "pa\"ss\\word\n";
    std::string text = mini.ToJson();
    EXPECT_EQ(
        text,
        R"({"FirstName":"Ada","LastName":"O'Neil","Em":"ada@example.com","ConfirmEmail":"","Password":"pa\"ss\\word\n"})");
    MiniRegRequest back;
    ASSERT_TRUE(back.FromJson(text));
    EXPECT_EQ(back.Password, mini.Password);
    EXPECT_EQ(back.ConfirmEmail, "");

    GameStartRequest start;
    start.Emh = "e";
    start.Gmt = "g";
    // The number has to be turned into text first, since GameId is a string in this request; it is
    // then written as "1012" with quotes.
    start.GameId = std::to_string(1012);
    start.DeviceType = "mobile";
    EXPECT_EQ(
        start.ToJson(),
        R"({"Emh":"e","Gmt":"g","OnlineAccountToken":"","UserId":0,"GameId":"1012","DeviceType":"mobile"})");

    SubmitScoreRequest score;
    score.GameId = 501;
    // A negative score must keep its sign through writing and reading, so the field cannot be
    // treated as unsigned.
    score.Score = -2;
    score.SecurityToken = "tok";
    SubmitScoreRequest score2;
    // Reading into a fresh record means the values checked can only have come from the text, not
    // from the record that wrote it.
    ASSERT_TRUE(score2.FromJson(score.ToJson()));
    EXPECT_EQ(score2.GameId, 501);
    EXPECT_EQ(score2.Score, -2);
    EXPECT_EQ(score2.SecurityToken, "tok");

    TokenCreditRequest credit;
    credit.UserId = 100042;
    credit.Amount = 100;
    credit.Text1 = "test credit";
    TokenCreditRequest credit2;
    ASSERT_TRUE(credit2.FromJson(credit.ToJson()));
    EXPECT_EQ(credit2.UserId, 100042);
    EXPECT_EQ(credit2.Amount, 100);
    EXPECT_EQ(credit2.Text1, "test credit");
}

TEST(RequestRecords, TextIsWrittenAsValidUtf8) {
    LoginRequest login;
    // A hex escape in C++ takes every hex digit that follows. The @ ends this one; a letter from a
    // to f in its place would become part of the escape.
    login.Em = "z\xC3\xBC@example.com";              // ü
    login.Password = std::string("a\x01") + "\xFF";  // control char and an invalid byte
    std::string text = login.ToJson();
    auto parsed = nlohmann::json::parse(text);  // throws on invalid UTF-8
    EXPECT_EQ(parsed["Em"], "z\xC3\xBC@example.com");
    // The byte FF can never occur in UTF-8, so it is replaced by the replacement character U+FFFD,
    // whose bytes are EF BF BD. The control character is valid once escaped and comes back
    // unchanged. Without the replacement the parse above would throw.
    EXPECT_EQ(parsed["Password"], "a\x01\xEF\xBF\xBD");
}

TEST(RequestRecords, PromoQueryValuesArePercentEncoded) {
    PromoRequest request;
    request.promoKey = "TokensOnly";
    request.businessUnitId = 100;
    request.gmt = "0f0e-11";
    // The query differs from the JSON form in name and order: promoKey becomes promo-key and moves
    // to the front, and gmt goes last. The hyphen in the value needs no encoding.
    EXPECT_EQ(request.ToQuery(), "promo-key=TokensOnly&businessUnitId=100&gmt=0f0e-11");
    // Left as they are, & and = would split the value into further parameters and # would cut the
    // query short. A space becomes %20 and not a plus sign, and ü is encoded byte by byte as
    // %C3%BC.
    request.promoKey = "a&b=c d/\xC3\xBC";
    request.gmt = "x#y";
    EXPECT_EQ(request.ToQuery(), "promo-key=a%26b%3Dc%20d%2F%C3%BC&businessUnitId=100&gmt=x%23y");
}

TEST(RequestRecords, StrictReadingRefusesWrongTypes) {
    LoginRequest login;
    std::string error;
    // The error text names the member at fault, which is all the check relies on; the rest of the
    // wording is free to change.
    EXPECT_FALSE(login.FromJson(R"({"Em":5,"Password":"x"})", ReadMode::Strict, &error));
    EXPECT_NE(error.find("Em"), std::string::npos);
    EXPECT_TRUE(login.FromJson(R"({"Em":5,"Password":"x"})", ReadMode::Lenient));
    EXPECT_EQ(login.Em, "5");  // a number read as text in lenient mode
    // The two refusals have different messages: text that does not parse, and valid JSON whose top
    // level is something other than an object. These messages are compared whole.
    EXPECT_FALSE(login.FromJson("not json", ReadMode::Strict, &error));
    EXPECT_EQ(error, "the body is not JSON");
    EXPECT_FALSE(login.FromJson("[1,2]", ReadMode::Strict, &error));
    EXPECT_EQ(error, "the body is not a JSON object");
    // Null counts as an unset member and not as a wrong type, so even strict mode accepts it and
    // leaves the text empty.
    EXPECT_TRUE(login.FromJson(R"({"Em":null,"Extra":[1]})", ReadMode::Strict));
    EXPECT_EQ(login.Em, "");
    // A non-empty object without any of the record's members is another record.
    EXPECT_FALSE(login.FromJson(R"({"GameId":4,"DeviceType":"mobile"})", ReadMode::Strict, &error));
    EXPECT_EQ(error, "the body is not a LoginRequest");
    // Lenient reading takes an object that shares no member with the record, so success there does
    // not prove that the body was of the right kind.
    EXPECT_TRUE(login.FromJson(R"({"GameId":4})", ReadMode::Lenient));
    // An empty object is not taken for another record, since it has no foreign members; it reads
    // as all defaults.
    EXPECT_TRUE(login.FromJson("{}", ReadMode::Strict));
    GameInitRequest init;
    // Strict mode does not convert text to a number, even when the text is all digits.
    EXPECT_FALSE(init.FromJson(R"({"GameId":"12"})", ReadMode::Strict));
    EXPECT_FALSE(init.FromJson(R"({"GameId":3.5})", ReadMode::Strict));
    // This is 2 to the power 32, one more than the largest unsigned 32-bit value. Cut down to 32
    // bits it would become 0, so it must be refused and not stored.
    EXPECT_FALSE(init.FromJson(R"({"GameId":4294967296})", ReadMode::Strict));
    // What matters is the value and not how it is written: 12.0 is whole and reads as 12, while
    // 3.5 above would lose its fraction and is refused.
    EXPECT_TRUE(init.FromJson(R"({"GameId":12.0})", ReadMode::Strict));
    EXPECT_EQ(init.GameId, 12);
}
