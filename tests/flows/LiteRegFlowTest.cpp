// The lite registration and e-mail popups in the booted app against the real service: a member
// signs up and in by typing into the fields, the service's messages land on their fields, a
// member who must verify gets the mail on the outbox, and a stopped service shows the error
// dialog.
#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>

#include "app/account/EmailResetToken.h"
#include "app/account/ForgotPasswordPage.h"
#include "app/account/LiteRegRegistration.h"
#include "app/account/MiniRegUserPage.h"
#include "app/account/EmailExistsPage.h"
#include "app/account/PopupEmailResetConfirm.h"
#include "app/account/PopupLiteReg.h"
#include "app/account/SignInPage.h"
#include "app/account/SignUpPage.h"
#include "app/api/AuthDataManager.h"
#include "app/api/ServiceErrorPopup.h"
#include "app/api/StoredCredentials.h"
#include "app/frame/Notifications.h"
#include "app/launch/RuntimeTrace.h"
#include "app/popups/PopupManager.h"
#include "app/popups/PopupModal.h"
#include "app/views/ViewManager.h"
#include "app/world/ViewWorldMap.h"
#include "engine/app/Trace.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "mvc/Facade.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/Pointer.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// Works the registration, sign-in, names and e-mail pages as a member would, and reads the result
// from the open popups, the fields, the app's request log and its trace. A test launches to the
// map, asks for the popup in a given state and finds the controls by node name inside the page.
// Taps hold back while a request's loading popup is up, so steps can follow each other without
// waits of their own. Popups are looked up afresh after each change, since one may close or hand
// over to another. Several tests sign in members the service already has, each in a state of its
// own.
const std::string PASSWORD = "Secret#42";
// The request log reads method, path, status. The bare constant therefore matches any attempt, and
// with " 200" added only those answered with that status.
const std::string SIGN_UP = "POST /v8/registration/mini";
const std::string LOGIN = "POST /v8/auth/login";

// Helpers for the two popups. They find things by path and give null for what is missing, and Tap
// and Type turn that null into a recorded failure.
class LiteRegFlowTest : public AppFlow {
protected:
    // Until the account library lists them itself.
    static void SetUpTestSuite() { RegisterLiteRegComponents(); }
    std::vector<std::string> LaunchSettings() const override { return {"scaffold.viewAfterSplash=WorldMap"}; }

