// Sign-in, the registration levels, validation findings, silver members and auth tickets.
#include <gtest/gtest.h>

#include "tests/server/Findings.h"
#include "tests/server/LocalService.h"

using namespace QelServerTest;

namespace {

const char* SEEDED_PASSWORD = "Explorer#2024";  // the seeded accounts of worlds.json

// The helpers hold no state of their own and return the parsed reply, so a test reads tickets and
// findings from the struct. Accounts made here go into the service behind Service(), which is why
// the tests draw their addresses from UniqueEmail.
class AccountTest : public SharedServiceTest {
protected:
    // A wrong status is reported with the body, but the reply is still parsed and the test runs
    // on. The default of 200 covers refused input too: a password of "abc" comes back as 200 with
    // finding 2204, not as an error status.
    static Wire::AuthResponse Post(const char* pMethod, const char* pEndpoint, const std::string& pBody,
                                   int pStatus = 200) {
        Reply reply = Service().Api(pMethod, pEndpoint, pBody);
        EXPECT_EQ(reply.Status, pStatus) << reply.Body;
        return Parse<Wire::AuthResponse>(reply);
    }
    // A refused sign-in returns the same type with an empty AuthTicket, so the caller has to check
    // the ticket or IsValid before using the result.
    static Wire::AuthResponse Login(const std::string& pEmail, const std::string& pPassword) {
        Wire::LoginRequest request;
        request.Em = pEmail;
        request.Password = pPassword;
        return Post("POST", Wire::Endpoints::LOGIN, request.ToJson());
    }
};

// A reply that lacks the details or the validation part counts as invalid, so a false result alone
// does not prove that a field was refused. The tests therefore look at the findings as well.
bool IsValid(const Wire::AuthResponse& pAuth) {
    return pAuth.Details && pAuth.Details->ValidationResponses && pAuth.Details->ValidationResponses->IsValid;
}

}  // namespace

