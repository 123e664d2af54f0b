// E-mail verification, password reset and password creation through the mail outbox.
#include <gtest/gtest.h>

#include "tests/server/LocalService.h"
#include "tests/server/MailLinks.h"

using namespace QelServerTest;

namespace {

std::string Outbox(LocalService& pService) {
    Reply reply = pService.Client().Get("/outbox");
    EXPECT_EQ(reply.Status, 200);
    return reply.Body;
}

// The newest outbox link below pPrefix.
std::string NewestLink(LocalService& pService, const std::string& pPrefix) {
    // The front element is taken as the newest, so this relies on OutboxLinks keeping the newest
    // mail first.
    auto links = OutboxLinks(Outbox(pService), pPrefix);
    EXPECT_FALSE(links.empty()) << "no " << pPrefix << " link in the outbox";
    // The expectation above does not stop the test, and front() on an empty list is undefined, so
    // a missing link becomes "".
    return links.empty() ? "" : links.front();
}

// Posts the password form the way a browser would, to the link's own path. pLink must contain
// "token=" as its last parameter: "/password/reset?token=abc" splits into the path
// "/password/reset" and the token "abc", the 6 being the length of "token=".
Reply SubmitPassword(LocalService& pService, const std::string& pLink, const std::string& pPassword,
                     const std::string& pConfirm) {
    std::string path = pLink.substr(0, pLink.find('?'));
    std::string token = pLink.substr(pLink.find("token=") + 6);
    // The values go into the form body unescaped. "#" is harmless there, but a password with "&",
    // "+" or "%" would reach the service changed.
    return pService.Client().Send("POST", path,
                                  "token=" + token + "&password=" + pPassword + "&confirm=" + pConfirm, {},
                                  "application/x-www-form-urlencoded");
}

// Returns the raw reply, unlike LocalService::SignIn, which expects status 200; the tests here
// also need the refusals.
Reply Login(LocalService& pService, const std::string& pEmail, const std::string& pPassword) {
    Wire::LoginRequest login;
    login.Em = pEmail;
    login.Password = pPassword;
    return pService.Call("POST", Wire::Endpoints::LOGIN, login);
}

}  // namespace

TEST(MailFlowTest, ASignUpThatMustVerifyTheEmailFirst) {
    LocalService service({"auth.requireEmailVerification=true"});
    std::string email = UniqueEmail("verify");
    Wire::MiniRegRequest signUp;
    signUp.FirstName = "Nia";
    signUp.LastName = "Okafor";
    signUp.Em = email;
    signUp.Password = "Secret#1";
    Reply first = service.Call("POST", Wire::Endpoints::REG_MINI_PLUS, signUp);
    EXPECT_EQ(first.Status, 403);
    auto pst = Parse<Wire::PstResponse>(first);
    ASSERT_FALSE(pst.IsEmpty()) << first.Body;
    // A refused sign-up carries its reference in PSTSUP, while the refused sign-in further down
    // carries it in PSTIP.
    EXPECT_TRUE(pst.PSTSUP.has_value());
    EXPECT_FALSE(pst.GetValue().empty());

    // The same sign-up again (the app's confirmation step) asks for verification again.
    Reply second = service.Call("POST", Wire::Endpoints::REG_MINI_PLUS, signUp);
    EXPECT_EQ(second.Status, 403);
    // Signing in with the right password asks too, as a sign-in reference.
    Reply signIn = Login(service, email, "Secret#1");
    EXPECT_EQ(signIn.Status, 403);
    auto pstIn = Parse<Wire::PstResponse>(signIn);
    EXPECT_TRUE(pstIn.PSTIP.has_value());
    // A wrong password learns nothing about the verification.
    EXPECT_EQ(Login(service, email, "wrong-password").Status, 200);

    Wire::StartEmailVerifyRequest start;
    // The reference comes from the repeated sign-up, which shows that the second refusal also
    // hands out a usable one.
    start.RefCode = Parse<Wire::PstResponse>(second).GetValue();
    start.Url = "https://phishing.example/verify";
    Reply sent = service.Call("POST", Wire::Endpoints::START_EMAIL_VERIFY, start);
    ASSERT_EQ(sent.Status, 200) << sent.Body;
    EXPECT_EQ(Parse<Wire::StartEmailVerifyResponse>(sent).status, "sent");
    std::string outbox = Outbox(service);
    // Proves that the mail was really written; without this, the search for the foreign host below
    // would also pass on an empty outbox.
    EXPECT_NE(outbox.find(email), std::string::npos);
    EXPECT_EQ(outbox.find("phishing.example"), std::string::npos) << "links point at the service only";

    std::string link = NewestLink(service, "/email/verify");
    EXPECT_EQ(service.Client().Get(link).Status, 200);
    EXPECT_EQ(service.Client().Get(link).Status, 400) << "a link works once";

    // The same credentials that got 403 before now sign in, so opening the link is what lifted the
    // block.
    Reply verified = Login(service, email, "Secret#1");
    ASSERT_EQ(verified.Status, 200) << verified.Body;
    EXPECT_FALSE(Parse<Wire::AuthResponse>(verified).AuthTicket.empty());

    start.RefCode = "made-up-reference";
    EXPECT_EQ(service.Call("POST", Wire::Endpoints::START_EMAIL_VERIFY, start).Status, 404);
}