    // The popups close towards the world map: the tests start there, its first-visit cards seen.
    void LaunchToMap() {
        // Both cards are marked as seen through the launch callback. The wait below wants a map
        // without any open popup, and a card would keep one open.
        Launch([] {
            Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);
            Engine::PlayerPrefs::SetInt(ViewWorldMap::SEEN_FTUX_KEY, 1);
        });
        ASSERT_TRUE(RunUntil([] {
            return ViewManager::CurrentViewName() == ViewName::WorldMap && !ViewManager::CurrentlyTransitioning() &&
                   PopupManager::Active() && PopupManager::Active()->OpenPopups().empty();
        }));
    }

    // The first open popup of the type, or null when there is none or no manager yet. The waits
    // use it in both directions, for a popup to come and for it to go.
    template <class T>
    static T* Open() {
        PopupManager* popups = PopupManager::Active();
        if (!popups) return nullptr;
        for (IPopup* popup : popups->OpenPopups())
            if (auto* found = dynamic_cast<T*>(popup)) return found;
        return nullptr;
    }
    static PopupLiteReg* LiteReg() { return Open<PopupLiteReg>(); }
    static PopupEmailResetConfirm* EmailPopup() { return Open<PopupEmailResetConfirm>(); }

    // The state picks the page the popup opens on. No callback is passed, since the tests judge by
    // the popup itself and by what was sent.
    void ShowLiteReg(LiteRegState pState) {
        Mvc::Facade::Instance().SendNotification(
            Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP,
            Mvc::Body(std::make_shared<PopupLiteRegToken>(PopupName::PopupLiteReg, nullptr, pState)));
        ASSERT_TRUE(RunUntil([] { return LiteReg() && LiteReg()->InteractionsEnabled(); }, 10));
    }
    void Tap(Engine::GameObject* pObject) {
        ASSERT_NE(pObject, nullptr);
        // A request may still have its loading popup up. Waiting for it to go keeps the tap from
        // being sent while the app is still busy.
        ASSERT_TRUE(RunUntil([&] { return PopupManager::Active() && !AuthDataManager::Existing()->LoadingPopupToken(); }, 10));
        QelTest::TapObject(pObject);
        _app->StepFrame();
        _app->StepFrame();
    }
    // The tap gives the field the focus and the text goes to whatever has the focus. Nothing is
    // cleared first, so a second call goes on from the text already there.
    void Type(QelInputField* pField, const std::string& pText) {
        ASSERT_NE(pField, nullptr);
        Tap(pField->inputField()->gameObject());
        Engine::EventSystem::Instance().InjectText(pText);
        _app->StepFrame();
    }
    // Goes to whatever has the focus. Unlike Tap it does not wait for the loading popup, so a test
    // has to do that itself where it matters.
    void Key(Engine::Key pKey) {
        Engine::KeyEvent event;
        event.key = pKey;
        Engine::EventSystem::Instance().InjectKey(event);
        _app->StepFrame();
        _app->StepFrame();
    }
    // Null for a missing page, a missing node or a node that is no input field, so Type can report
    // all three in one place.
    static QelInputField* FieldOf(Engine::Component* pPage, const std::string& pName) {
        Engine::GameObject* node = pPage ? pPage->gameObject()->Find("Viewport/Content/" + pName) : nullptr;
        return node ? node->GetComponent<QelInputField>() : nullptr;
    }
    // Like FieldOf, but for the node itself, as with buttons, which are tapped and not typed into.
    static Engine::GameObject* Control(Engine::Component* pPage, const std::string& pName) {
        return pPage ? pPage->gameObject()->Find("Viewport/Content/" + pName) : nullptr;
    }
    int CountRequests(const std::string& pPrefix) const {
        int count = 0;
        // rfind with position 0 can match at the start only, so this tests for a prefix. The
        // comparison adds 1 or 0.
        for (const std::string& request : Requests()) count += request.rfind(pPrefix, 0) == 0;
        return count;
    }
    // Waits for the sign-in's answer: the popup gone or the service's message on a field.
    bool SignIn(const std::string& pEmail, const std::string& pPassword) {
        // Needs the popup open on its sign-in page. True means that the service has answered, not
        // that it let the member in: a wrong password gives true as well. False means that no
        // answer came in time.
        SignInPage* page = LiteReg()->GetSignInPage();
        Type(FieldOf(page, "Email"), pEmail);
        Type(FieldOf(page, "Password"), pPassword);
        // Counted just before the tap, because the log keeps earlier sign-ins. With one login
        // already listed, the wait below ends at the second.
        int before = CountRequests(LOGIN);
        Tap(Control(page, "ButtonSubmit"));
        return RunUntil([&] { return CountRequests(LOGIN) > before && !AuthDataManager::Existing()->LoadingPopupToken(); }, 10);
    }
    std::string Outbox() const {
        // The connection is encrypted and the certificate is checked against the service's own CA
        // file.
        httplib::SSLClient client("127.0.0.1", _service->Port());
        client.set_ca_cert_path(_service->CaFile().c_str());
        client.enable_server_certificate_verification(true);
        auto reply = client.Get("/outbox");
        // A failed request and a status other than 200 both give empty text, in which the callers'
        // searches find nothing.
        return reply && reply->status == 200 ? reply->body : std::string();
    }
    // No secret of the member in any line of the trace.
    void ExpectTraceClean(const std::vector<std::string>& pSecrets) const {
        // Lines still held in the buffer would otherwise be missed.
        Engine::Trace::Flush();
        for (const Json& line : Trace()) {
            std::string text = line.dump();
            // An empty secret is skipped: searching for empty text succeeds at position 0 of any
            // line and would fail the test without cause.
            for (const std::string& secret : pSecrets)
                if (!secret.empty()) {
                    EXPECT_EQ(text.find(secret), std::string::npos) << text;
                }
        }
    }
};

