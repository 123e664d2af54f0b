// The lite registration popup from its shipped template: the page its request opens with, the
// tabs, the page checks that keep a request from leaving, and each kind of reply the service
// gives turned into the popup's next state.
#include <algorithm>

#include "app/account/EmailExistsPage.h"
#include "app/account/EmailResetToken.h"
#include "app/account/MiniRegUserPage.h"
#include "app/account/PopupLiteReg.h"
#include "app/account/PopupLiteRegMediator.h"
#include "app/account/SignInPage.h"
#include "app/account/SignUpPage.h"
#include "app/frame/RegistrationAccess.h"
#include "app/messages/ApiConstants.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/account/PopupLiteRegFixture.h"

namespace AccountPopupTest {
namespace {

// The page nodes under Panel/Pages. The opening test goes through them all, so that a page left
// showing beside the right one is caught; a new page has to be added here to be covered.
const char* const PAGES[] = {"SignInPage", "SignUpPage", "EmailExistsPage", "ForgotPasswordPage", "MiniRegUserPage"};
const std::string EMAIL = "ada@example.com";

class PopupLiteRegTest : public PopupFixture<PopupLiteReg> {
protected:
    void OpenWith(std::shared_ptr<PopupToken> pToken) { Open(std::move(pToken), "PopupLiteReg"); }
    void OpenIn(LiteRegState pState) {
        OpenWith(std::make_shared<PopupLiteRegToken>(PopupName::PopupLiteReg, nullptr, pState));
    }
    // Null if the popup's mediator is of another type, which the tests do not check before using
    // it.
    PopupLiteRegMediator* Mediator() const { return dynamic_cast<PopupLiteRegMediator*>(_popup->GetMediator()); }
    bool Shown(const std::string& pPath) const {
        Engine::GameObject* node = Node(pPath);
        // Looks at the whole chain of parents, so a node that is active itself but sits on a
        // hidden page counts as not shown.
        return node && node->activeInHierarchy();
    }
    QelInputField* Field(const std::string& pPage, const std::string& pName) const {
        Engine::GameObject* node = Node("Panel/Pages/" + pPage + "/Viewport/Content/" + pName);
        return node ? node->GetComponent<QelInputField>() : nullptr;
    }
    // Text as the member would leave it in the field.
    void Enter(const std::string& pPage, const std::string& pName, const std::string& pText) {
        QelInputField* field = Field(pPage, pName);
        ASSERT_NE(field, nullptr);
        field->inputField()->SetText(pText);
    }
    void FillSignUp(const std::string& pEmail) {
        Enter("SignUpPage", "FirstName", "Ada");
        Enter("SignUpPage", "LastName", "Lovelace");
        Enter("SignUpPage", "Email", pEmail);
        Enter("SignUpPage", "Password", "Secret#42");
    }
    std::string TextAt(const std::string& pPath) const {
        Engine::GameObject* node = Node(pPath);
        auto* text = node ? node->GetComponent<Engine::Text>() : nullptr;
        // A missing node or text gives a marker that no label matches, so the comparison fails
        // with a readable message and does not crash.
        return text ? text->text() : "<none>";
    }
    static ApiData Pst() {
        PstResponse pst;
        // The reply carries nothing but this reference. It comes back as RefCode in the
        // verification request, which shows that the mediator passed it on.
        pst.PSTSUP = "ref-1";
        return ApiData::Of(pst);
    }
};

TEST_F(PopupLiteRegTest, TheRequestChoosesTheFirstPageAndTheTabsShowWhichIsActive) {
    // This static value becomes the Name parameter of the opening event, which is compared further
    // down.
    RegistrationAccess::LiteRegPath = "Rewards";
    struct Case {
        const char* what;
        std::shared_ptr<PopupToken> token;
        LiteRegState mode;
        const char* page;
        bool tabs;
        std::vector<std::string> events;
    };
    auto token = [](LiteRegState pState) {
        return std::make_shared<PopupLiteRegToken>(PopupName::PopupLiteReg, nullptr, pState);
    };
    // The plain token has no state to read, so the popup falls back to sign-in just as it does for
    // None. Name completion is the odd row: it hides both tabs and sends no opening event.
    const Case cases[] = {
        {"a plain popup token", std::make_shared<PopupToken>(PopupName::PopupLiteReg), LiteRegState::SignIn, "SignInPage", true, {"SignIn_Shown"}},
        {"state None", token(LiteRegState::None), LiteRegState::SignIn, "SignInPage", true, {"SignIn_Shown"}},
        {"sign-up", token(LiteRegState::SignUp), LiteRegState::SignUp, "SignUpPage", true, {"MiniRegPlus_Shown"}},
        {"e-mail exists", token(LiteRegState::EmailExists), LiteRegState::EmailExists, "EmailExistsPage", true,
         {"Upgrade_SilverUser_ModalPopup"}},
        {"forgotten password", token(LiteRegState::ForgotPassword), LiteRegState::ForgotPassword, "ForgotPasswordPage", true,
         {"SignIn_ForgotPassword"}},
        {"name completion", token(LiteRegState::MiniRegPatch), LiteRegState::MiniRegPatch, "MiniRegUserPage", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder lives through the whole loop, so the events of the previous popup are
        // dropped first.
        _recorder->events.clear();
        OpenWith(c.token);
        EXPECT_EQ(_popup->Mode(), c.mode);
        for (const char* page : PAGES) EXPECT_EQ(Shown(std::string("Panel/Pages/") + page), page == std::string(c.page)) << page;
        EXPECT_EQ(Shown("Panel/TabSignIn"), c.tabs);
        EXPECT_EQ(Shown("Panel/TabSignUp"), c.tabs);
        EXPECT_EQ(_recorder->EventNames(), c.events);
        // An event without parameters passes; where there are some, they must be the path's name
        // and nothing more.
        if (!_recorder->events.empty() && _recorder->events[0]->Parameters) {
            EXPECT_EQ(*_recorder->events[0]->Parameters, (AnalyticsParams{{"Name", "Rewards"}}));
        }
        // Each case closes its own popup, in the order TearDown uses. The pointer is then set to
        // null, since the reset has destroyed the object and TearDown would call EnterStasis on it
        // again.
        _popup->EnterStasis();
        Engine::World::Instance().Reset();
        _popup = nullptr;
    }
}

TEST_F(PopupLiteRegTest, TheTabsSwitchPagesAndPaintTheActiveTabGreyAndTheOtherOrange) {
    OpenIn(LiteRegState::SignIn);
    auto colour = [&](const std::string& pTab) {
        return Node("Panel/" + pTab + "/Label")->GetComponent<Engine::Text>()->color();
    };
    EXPECT_EQ(colour("TabSignIn"), PopupLiteReg::GREY_COLOUR);
    EXPECT_EQ(colour("TabSignUp"), PopupLiteReg::ORANGE_COLOUR);
    Press("Panel/TabSignUp");
    EXPECT_EQ(_popup->Mode(), LiteRegState::SignUp);
    EXPECT_TRUE(Shown("Panel/Pages/SignUpPage"));
    EXPECT_FALSE(Shown("Panel/Pages/SignInPage"));
    EXPECT_EQ(colour("TabSignUp"), PopupLiteReg::GREY_COLOUR);
    EXPECT_EQ(Node("Panel/TabSignUp/Underline")->GetComponent<Engine::Image>()->color(), PopupLiteReg::GREY_COLOUR);
    EXPECT_EQ(colour("TabSignIn"), PopupLiteReg::ORANGE_COLOUR);
    // Emptied so that an event from pressing the active tab once more would be the only thing in
    // the list.
    _recorder->events.clear();
    Press("Panel/TabSignUp");
    EXPECT_TRUE(_recorder->events.empty()) << "the state it is already in does nothing";

    // Back to sign-in first, because the button for a forgotten password is on that page.
    Press("Panel/TabSignIn");
    Press("Panel/Pages/SignInPage/Viewport/Content/ButtonForgot");
    EXPECT_EQ(_popup->Mode(), LiteRegState::ForgotPassword);
    EXPECT_TRUE(Shown("Panel/Pages/ForgotPasswordPage"));
}

TEST_F(PopupLiteRegTest, APageInErrorSendsNothing) {
    struct Case {
        const char* what;
        LiteRegState state;
        const char* page;
        std::vector<std::pair<const char*, const char*>> entries;  // field, text
        const char* red;                                           // the field that stops the checks
    };
    // Each row has its first bad entry in the field named last. With a good e-mail the checks go
    // on to the missing password, while "ada@" has no domain and stops them at the e-mail,
    // although the password is filled in.
    const Case cases[] = {
        {"sign-in without a password", LiteRegState::SignIn, "SignInPage", {{"Email", "ada@example.com"}}, "Password"},
        {"sign-in with a bad e-mail", LiteRegState::SignIn, "SignInPage", {{"Email", "ada@"}, {"Password", "Secret#42"}}, "Email"},
        {"sign-up with a one-letter first name", LiteRegState::SignUp, "SignUpPage",
         {{"FirstName", "a"}, {"LastName", "Lovelace"}, {"Email", "ada@example.com"}, {"Password", "Secret#42"}}, "FirstName"},
        {"sign-up with a short password", LiteRegState::SignUp, "SignUpPage",
         {{"FirstName", "Ada"}, {"LastName", "Lovelace"}, {"Email", "ada@example.com"}, {"Password", "abc"}}, "Password"},
        {"forgotten password without an e-mail", LiteRegState::ForgotPassword, "ForgotPasswordPage", {}, "Email"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenIn(c.state);
        for (const auto& [field, text] : c.entries) Enter(c.page, field, text);
        Frame();
        std::string page = std::string("Panel/Pages/") + c.page + "/Viewport/Content/";
        // The page for a forgotten password names its button differently from the two others used
        // here.
        Press(page + (c.state == LiteRegState::ForgotPassword ? "ButtonContinue" : "ButtonSubmit"));
        EXPECT_TRUE(Field(c.page, c.red)->isError());
        // The queue is shared by all the cases, so a request that slips out in one of them also
        // fails those after it.
        EXPECT_EQ(Queued(), 0u);
        // A page error stays on the page: no dialog is opened for it.
        EXPECT_TRUE(_recorder->opened.empty());
        _popup->EnterStasis();
        Engine::World::Instance().Reset();
        _popup = nullptr;
    }
}

TEST_F(PopupLiteRegTest, SignUpAsksToConfirmTheEMailThenForThePasswordAndHandsASecondFailureToTheEMailPopup) {
    OpenIn(LiteRegState::SignUp);
    FillSignUp(EMAIL);
    // The reply is handed to the mediator without a submit before it, so the address that went
    // with the request is put in place by hand.
    Mediator()->ResetData()->Email = EMAIL;
    // The first verification failure does not close the popup: the page hides the password, locks
    // the names and asks for the address a second time.
    Mediator()->HandleRegResponse(Pst(), false, nullptr);
    Frames(2);
    SignUpPage* page = _popup->GetSignUpPage();
    EXPECT_EQ(page->GetState(), SignUpPage::ConfirmationState::CONFIRM_EMAIL);
    // The address is remembered, so that the next step can tell whether the member has changed it.
    EXPECT_EQ(_popup->FirstEmail(), EMAIL);
    EXPECT_EQ(TextAt("Panel/Pages/SignUpPage/Viewport/Content/Title"), "Confirm Email");
    EXPECT_FALSE(Shown("Panel/Pages/SignUpPage/Viewport/Content/Password"));
    QelInputField* confirm = Field("SignUpPage", "ConfirmEmail");
    EXPECT_TRUE(confirm->gameObject()->activeInHierarchy());
    EXPECT_TRUE(confirm->isError()) << "still red once the field has started";
    EXPECT_FALSE(Field("SignUpPage", "FirstName")->Interactable());
    EXPECT_EQ(_recorder->EventNames().back(), "EmailVerify_Shown");

    // A confirmation that differs: both red, nothing sent.
    Enter("SignUpPage", "ConfirmEmail", "ada@example.org");
    Press("Panel/Pages/SignUpPage/Viewport/Content/ButtonSubmit");
    Frames(2);
    EXPECT_TRUE(Field("SignUpPage", "Email")->isError());
    // Both fields are red but the message stands under the confirmation alone, so it is not shown
    // twice.
    EXPECT_FALSE(Field("SignUpPage", "Email")->ErrorLineShown());
    EXPECT_EQ(confirm->ErrorLine(), "Emails do not match.");
    EXPECT_EQ(Queued(), 0u);

    // Another address in both fields: the password is asked for again.
    Enter("SignUpPage", "Email", "ada@example.org");
    Press("Panel/Pages/SignUpPage/Viewport/Content/ButtonSubmit");
    Frames(2);
    // The fields now match, but on a new address, so the page does not send yet and asks for the
    // password again.
    EXPECT_EQ(page->GetState(), SignUpPage::ConfirmationState::CONFIRM_PASS);
    EXPECT_EQ(TextAt("Panel/Pages/SignUpPage/Viewport/Content/Title"), "Re-Enter Password");
    QelInputField* password = Field("SignUpPage", "Password");
    EXPECT_TRUE(password->gameObject()->activeInHierarchy());
    // The old password is wiped and the field marked red, so the member has to type it in again
    // before anything can go out.
    EXPECT_EQ(password->Input(), "");
    EXPECT_TRUE(password->isError());
    EXPECT_FALSE(Field("SignUpPage", "Email")->Interactable());
    EXPECT_EQ(Queued(), 0u);

    // The second verification failure: the e-mail popup with the verification request.
    Mediator()->ResetData()->Email = "ada@example.org";
    // The same reply as before, but it now finds the page past its first confirmation and takes
    // the other way out: the e-mail popup opens and this one closes.
    Mediator()->HandleRegResponse(Pst(), false, nullptr);
    ASSERT_EQ(_recorder->opened.size(), 1u);
    auto body = _recorder->opened[0]->RequestBody.As<EmailResetToken>();
    EXPECT_EQ(_recorder->opened[0]->GetPopupName(), PopupName::PopupEmailResetConfirm);
    // Compares pointers and not contents, so the e-mail popup and the mediator work on one shared
    // object, and a change made by either is seen by both.
    ASSERT_EQ(body, Mediator()->ResetData()) << "the mediator's own object";
    EXPECT_EQ(body->Type, EmailResetToken::EmailType::VERIFY);
    // RequestData holds one of several request kinds, and get_if gives null for the wrong one, so
    // the test checks the kind before it reads the fields.
    auto* request = std::get_if<StartEmailVerifyRequest>(&body->RequestData);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->RefCode, "ref-1");
    EXPECT_EQ(request->Url, ApiConstants::PASSWORD_PSTSUP_URL());
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_REQUEST_CLOSE_POPUP), 1);
    // The -1 stands for a missing answer, so a popup that closed without setting one fails the
    // comparison and is not read through an empty value.
    EXPECT_EQ(_token->ResponseBody.AsInt() ? *_token->ResponseBody.AsInt() : -1,
              static_cast<int>(PopupModalToken::Response::Close));
    EXPECT_EQ(_recorder->EventNames().back(), "MiniRegPlus_Dismissed");
    EXPECT_EQ(_recorder->Count(N::VIEW_MANAGER_LOAD_VIEW), 1) << "closing off the map leads back to it";
}

TEST_F(PopupLiteRegTest, ASignInOfASilverMemberTurnsToTheEMailExistsPageWithTheServicesMessage) {
    OpenIn(LiteRegState::SignIn);
    Mediator()->ResetData()->Email = EMAIL;
    FailureDetails details;
    // This code picks out the silver member, and the page change follows from it. Without it the
    // message would be an ordinary refusal of a sign-in.
    details.ResponseCodes = {ApiConstants::SILVER_USER_SIGN_IN_RESPONSE_CODE};
    details.Errors[static_cast<int>(FieldCodes::FieldCode::EmailAddress)] = "Create a password to sign in.";
    details.SuggestedEmails = {"ada@example.org"};
    // The call itself went through, hence true, and the refusal is in the details. A false here
    // with no details is the failed call that ends in a dialog.
    Mediator()->HandleLoginResponse(ApiData(), true, std::make_shared<FailureDetails>(details));
    Frames(2);
    EXPECT_EQ(_popup->Mode(), LiteRegState::EmailExists);
    QelInputField* email = Field("EmailExistsPage", "Email");
    // The address typed at sign-in is carried over to the new page, so the member need not enter
    // it again.
    EXPECT_EQ(email->Input(), EMAIL);
    EXPECT_TRUE(email->isError());
    EXPECT_EQ(email->ErrorLine(), "Create a password to sign in.");
    EXPECT_TRUE(email->Suggestions().empty()) << "the one-field page shows the message alone";
    // A refused sign-in must not be announced to the app as a login.
    EXPECT_EQ(_recorder->Count(N::QEL_PLAYER_LOGIN), 0);

    // Continuing prepares the mandate mail; the e-mail popup sends it.
    Press("Panel/Pages/EmailExistsPage/Viewport/Content/ButtonContinue");
    ASSERT_EQ(_recorder->opened.size(), 1u);
    auto body = _recorder->opened[0]->RequestBody.As<EmailResetToken>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Type, EmailResetToken::EmailType::MANDATE);
    ASSERT_NE(std::get_if<MandatePasswordRequest>(&body->RequestData), nullptr);
    EXPECT_EQ(std::get<MandatePasswordRequest>(body->RequestData).Em, EMAIL);
    // The page only prepares the request and hands it over; a queued call here would mean that the
    // mail is asked for twice.
    EXPECT_EQ(Queued(), 0u);

