// The e-mail popup from its shipped template: the prompt, the check state only after the service
// took the request, the error dialog and the form kept after a failure, and continue in the
// check state closing without a second mail.
#include "app/account/EmailResetToken.h"
#include "app/account/PopupEmailResetConfirm.h"
#include "app/account/PopupEmailResetConfirmMediator.h"
#include "engine/ui/Text.h"
#include "tests/account/PopupLiteRegFixture.h"

namespace AccountPopupTest {
namespace {

// Drives the popup without a service: the tests press its buttons, hand it answers through
// HandleEmailSent, and read its labels, the recorded notifications and the queued requests.
class EmailVerifyTest : public PopupFixture<PopupEmailResetConfirm> {
protected:
    // Opens the popup with a prepared request. The address is set twice, in the token's data and
    // in the request it carries, so both must stay the same here.
    void OpenFor(EmailResetToken::EmailType pType) {
        auto data = std::make_shared<EmailResetToken>();
        data->Email = "ada@example.com";
        data->Type = pType;
        ForgotPasswordRequest request;
        request.Em = data->Email;
        data->RequestData = request;
        auto token = std::make_shared<PopupToken>(PopupName::PopupEmailResetConfirm);
        token->RequestBody = Mvc::Body(data);
        Open(token, "PopupEmailResetConfirm");
    }
    std::string TextAt(const std::string& pPath) const {
        return Node(pPath)->GetComponent<Engine::Text>()->text();
    }
    bool ResendShown() const { return Node("Panel/ButtonResend")->activeSelf(); }
    // Counts the requests to close that the popup has sent.
    int Closes() const { return _recorder->Count(N::POPUP_MANAGER_REQUEST_CLOSE_POPUP); }
};

TEST_F(EmailVerifyTest, OnlyAnAcceptedRequestLeadsToTheCheckState) {
    OpenFor(EmailResetToken::EmailType::RESET);
    EXPECT_EQ(TextAt("Panel/EmailText"), "ada@example.com");
    EXPECT_EQ(TextAt("Panel/TitleText"), "Verify Email Address:");
    EXPECT_EQ(TextAt("Panel/DetailsText"), "Tap \"CONTINUE\" and we'll send you a verification email.");
    EXPECT_FALSE(ResendShown());

    ErrorResponse error;
    error.code = 404;
    error.title = "Not Found";
    error.detail = "This verification request has expired. Please sign in again.";
    // Plays the service's answer directly, so no request needs to be queued to reach this state.
    _popup->HandleEmailSent(false, ApiData::Of(error));
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(_recorder->opened.size(), 1u);
    auto dialog = std::dynamic_pointer_cast<PopupModalToken>(_recorder->opened[0]);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->questionLabel, "Not Found");
    EXPECT_EQ(dialog->detailsLabel, error.detail);
    EXPECT_TRUE(_popup->VerifyPromptFirst()) << "the form stays for another try";
    EXPECT_FALSE(ResendShown());
    EXPECT_EQ(Closes(), 0);

    // The success comes after the failure on the same popup, which shows that the kept form can
    // still move on to the check state.
    _popup->HandleEmailSent(true, ApiData::Of(ForgotPasswordResponse{"sent"}));
    EXPECT_FALSE(_popup->VerifyPromptFirst());
    EXPECT_EQ(TextAt("Panel/TitleText"), "Check Your Email:");
    EXPECT_EQ(TextAt("Panel/DetailsText"),
              "A link has been sent to the above email address. Use the link to verify your information.");
    EXPECT_TRUE(ResendShown());

    // A failed resend keeps the check state and its resend.
    _popup->HandleEmailSent(false, ApiData());
    EXPECT_FALSE(_popup->VerifyPromptFirst());
    EXPECT_TRUE(ResendShown());
    // The answer had no body, so the dialog falls back to a general text in place of the service's
    // own detail. back() picks the second dialog, since the first is still in the list.
    EXPECT_EQ(std::dynamic_pointer_cast<PopupModalToken>(_recorder->opened.back())->detailsLabel,
              "There was an error communicating to the server. Please try again.");

    Press("Panel/ButtonContinue");
    EXPECT_EQ(Closes(), 1) << "continue in the check state closes";
    EXPECT_EQ(Queued(), 0u) << "and sends nothing";
}

TEST_F(EmailVerifyTest, ContinueAndResendQueueTheRequestOnceWhileItIsOnItsWay) {
    OpenFor(EmailResetToken::EmailType::RESET);
    Press("Panel/ButtonContinue");
    EXPECT_TRUE(_popup->Sending());
    // The tests do not fix how many entries one request adds. They keep the count after the first
    // tap and compare later counts with it.
    const size_t queued = Queued();
    EXPECT_GT(queued, 0u);
    Press("Panel/ButtonContinue");
    EXPECT_EQ(Queued(), queued) << "a second tap before the answer sends no second mail";
    // The answer ends the sending, and its success brings up the resend button. The next press is
    // therefore a new request and not a second tap on the old one.
    _popup->HandleEmailSent(true, ApiData());
    Press("Panel/ButtonResend");
    EXPECT_GT(Queued(), queued);
    EXPECT_EQ(Closes(), 0);
}

TEST_F(EmailVerifyTest, WithoutAPreparedRequestNothingIsSent) {
    // The token has no request body, so continue has nothing to send. The popup must not end up
    // waiting for an answer that cannot come, and it can still be closed.
    Open(std::make_shared<PopupToken>(PopupName::PopupEmailResetConfirm), "PopupEmailResetConfirm");
    Press("Panel/ButtonContinue");
    EXPECT_FALSE(_popup->Sending());
    EXPECT_EQ(Queued(), 0u);
    Press("Panel/ButtonClose");
    EXPECT_EQ(Closes(), 1);
}

}  // namespace
}  // namespace AccountPopupTest