// One member passes through both ways in. The login notification is counted after each, 1 after
// the sign-up and 2 after the sign-in, which shows that signing up signs in as well.
TEST_F(LiteRegFlowTest, AMemberSignsUpThroughTheFieldsThenSignsOutAndInAgain) {
    LaunchToMap();
    const std::string email = QelApiTest::UniqueEmail("litereg");
    ShowLiteReg(LiteRegState::SignUp);
    SignUpPage* page = LiteReg()->GetSignUpPage();
    ASSERT_TRUE(page->gameObject()->activeInHierarchy());
    EXPECT_FALSE(FieldOf(page, "ConfirmEmail")->gameObject()->activeInHierarchy());
    Type(FieldOf(page, "FirstName"), "Ada");
    Type(FieldOf(page, "LastName"), "Lovelace");
    Type(FieldOf(page, "Email"), email);
    Type(FieldOf(page, "Password"), PASSWORD);
    // Compares the text drawn on the screen, not the field's value, which has to remain the real
    // password.
    EXPECT_EQ(FieldOf(page, "Password")->inputField()->textComponent()->text().find(PASSWORD), std::string::npos)
        << "the password field shows bullets";
    Tap(Control(page, "ButtonSubmit"));
    ASSERT_TRUE(RunUntil([] { return LiteReg() == nullptr; }, 10)) << "an accepted sign-up closes the popup";

    // Exactly one accepted request, so a single tap has not sent the form twice.
    EXPECT_EQ(CountRequests(SIGN_UP + " 200"), 1);
    AuthDataManager* api = AuthDataManager::Existing();
    ASSERT_NE(api->GetMemberDetails(), nullptr);
    EXPECT_EQ(api->GetMemberDetails()->RegLevel, "MiniRegPlus");
    EXPECT_EQ(NotificationsSent(Notifications::QEL_PLAYER_LOGIN), 1u);
    // Copied while the member is signed in, for the search through the trace at the end, which
    // comes after the logout.
    const std::string gmt = api->GMT(), emh = api->EMH();

    api->Logout();
    // Logging out takes some frames. The popup is opened again once the details are gone and the
    // client has nothing left to do.
    ASSERT_TRUE(RunUntil([&] { return api->GetMemberDetails() == nullptr && api->IsIdle(); }, 10));
    ShowLiteReg(LiteRegState::SignIn);
    ASSERT_TRUE(SignIn(email, PASSWORD));
    ASSERT_TRUE(RunUntil([] { return LiteReg() == nullptr; }, 10));
    ASSERT_NE(api->GetMemberDetails(), nullptr);
    EXPECT_EQ(api->GetMemberDetails()->Email, email);
    EXPECT_EQ(api->CheckRegLevel(), 2) << "the service knows the member at MiniRegPlus";
    // The accepted sign-in is kept for the next start. The test with the wrong password expects
    // the opposite.
    EXPECT_TRUE(StoredCredentials::SignInAtStart());
    EXPECT_EQ(NotificationsSent(Notifications::QEL_PLAYER_LOGIN), 2u);
    ExpectTraceClean({PASSWORD, gmt, emh});
}