    _recorder->events.clear();
    Press("Panel/ButtonClose");
    // Checks the first event after the clearing: closing from this page counts as declining the
    // upgrade.
    EXPECT_EQ(_recorder->EventNames().front(), "Upgrade_SilverUser_Decline");
    EXPECT_EQ(_recorder->Count(N::QEL_LOAD_GAME_DATA), 1);
}

TEST_F(PopupLiteRegTest, AnAcceptedSignInBelowMiniRegPlusAsksForTheNamesAndStaysOpen) {
    OpenIn(LiteRegState::SignIn);
    // An accepted reply with default values, so it brings no member level and no names.
    Mediator()->HandleLoginResponse(ApiData::Of(AuthResponse{}), true, nullptr);
    Frame();
    // The login is announced at once, although the popup stays open for the names: the member is
    // already signed in at this point.
    EXPECT_EQ(_recorder->Count(N::QEL_PLAYER_LOGIN), 1);
    EXPECT_EQ(_popup->Mode(), LiteRegState::MiniRegPatch);
    EXPECT_TRUE(Shown("Panel/Pages/MiniRegUserPage"));
    EXPECT_FALSE(Shown("Panel/TabSignIn"));
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_REQUEST_CLOSE_POPUP), 0);
    const std::vector<std::string> events = _recorder->EventNames();
    // Looks through the whole list and not just at its end, so the success event is caught
    // wherever it might be sent.
    EXPECT_EQ(std::count(events.begin(), events.end(), "SignIn_Success"), 0) << "a member without names is not done";
}