// One member climbs through POST, PATCH and PUT with the single ticket of the sign-up, so each
// step needs the one before it and the order cannot change.
TEST_F(AccountTest, TheThreeRegistrationLevels) {
    std::string email = UniqueEmail("levels");
    Wire::MiniRegRequest mini;
    mini.FirstName = "Grace";
    mini.LastName = "Hopper";
    mini.Em = email;
    mini.Password = "Compiler#1952";
    auto signUp = Post("POST", Wire::Endpoints::REG_MINI_PLUS, mini.ToJson());
    // Stops here on failure, because the requests below send this ticket.
    ASSERT_FALSE(signUp.AuthTicket.empty());
    EXPECT_TRUE(IsValid(signUp));
    Session s = SessionOf(signUp);
    EXPECT_EQ(s.RegLevel, "MiniRegPlus");
    EXPECT_EQ(s.Email, email);
    // 64 is the length of the e-mail hash that CacheOnStorage builds, and 36 that of the dashed
    // token in MemberIdentifiersMustBelongTogether.
    EXPECT_EQ(s.Emh.size(), 64u);
    EXPECT_EQ(s.Gmt.size(), 36u);
    // This refers into signUp, which has to stay alive and unchanged while regs is in use.
    const auto& regs = *signUp.Details->MemberDetailStatusResponse->RegistrationStatusResponses;
    ASSERT_EQ(regs.size(), 1u);
    EXPECT_TRUE(regs[0].IsNewUser);
    EXPECT_EQ(regs[0].CblCode, "QELWORLDAPP");
    EXPECT_FALSE(regs[0].DateCreated.IsEarliest());

    // The PATCH names its member by the ticket alone. It must hand back the same ticket, since the
    // PUT below goes on with the one from the sign-up.
    Wire::MiniRegPatchRequest patch;
    patch.FirstName = "Grace B.";
    patch.LastName = "Hopper";
    patch.AuthTicket = signUp.AuthTicket;
    auto named = Post("PATCH", Wire::Endpoints::REG_MINI_PLUS, patch.ToJson());
    EXPECT_EQ(named.AuthTicket, signUp.AuthTicket);
    EXPECT_EQ(named.Details->MemberDetailStatusResponse->MemberDetailResponse->FirstName, "Grace B.");

    auto full =
        Post("PUT", Wire::Endpoints::UPDATE_MEMBER, Service().FullRegistration(signUp.AuthTicket).ToJson());
    ASSERT_TRUE(IsValid(full)) << full.ToJson();
    Session f = SessionOf(full);
    EXPECT_EQ(f.RegLevel, "FullReg");
    // An unchanged Gmt shows that the full registration raised the existing member and did not
    // create a second one.
    EXPECT_EQ(f.Gmt, s.Gmt);
    const auto& status = *full.Details->MemberDetailStatusResponse;
    // The flag is still true at the first full registration, although the member already exists.
    // It turns false when the same PUT is repeated below.
    EXPECT_TRUE((*status.RegistrationStatusResponses)[0].IsNewUser);
    // The codes are compared as one joined text, so their order counts as well as their presence.
    EXPECT_EQ(Wire::MemberDetailStatusResponse::GetSubCodes(status.SubscriptionStatusResponses),
              "QELCOM,RAFFO");
    // The reply gives the date year first, while a request's DOB is written month first, as the
    // "13/01/1990" case of FullRegistrationFindings shows.
    EXPECT_EQ(status.MemberDetailResponse->DateOfBirth, "1985-12-10");
    EXPECT_EQ(status.MemberDetailResponse->City, "PORTLAND");

    auto again =
        Post("PUT", Wire::Endpoints::UPDATE_MEMBER, Service().FullRegistration(signUp.AuthTicket).ToJson());
    EXPECT_FALSE((*again.Details->MemberDetailStatusResponse->RegistrationStatusResponses)[0].IsNewUser);

    // The details are asked for by Emh and Gmt without a ticket. The values come from the first
    // session, so this also shows that they outlast the change of level.
    Wire::GetDetailsRequest details;
    details.Emh = s.Emh;
    details.Gmt = s.Gmt;
    auto got = Parse<Wire::GetDetailsResponse>(Service().Call("POST", Wire::Endpoints::GET_DETAILS, details));
    ASSERT_TRUE(got.RF && got.RF->MemberDetailResponse);
    EXPECT_EQ(got.RF->MemberDetailResponse->RegLevel, "FullReg");
    EXPECT_EQ(got.RF->MemberDetailResponse->EmailHash, s.Emh);
    ASSERT_TRUE(got.Rewards);
    EXPECT_EQ(got.Rewards->level_name, "Explorer");
}

// The level is read before the PATCH because the PATCH changes it. The seeded account stays at
// MiniRegPlus in this service afterwards, so another test expecting MiniReg from it would depend
// on running first.
TEST_F(AccountTest, AMiniRegMemberCompletesTheNames) {
    auto signIn = Login("names@qelworld.test", SEEDED_PASSWORD);
    ASSERT_TRUE(IsValid(signIn));
    EXPECT_EQ(SessionOf(signIn).RegLevel, "MiniReg");
    Wire::MiniRegPatchRequest patch;
    patch.FirstName = "Sam";
    patch.LastName = "Rivera";
    patch.AuthTicket = signIn.AuthTicket;
    auto named = Post("PATCH", Wire::Endpoints::REG_MINI_PLUS, patch.ToJson());
    EXPECT_EQ(SessionOf(named).RegLevel, "MiniRegPlus");
}