// The member is created at the service directly, so the address is known there and only the
// password is wrong.
TEST_F(LiteRegFlowTest, AWrongPasswordShowsTheServicesMessageOnThePasswordFieldAndSignsNobodyIn) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("wrongpw"));
    LaunchToMap();
    ShowLiteReg(LiteRegState::SignIn);
    SignInPage* page = LiteReg()->GetSignInPage();
    QelInputField* password = FieldOf(page, "Password");
    // As on the desktop: Tab to the next field, Enter sends the page.
    Type(FieldOf(page, "Email"), member.Email);
    // Tab moves the focus, so the text is injected without a tap on the password field. The check
    // of its input shows that it arrived there.
    Key(Engine::Key::Tab);
    Engine::EventSystem::Instance().InjectText("not-the-password");
    _app->StepFrame();
    EXPECT_EQ(password->Input(), "not-the-password");
    Key(Engine::Key::Enter);
    // The refusal comes with status 200 and its message in the answer, so the request alone does
    // not prove it. The mark on the field has to be there too.
    ASSERT_TRUE(RunUntil([&] { return CountRequests(LOGIN + " 200") == 1 && password->isError(); }, 10));
    EXPECT_TRUE(password->ErrorLineShown());
    EXPECT_EQ(password->ErrorLine(), "The e-mail address or password you entered is incorrect.");
    EXPECT_EQ(NotificationsSent(Notifications::QEL_PLAYER_LOGIN), 0u);
    EXPECT_EQ(AuthDataManager::Existing()->GetMemberDetails(), nullptr);
    EXPECT_FALSE(StoredCredentials::SignInAtStart());
    // Neither the password that was typed nor the right one may appear in the trace.
    ExpectTraceClean({"not-the-password", member.Password});

    // Escape is the close control: closed, and the map asked to reload its data.
    const uint64_t reloads = NotificationsSent(Notifications::QEL_LOAD_GAME_DATA);
    // With one popup left, Escape can only concern the registration popup. Key would not wait for
    // this.
    ASSERT_TRUE(RunUntil([] { return PopupManager::Active()->OpenPopups().size() == 1; }, 5)) << "the loading popup gone";
    Key(Engine::Key::Escape);
    ASSERT_TRUE(RunUntil([] { return LiteReg() == nullptr; }, 5));
    EXPECT_EQ(NotificationsSent(Notifications::QEL_LOAD_GAME_DATA), reloads + 1);
}

// Checks the app's own test of the name, made before anything is sent. The other fields stay
// empty, so what is looked at is the first name alone.
TEST_F(LiteRegFlowTest, AOneLetterFirstNameIsRedAndSendsNothingUntilTheNextKeystroke) {
    LaunchToMap();
    ShowLiteReg(LiteRegState::SignUp);
    SignUpPage* page = LiteReg()->GetSignUpPage();
    QelInputField* first = FieldOf(page, "FirstName");
    Type(first, "a");
    Tap(Control(page, "ButtonSubmit"));
    _app->StepFrame();
    EXPECT_TRUE(first->isError());
    EXPECT_TRUE(first->ErrorLineShown());
    // Without a status in the prefix a refused request would count as well, so zero means that
    // none was sent.
    EXPECT_EQ(CountRequests(SIGN_UP), 0);

    // The field now holds "ad". The mark has to go with the typing itself, before the form is sent
    // again.
    Type(first, "d");
    EXPECT_FALSE(first->isError()) << "the first keystroke clears the red";
    EXPECT_FALSE(first->ErrorLineShown());
}