TEST(MailFlowTest, SeededAccountsExerciseVerificationAndNewSignUpsNeedNone) {
    // Default settings, in contrast to the test above: the seeded account is held back by its own
    // state, while a new sign-up gets its ticket at once.
    LocalService service;
    Reply seeded = Login(service, "verify@qelworld.test", "Explorer#2024");
    EXPECT_EQ(seeded.Status, 403);
    EXPECT_TRUE(Parse<Wire::PstResponse>(seeded).PSTIP.has_value());
    Session fresh = service.SignUp(UniqueEmail("direct"));
    EXPECT_FALSE(fresh.Ticket.empty());
}

TEST(MailFlowTest, ForgottenPasswordIsResetThroughTheForm) {
    LocalService service;
    Session member = service.SignUp(UniqueEmail("forgot"), "Old#Secret1");
    Wire::ForgotPasswordRequest forgot;
    forgot.Em = member.Email;
    forgot.ResetUrl = "https://elsewhere.example/reset";
    Reply known = service.Call("POST", Wire::Endpoints::FORGOT_PASSWORD, forgot);
    // Only the address changes between the two requests, so any difference in the bodies would
    // come from the account lookup.
    forgot.Em = UniqueEmail("unknown");
    Reply unknown = service.Call("POST", Wire::Endpoints::FORGOT_PASSWORD, forgot);
    EXPECT_EQ(known.Status, 200);
    EXPECT_EQ(known.Body, unknown.Body) << "no hint whether the e-mail has an account";

    // The request for the unknown address was sent last, yet the newest link has to be the
    // member's, as the sign-in with the new password confirms at the end.
    std::string link = NewestLink(service, "/password/reset");
    Reply form = service.Client().Get(link);
    EXPECT_EQ(form.Status, 200);
    EXPECT_NE(form.Body.find("<form"), std::string::npos);
    // The page's address contains the token, and this policy keeps browsers from passing that
    // address on in the Referer header.
    EXPECT_EQ(form.Header("Referrer-Policy"), "no-referrer");

    // The order matters: a mismatch and a too short password are refused first, and the third
    // submission shows that neither used up the link. Only the accepted one does, so the fourth
    // gets 400.
    EXPECT_EQ(SubmitPassword(service, link, "New#Secret2", "Different#3").Status, 400);
    EXPECT_EQ(SubmitPassword(service, link, "short", "short").Status, 400);
    EXPECT_EQ(SubmitPassword(service, link, "New#Secret2", "New#Secret2").Status, 200);
    EXPECT_EQ(SubmitPassword(service, link, "Third#Secret3", "Third#Secret3").Status, 400)
        << "a link works once";

    // A rejected password is recognized by the empty ticket, not by the status: the service
    // answers a wrong password with 200.
    EXPECT_FALSE(Parse<Wire::AuthResponse>(Login(service, member.Email, "New#Secret2")).AuthTicket.empty());
    EXPECT_TRUE(Parse<Wire::AuthResponse>(Login(service, member.Email, "Old#Secret1")).AuthTicket.empty());
}

TEST(MailFlowTest, ASilverMemberCreatesAPassword) {
    // A service of its own keeps the password set here on the seeded account from reaching other
    // tests.
    LocalService service;
    Wire::MandatePasswordRequest mandate;
    mandate.Em = "silver@qelworld.test";
    ASSERT_EQ(service.Call("POST", Wire::Endpoints::MANDATE_VERIFY, mandate).Status, 200);
    std::string link = NewestLink(service, "/password/create");
    // The creation form takes the same token, password and confirm fields as the reset form, so
    // one helper serves both.
    EXPECT_EQ(SubmitPassword(service, link, "Silver#2024", "Silver#2024").Status, 200);
    auto signIn = Parse<Wire::AuthResponse>(Login(service, "silver@qelworld.test", "Silver#2024"));
    EXPECT_FALSE(signIn.AuthTicket.empty());
    EXPECT_EQ(SessionOf(signIn).RegLevel, "MiniRegPlus");
}