// Each case breaks one rule and must give exactly one finding. Its code is the field number times
// 100 plus the indication: a first name of "A" is field 12 with indication 4, so 12 * 100 + 4 =
// 1204. A password that is too short has the same indication on field 22, hence 2204.
TEST_F(AccountTest, SignUpFindingsCarryFieldTimesHundredPlusIndication) {
    // An empty Confirm is sent as it is and draws no finding of its own; only a filled one that
    // differs from the address gives 2107.
    struct Case {
        const char* Name;
        std::string First, Last, Email, Confirm, Password;
        const char* Section;
        int Field, Code;
    };
    // One address serves several cases because a refused sign-up does not take it. Were a case
    // accepted by mistake, the cases after it would meet the code for a taken address as well.
    std::string ok = UniqueEmail("fields");
    const Case cases[] = {
        {"first name too short", "A", "Lovelace", ok, "", "Secret#1", "field", 12, 1204},
        {"first name empty", "", "Lovelace", ok, "", "Secret#1", "field", 12, 1201},
        {"last name with a digit", "Ada", "Lovelace3", ok, "", "Secret#1", "field", 13, 1302},
        {"e-mail not an address", "Ada", "Lovelace", "not-an-address", "", "Secret#1", "field", 20, 2002},
        {"e-mail empty", "Ada", "Lovelace", "", "", "Secret#1", "field", 20, 2001},
        {"confirmation differs", "Ada", "Lovelace", ok, "other@example.org", "Secret#1", "field", 21, 2107},
        {"password too short", "Ada", "Lovelace", ok, "", "abc", "field", 22, 2204},
        {"domain typo", "Ada", "Lovelace", "ada@gmial.com", "", "Secret#1", "email", 20, 2014},
    };
    for (const auto& c : cases) {
        Wire::MiniRegRequest request;
        request.FirstName = c.First;
        request.LastName = c.Last;
        request.Em = c.Email;
        request.ConfirmEmail = c.Confirm;
        request.Password = c.Password;
        auto reply = Post("POST", Wire::Endpoints::REG_MINI_PLUS, request.ToJson());
        EXPECT_TRUE(reply.AuthTicket.empty()) << c.Name;
        EXPECT_FALSE(IsValid(reply)) << c.Name;
        auto findings = FindingsOf(reply);
        // Guards the findings[0] below. A failure ends the whole test, so the remaining cases are
        // not run.
        ASSERT_EQ(findings.size(), 1u) << c.Name << ": " << reply.ToJson();
        EXPECT_EQ(findings[0].Section, c.Section) << c.Name;
        EXPECT_EQ(findings[0].Field, c.Field) << c.Name;
        EXPECT_EQ(findings[0].Code, c.Code) << c.Name;
        EXPECT_FALSE(findings[0].Message.empty()) << c.Name;
    }
    // The typo is sent once more for the second half of the answer: beside the finding stands a
    // corrected address that the app can offer.
    Wire::MiniRegRequest typo;
    typo.FirstName = "Ada";
    typo.LastName = "Lovelace";
    typo.Em = "ada@gmial.com";
    typo.Password = "Secret#1";
    auto reply = Post("POST", Wire::Endpoints::REG_MINI_PLUS, typo.ToJson());
    EXPECT_EQ(reply.Details->ValidationResponses->EmailSuggestions,
              (std::vector<std::string>{"ada@gmail.com"}));
}