TEST_F(LiteRegFlowTest, TheVerificationMailOfASeededMemberIsOnTheOutboxAndItsLinkLetsTheMemberIn) {
    // Belongs to a member the service already has, so the file's PASSWORD does not apply.
    const std::string email = "verify@qelworld.test", password = "Explorer#2024";
    LaunchToMap();
    ShowLiteReg(LiteRegState::SignIn);
    // The service has answered, but the member is not in yet: the next wait sees the popups change
    // places.
    ASSERT_TRUE(SignIn(email, password));
    ASSERT_TRUE(RunUntil([] { return LiteReg() == nullptr && EmailPopup() && EmailPopup()->InteractionsEnabled(); }, 10))
        << "a member who must verify is handed to the e-mail popup";
    PopupEmailResetConfirm* popup = EmailPopup();
    ASSERT_NE(popup->Data(), nullptr);
    EXPECT_EQ(popup->Data()->Type, EmailResetToken::EmailType::VERIFY);
    // The popup has two states. It first offers to send the mail, without a resend button, and
    // after that it waits for the member and shows one.
    EXPECT_TRUE(popup->VerifyPromptFirst());
    EXPECT_FALSE(popup->gameObject()->Find("Panel/ButtonResend")->activeSelf());

    // The same button does two things. Here it sends the mail and moves on to the second state,
    // further down it closes the popup.
    Tap(popup->gameObject()->Find("Panel/ButtonContinue"));
    ASSERT_TRUE(RunUntil([&] { return !popup->VerifyPromptFirst(); }, 10));
    EXPECT_TRUE(popup->gameObject()->Find("Panel/ButtonResend")->activeSelf());
    EXPECT_EQ(CountRequests("POST /v8/email/initverify 200"), 1);

    std::smatch link;
    const std::string outbox = Outbox();
    ASSERT_TRUE(std::regex_search(outbox, link, std::regex("href=\"https://[^/\"]+(/email/verify\\?token=[^\"]+)\"")))
        << outbox;
    httplib::SSLClient client("127.0.0.1", _service->Port());
    client.set_ca_cert_path(_service->CaFile().c_str());
    client.enable_server_certificate_verification(true);
    // Opens the link outside the app, as a mail program's browser would. The app learns of it
    // through the next sign-in.
    auto verified = client.Get(link[1].str());
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->status, 200);

    Tap(popup->gameObject()->Find("Panel/ButtonContinue"));
    ASSERT_TRUE(RunUntil([] { return EmailPopup() == nullptr; }, 10)) << "continue in the check state closes";
    ShowLiteReg(LiteRegState::SignIn);
    ASSERT_TRUE(SignIn(email, password));
    ASSERT_TRUE(RunUntil([] { return LiteReg() == nullptr; }, 10));
    ASSERT_NE(AuthDataManager::Existing()->GetMemberDetails(), nullptr);
    EXPECT_EQ(AuthDataManager::Existing()->GetMemberDetails()->Email, email);
    // Cuts the token out after the first equals sign, so "/email/verify?token=abc" gives "abc". It
    // must not appear in the trace any more than the password.
    ExpectTraceClean({password, link[1].str().substr(link[1].str().find('=') + 1)});
}