TEST_F(PopupLiteRegTest, AFailedCallShowsTheErrorDialogAndKeepsTheForm) {
    OpenIn(LiteRegState::SignIn);
    ErrorResponse error;
    error.code = 503;
    error.title = "Service Unavailable";
    error.detail = "Please try again.";
    // Two ways to fail: a reply that holds the service's error, and an empty one, as when no
    // answer came.
    for (const ApiData& reply : {ApiData::Of(error), ApiData()}) {
        // Each reply must open exactly one dialog, so the one from the previous round is dropped
        // first.
        _recorder->opened.clear();
        Mediator()->HandleLoginResponse(reply, false, nullptr);
        ASSERT_EQ(_recorder->opened.size(), 1u);
        auto dialog = std::dynamic_pointer_cast<PopupModalToken>(_recorder->opened[0]);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->questionLabel, "Error!");
        // An error from the service is shown as title, detail and code: "Service Unavailable",
        // "Please try again." and 503 become "Service Unavailable: Please try again. (503)". An
        // empty reply has none of these, so a fixed text is used.
        EXPECT_EQ(dialog->detailsLabel, reply.IsNone() ? "There was an error communicating to the server. Please try again."
                                                       : "Service Unavailable: Please try again. (503)");
        EXPECT_EQ(dialog->buttonLabelPositive, "OK");
        EXPECT_TRUE(dialog->showCloseButton);
    }
    // Checked after both failures: the popup is still on the sign-in page and has not asked to be
    // closed, so the member can try again.
    EXPECT_EQ(_popup->Mode(), LiteRegState::SignIn);
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_REQUEST_CLOSE_POPUP), 0);
}

}  // namespace
}  // namespace AccountPopupTest