TEST_F(AccountTest, FullRegistrationFindings) {
    // One member serves the whole table, since a refused PUT neither ends the ticket nor changes
    // it.
    Session s = Service().SignUp(UniqueEmail("fullreg"));
    // Change is a plain function pointer, so the lambdas in the table cannot capture anything;
    // each value they set has to be written inside them.
    struct Case {
        const char* Name;
        void (*Change)(Wire::FullRegRequest&);
        const char* Section;
        int Field, Code;
    };
    // Codes with section "field" judge a value by itself, those with "address" judge it against
    // the rest. Zip "9720" has the wrong form and gives 1802, while "10001" is well formed but
    // belongs to another state and gives 1807. A date that does not exist gives 2408 whether the
    // month or the day is wrong; a real one that is too recent gives 2409.
    const Case cases[] = {
        {"no title", [](Wire::FullRegRequest& r) { r.Title = ""; }, "field", 11, 1101},
        {"unknown title", [](Wire::FullRegRequest& r) { r.Title = "Dr."; }, "field", 11, 1102},
        {"no street", [](Wire::FullRegRequest& r) { r.AddressLine1 = ""; }, "field", 14, 1401},
        {"street with '!'", [](Wire::FullRegRequest& r) { r.AddressLine1 = "12 ELM ST!"; }, "field", 14,
         1402},
        {"second line with '_'", [](Wire::FullRegRequest& r) { r.AddressLine2 = "APT_4"; }, "field", 15,
         1502},
        {"city of one letter", [](Wire::FullRegRequest& r) { r.City = "P"; }, "field", 16, 1604},
        {"unknown state", [](Wire::FullRegRequest& r) { r.State = "ZZ"; }, "field", 17, 1702},
        {"zip of four digits", [](Wire::FullRegRequest& r) { r.ZipCode = "9720"; }, "field", 18, 1802},
        {"month 13", [](Wire::FullRegRequest& r) { r.DOB = "13/01/1990"; }, "field", 24, 2408},
        {"30 February", [](Wire::FullRegRequest& r) { r.DOB = "02/30/1990"; }, "field", 24, 2408},
        {"under 18", [](Wire::FullRegRequest& r) { r.DOB = "01/01/2020"; }, "field", 24, 2409},
        {"zip of another state", [](Wire::FullRegRequest& r) { r.ZipCode = "10001"; }, "address", 18, 1807},
        {"street the service can normalise",
         [](Wire::FullRegRequest& r) { r.AddressLine1 = "12 Elm Street"; }, "address", 14, 1407},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so the change of one case cannot add a second finding to the
        // next.
        Wire::FullRegRequest request = Service().FullRegistration(s.Ticket);
        c.Change(request);
        auto reply = Post("PUT", Wire::Endpoints::UPDATE_MEMBER, request.ToJson());
        EXPECT_FALSE(IsValid(reply)) << c.Name;
        EXPECT_EQ(reply.AuthTicket, s.Ticket) << c.Name << ": the ticket stays valid";
        auto findings = FindingsOf(reply);
        ASSERT_EQ(findings.size(), 1u) << c.Name << ": " << reply.ToJson();
        EXPECT_EQ(findings[0].Section, c.Section) << c.Name;
        EXPECT_EQ(findings[0].Field, c.Field) << c.Name;
        EXPECT_EQ(findings[0].Code, c.Code) << c.Name;
    }
    // After thirteen refused updates the member's identifiers still load the game, and the day of
    // the sign-up counts as the first visit day.
    EXPECT_EQ(Service().GameLoad(s).gameData->appData->repeatVisitDays, 1);
}

// Plays both halves of the exchange: the first PUT is refused with a suggestion, and the second
// sends that suggestion back with the same ticket and must pass without a further finding.
TEST_F(AccountTest, AnAddressSuggestionIsOfferedAndAccepted) {
    Session s = Service().SignUp(UniqueEmail("address"));
    Wire::FullRegRequest request = Service().FullRegistration(s.Ticket);
    request.AddressLine1 = "400 north harbor street";
    request.AddressLine2 = "suite 12";
    request.City = "Portland";
    auto refused = Post("PUT", Wire::Endpoints::UPDATE_MEMBER, request.ToJson());
    const auto& suggestions = refused.Details->ValidationResponses->AddressSuggestions;
    // The pointer and the size are checked together, because the lines below read element 0
    // directly.
    ASSERT_TRUE(suggestions && suggestions->size() == 1) << refused.ToJson();
    // The suggestion shortens "north", "street" and "suite" to N, ST and STE and sets the address
    // in capitals, one part to a line with city and state together.
    EXPECT_EQ((*suggestions)[0].ToString(), "400 N HARBOR ST\nSTE 12\nPORTLAND, OR\n97204");

    // All five address fields are copied, so the second request holds the suggestion exactly as
    // offered. The reference points into refused, which must not be replaced before the copying is
    // done.
    const auto& a = *(*suggestions)[0].Address;
    request.AddressLine1 = a.AddressLine1;
    request.AddressLine2 = a.AddressLine2;
    request.City = a.City;
    request.State = a.State;
    request.ZipCode = a.ZipCode;
    auto accepted = Post("PUT", Wire::Endpoints::UPDATE_MEMBER, request.ToJson());
    EXPECT_TRUE(IsValid(accepted)) << accepted.ToJson();
    EXPECT_EQ(SessionOf(accepted).RegLevel, "FullReg");

    // Only the letter case differs: accepted as it stands, kept in capitals.
    Session t = Service().SignUp(UniqueEmail("address-case"));
    // The counterpart to "12 Elm Street" in FullRegistrationFindings: there the word "Street"
    // would have to be shortened, which needs the member's consent, while "12 elm st" is already
    // in the short form.
    Wire::FullRegRequest lower = Service().FullRegistration(t.Ticket);
    lower.AddressLine1 = "12 elm st";
    lower.City = "portland";
    auto kept = Post("PUT", Wire::Endpoints::UPDATE_MEMBER, lower.ToJson());
    ASSERT_TRUE(IsValid(kept)) << kept.ToJson();
    EXPECT_EQ(kept.Details->MemberDetailStatusResponse->MemberDetailResponse->AddressLine1, "12 ELM ST");
}