// Two members with different gaps go through one launch: the first lacks names, the second a
// password. The logout between them makes room for the second sign-in.
TEST_F(LiteRegFlowTest, ASeededMiniRegMemberCompletesTheNamesAndASilverMemberIsOfferedThePasswordMail) {
    LaunchToMap();
    ShowLiteReg(LiteRegState::SignIn);
    ASSERT_TRUE(SignIn("names@qelworld.test", "Explorer#2024"));
    // The popup does not close after this sign-in but changes to the names page, although the
    // login notification has already gone out.
    ASSERT_TRUE(RunUntil([] { return LiteReg() && LiteReg()->Mode() == LiteRegState::MiniRegPatch; }, 5));
    EXPECT_EQ(NotificationsSent(Notifications::QEL_PLAYER_LOGIN), 1u) << "signed in, names still missing";
    EXPECT_FALSE(LiteReg()->gameObject()->Find("Panel/TabSignIn")->activeSelf());
    MiniRegUserPage* names = LiteReg()->GetMiniRegUserPage();
    Type(FieldOf(names, "FirstName"), "Robin");
    Type(FieldOf(names, "LastName"), "Hale");
    Tap(Control(names, "ButtonSubmit"));
    ASSERT_TRUE(RunUntil([] { return LiteReg() == nullptr; }, 10));
    EXPECT_EQ(CountRequests("PATCH /v8/registration/mini 200"), 1);
    // The names raise the member to level 2, the one the service calls "MiniRegPlus".
    EXPECT_EQ(AuthDataManager::Existing()->CheckRegLevel(), 2);

    AuthDataManager::Existing()->Logout();
    ShowLiteReg(LiteRegState::SignIn);
    // The password does not matter here: this member is answered with the page for a known
    // address.
    ASSERT_TRUE(SignIn("silver@qelworld.test", "anything"));
    ASSERT_TRUE(RunUntil([] { return LiteReg()->Mode() == LiteRegState::EmailExists; }, 5));
    QelInputField* email = FieldOf(LiteReg()->GetEmailExistsPage(), "Email");
    // A wait of its own, since the mark on the field may come after the change of page.
    ASSERT_TRUE(RunUntil([&] { return email->isError(); }, 2));
    EXPECT_EQ(email->Input(), "silver@qelworld.test");
    EXPECT_FALSE(email->ErrorLine().empty()) << "the service's message for the e-mail field";
    Tap(Control(LiteReg()->GetEmailExistsPage(), "ButtonContinue"));
    ASSERT_TRUE(RunUntil([] { return EmailPopup() && EmailPopup()->InteractionsEnabled(); }, 10));
    // The third kind of mail in these tests, next to VERIFY and RESET. Its text is looked for in
    // the outbox below.
    EXPECT_EQ(EmailPopup()->Data()->Type, EmailResetToken::EmailType::MANDATE);
    Tap(EmailPopup()->gameObject()->Find("Panel/ButtonContinue"));
    ASSERT_TRUE(RunUntil([] { return !EmailPopup()->VerifyPromptFirst(); }, 10));
    EXPECT_NE(Outbox().find("Create your QEL World password"), std::string::npos);
}

// The first mail has to go out while the service still runs, because the resend button belongs to
// the state after it.
TEST_F(LiteRegFlowTest, ResendWithTheServiceStoppedShowsTheErrorDialogAndStaysOnTheForm) {
    LaunchToMap();
    ShowLiteReg(LiteRegState::SignIn);
    Tap(Control(LiteReg()->GetSignInPage(), "ButtonForgot"));
    // Checked without a wait: the frames stepped by the tap are enough for the change of page.
    ASSERT_EQ(LiteReg()->Mode(), LiteRegState::ForgotPassword);
    Type(FieldOf(LiteReg()->GetForgotPasswordPage(), "Email"), "player@qelworld.test");
    Tap(Control(LiteReg()->GetForgotPasswordPage(), "ButtonContinue"));
    ASSERT_TRUE(RunUntil([] { return EmailPopup() && EmailPopup()->InteractionsEnabled(); }, 10));
    PopupEmailResetConfirm* popup = EmailPopup();
    EXPECT_EQ(popup->Data()->Type, EmailResetToken::EmailType::RESET);
    Tap(popup->gameObject()->Find("Panel/ButtonContinue"));
    ASSERT_TRUE(RunUntil([&] { return !popup->VerifyPromptFirst(); }, 10));

    // From here on requests fail, so the resend is the one that meets the stopped service.
    _service->Stop();
    Tap(popup->gameObject()->Find("Panel/ButtonResend"));
    ASSERT_TRUE(RunUntil([] { return Open<PopupModal>() != nullptr; }, 30)) << "the error dialog";
    // Reads the message from the trace, where the dialog's text is recorded, and compares it with
    // the app's own constant.
    EXPECT_GE(Find("popup", "text", ServiceError::CONNECTION_TEXT), 0);
    EXPECT_EQ(EmailPopup(), popup) << "the e-mail popup stays";
    // The failed request must also have ended the sending state, not just opened the dialog.
    EXPECT_FALSE(popup->Sending());
    EXPECT_TRUE(popup->gameObject()->Find("Panel/ButtonResend")->activeSelf()) << "so the member can try again";
}

}  // namespace