TEST_F(AccountTest, SilverMemberCodes) {
    Wire::MiniRegRequest signUp;
    signUp.FirstName = "Casey";
    signUp.LastName = "Morgan";
    // Written in other letter case than in the sign-in below, yet both reach the same silver
    // account, so the lookup must not depend on case.
    signUp.Em = "Silver@QELWorld.test";
    signUp.Password = "Secret#1";
    auto refused = Post("POST", Wire::Endpoints::REG_MINI_PLUS, signUp.ToJson());
    EXPECT_TRUE(refused.AuthTicket.empty());
    EXPECT_TRUE(HasCode(FindingsOf(refused), Wire::ApiConstants::SILVER_USER_RESPONSE_CODE))
        << refused.ToJson();

    // The password is arbitrary, as a silver member has none stored. The answer is the silver code
    // on the e-mail field, 20, and not the password finding on 22 that a wrong password gets.
    auto signIn = Login("silver@qelworld.test", "anything");
    EXPECT_TRUE(signIn.AuthTicket.empty());
    auto findings = FindingsOf(signIn);
    ASSERT_TRUE(HasCode(findings, Wire::ApiConstants::SILVER_USER_SIGN_IN_RESPONSE_CODE)) << signIn.ToJson();
    EXPECT_EQ(findings[0].Field, 20);

    // An e-mail with a password is no silver member: signing up again is refused without the code.
    Session member = Service().SignUp(UniqueEmail("taken"));
    // Only the address changes in the request, so the different answer comes from the account
    // behind it. Code 2009 is field 20 with indication 9.
    signUp.Em = member.Email;
    auto taken = FindingsOf(Post("POST", Wire::Endpoints::REG_MINI_PLUS, signUp.ToJson()));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].Code, 2009);
}

// The two refusals must be identical, or the answer would tell a stranger which addresses have an
// account.
TEST_F(AccountTest, WrongPasswordAndUnknownEmailAreRefusedAlike) {
    Session member = Service().SignUp(UniqueEmail("alike"));
    // Sent through Api and not Login, because the comparison needs the raw bodies. An echoed
    // address or a different message in one of them would fail it.
    Reply wrongPassword = Service().Api("POST", Wire::Endpoints::LOGIN,
                                        R"({"Em":")" + member.Email + R"(","Password":"not-the-password"})");
    Reply unknownEmail =
        Service().Api("POST", Wire::Endpoints::LOGIN,
                      R"({"Em":")" + UniqueEmail("nobody") + R"(","Password":"not-the-password"})");
    EXPECT_EQ(wrongPassword.Status, 200);
    EXPECT_EQ(wrongPassword.Status, unknownEmail.Status);
    EXPECT_EQ(wrongPassword.Body, unknownEmail.Body);
    auto refused = Parse<Wire::AuthResponse>(wrongPassword);
    EXPECT_TRUE(refused.AuthTicket.empty());
    EXPECT_FALSE(IsValid(refused));
    auto findings = FindingsOf(refused);
    ASSERT_EQ(findings.size(), 1u);
    // The finding points at the password even when the e-mail is the unknown part.
    EXPECT_EQ(findings[0].Field, 22);
    EXPECT_FALSE(findings[0].Message.empty());

    // A failed attempt does not block the right password, and each sign-in checked here gives a
    // ticket other than the one from the sign-up.
    auto accepted = Login(member.Email, member.Password);
    EXPECT_TRUE(IsValid(accepted));
    EXPECT_FALSE(accepted.AuthTicket.empty());
    EXPECT_NE(accepted.AuthTicket, member.Ticket);
}

TEST_F(AccountTest, LogoutEndsTheTicket) {
    Session s = Service().SignUp(UniqueEmail("logout"));
    Wire::LogoutRequest logout;
    logout.AuthTicket = s.Ticket;
    EXPECT_EQ(Service().Call("POST", Wire::Endpoints::LOGOUT, logout).Status, 200);
    Wire::MiniRegPatchRequest patch;
    patch.FirstName = "Ada";
    patch.LastName = "King";
    patch.AuthTicket = s.Ticket;
    // An ended ticket is answered with status 401 and not with findings in a 200, so the status is
    // read directly and Post is not used.
    EXPECT_EQ(Service().Call("PATCH", Wire::Endpoints::REG_MINI_PLUS, patch).Status, 401);
    EXPECT_EQ(
        Service().Call("PUT", Wire::Endpoints::UPDATE_MEMBER, Service().FullRegistration(s.Ticket)).Status,
        401);
    // The member's identifiers still work; only the ticket has ended.
    EXPECT_EQ(Service().Balance(s), 0);
}

// Has a service of its own, because the lifetime of 0 would end the tickets of every other test
// that shared it.
TEST(AccountTicketTest, AnExpiredTicketIsRefused) {
    LocalService service({"auth.ticketLifetime=0"});
    Session s = service.SignUp(UniqueEmail("expiry"));
    // The ticket is still issued, so the 401 below comes from its age and not from a missing
    // value.
    ASSERT_FALSE(s.Ticket.empty());
    Reply reply = service.Call("PUT", Wire::Endpoints::UPDATE_MEMBER, service.FullRegistration(s.Ticket));
    EXPECT_EQ(reply.Status, 401);
    // Looks for words in the message, so rewording the error text can fail this line.
    EXPECT_NE(Parse<Wire::ErrorResponse>(reply).detail.find("sign in"), std::string::npos);
}

TEST_F(AccountTest, MemberIdentifiersMustBelongTogether) {
    Session a = Service().SignUp(UniqueEmail("pair-a"));
    Session b = Service().SignUp(UniqueEmail("pair-b"));
    struct Case {
        const char* Name;
        std::string Emh, Gmt;
        int Status;
    };
    // A missing identifier gives 401; identifiers that are present but do not match give 403. In
    // the second row both values are real, b's hash and a's token, and the pair is refused all the
    // same.
    const Case cases[] = {
        {"own pair", a.Emh, a.Gmt, 200},
        {"e-mail hash of another member", b.Emh, a.Gmt, 403},
        {"made-up member token", a.Emh, "00000000-0000-4000-8000-000000000000", 403},
        {"no e-mail hash", "", a.Gmt, 401},
    };
    // Each pair goes to three endpoints, which must agree on the status. The first row gets 200
    // from all of them with the same other fields, so a refusal in the later rows can only come
    // from the identifiers.
    for (const auto& c : cases) {
        Wire::GetDetailsRequest details;
        details.Emh = c.Emh;
        details.Gmt = c.Gmt;
        EXPECT_EQ(Service().Call("POST", Wire::Endpoints::GET_DETAILS, details).Status, c.Status) << c.Name;
        Wire::TokenBalanceRequest balance;
        balance.Emh = c.Emh;
        balance.Gmt = c.Gmt;
        EXPECT_EQ(Service().Call("POST", Wire::Endpoints::TOKEN_BALANCE, balance).Status, c.Status) << c.Name;
        Wire::GameInitRequest init;
        init.Emh = c.Emh;
        init.Gmt = c.Gmt;
        init.GameId = 1011;
        init.DeviceType = "mobile";
        EXPECT_EQ(Service().Call("POST", Wire::Endpoints::GAME_INIT, init).Status, c.Status) << c.Name;
    }
}
