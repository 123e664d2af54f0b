// Full registration in the booted app against the real service, for a member who signed up
// ("MiniRegPlus") and signed in: the date wheels choose the date of birth, "12 elm street" comes
// back with the service's normalised address as a suggestion, tapping it fills the five address
// fields, and the second submission makes the member "FullReg" at the service. With the service
// gone the error dialog opens over the form, without an auth ticket nothing is sent, and the close
// button answers Close and leads on to the map.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/PopupDateSelection.h"
#include "app/account/PopupFullReg.h"
#include "app/account/QelButton.h"
#include "app/account/QelDropDown.h"
#include "app/account/QelInputField.h"
#include "app/account/RegisterPage.h"
#include "app/account/ScrollingSelector.h"
#include "app/account/SuggestionTextButton.h"
#include "app/api/AuthDataManager.h"
#include "app/frame/AnalyticsToken.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/popups/PopupManager.h"
#include "app/popups/PopupModal.h"
#include "app/views/ViewManager.h"
#include "engine/app/Presentation.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTree.h"
#include "mvc/Facade.h"
#include "mvc/Mediator.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/Pointer.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;
using Code = FieldCodes::FieldCode;

namespace {

// Drives the registration popup by pointer, key and text events, stepping the app frame by frame,
// and checks the outcome in the page, in the answers the popup gives, in the app's request log and
// at the service itself. Each test signs a member up and in before the launch, runs to the home
// view and then opens the form. Opening it stores the popup in the fixture, and the helpers that
// scroll, type or read the page go through that pointer, so they must come after it. Popups are
// looked up by type in the manager's open list, where null means closed.
template <class T>
T* FullRegOpenPopup() {
    PopupManager* popups = PopupManager::Active();
    // Waits poll this from the first frame on, so a manager that does not exist yet counts as "not
    // open" rather than as an error.
    if (!popups) return nullptr;
    for (IPopup* popup : popups->OpenPopups())
        if (auto* found = dynamic_cast<T*>(popup)) return found;
    return nullptr;
}

// Every usage event the app tracks, as "name" or "name Name=value".
class FullRegEvents : public Mvc::Mediator {
public:
    // The name is the key for taking the mediator out of the facade again at the end of the test.
    FullRegEvents() : Mediator("FullRegFlowTest.Events") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {Notifications::TRACK_EVENT};
    }
    // Keeps a token when "FullReg" stands anywhere in its name, so "FirstTimeUser_FullReg" is
    // recorded along with "FullReg_Shown". A body of another type is passed over.
    void HandleNotification(Mvc::Notification& pNotification) override {
        auto token = pNotification.GetBody().As<AnalyticsToken>();
        if (!token || token->Name.find("FullReg") == std::string::npos) return;
        std::string line = token->Name;
        // Parameters are optional. With Name set to SweepstakesEntry, "FullReg_Shown" becomes
        // "FullReg_Shown Name=SweepstakesEntry", the form the expected list is written in.
        if (token->Parameters)
            for (const auto& [key, value] : *token->Parameters) line += " " + key + "=" + value;
        events.push_back(line);
    }
    std::vector<std::string> events;
};

// Adds the form's helpers to the booted app. A helper that scrolls or reads the page dereferences
// _popup, so OpenForm has to have succeeded before it is called.
class FullRegFlowTest : public AppFlow {
protected:
    // A day in 2026: the picker's newest year is 2016.
    std::vector<std::string> LaunchSettings() const override {
        // The dates expected on the wheels rest on this fixed start. With the machine's own clock
        // they would shift from year to year.
        return {"clock.utcStart=2026-06-15T12:00:00Z"};
    }

    // Injected input shows its effect once the app has stepped. DragWheel passes 1 where it wants
    // a single frame between pointer events.
    void Step(int pFrames = 2) {
        for (int i = 0; i < pFrames; ++i) _app->StepFrame();
    }
    // A null node ends the tap here with a recorded failure instead of being dereferenced.
    void Tap(const Engine::GameObject* pNode) {
        ASSERT_NE(pNode, nullptr);
        QelTest::TapObject(pNode);
        Step();
    }
    // Scrolls the form until the node's middle is at the middle of the form.
    void ShowInForm(const Engine::GameObject* pNode) {
        // A tap is sent to the node's place on the screen, so a control scrolled out of the
        // viewport has to be brought into it first.
        auto* scroll = _popup->gameObject()->Find("Panel/Form")->GetComponent<Engine::ScrollRect>();
        float form = Engine::Screen::TargetToCanvas(Engine::UiTree::ScreenCenter(scroll->viewport())).y;
        float node = Engine::Screen::TargetToCanvas(Engine::UiTree::ScreenCenter(pNode)).y;
        // Both middles are in canvas units, so their difference is the way the content has to go.
        // With the form's middle at 500 and the node's at 200 the content moves by +300, which
        // puts the node at 500.
        scroll->MoveContent({0, form - node});
        Step();
    }
    // Goes the way of a keyboard: scroll to the field, tap it for the focus, then send the text to
    // whatever has the focus. ForceInput, used elsewhere in the tests, skips all of that.
    void TypeInto(Code pCode, const std::string& pText) {
        auto* field = dynamic_cast<QelInputField*>(Page()->Fields().Field(pCode));
        ASSERT_NE(field, nullptr);
        ShowInForm(field->gameObject());
        Tap(field->inputField()->gameObject());
        Engine::EventSystem::Instance().InjectText(pText);
        Step();
    }
    // A finger on the wheel moved by pPixels (y down) in steps of 10 pixels, resting, lifted.
    void DragWheel(ScrollingSelector* pWheel, float pPixels) {
        Engine::Vec2 at = Engine::UiTree::ScreenCenter(pWheel->gameObject());
        QelTest::SendPointer(Engine::PointerAction::Down, at);
        Step(1);
        // The sign of pPixels picks the direction and its size the number of moves: 50 gives five
        // moves of 10. A size that is no multiple of 10 is rounded up, so 45 also travels 50.
        for (float moved = 0; moved < std::abs(pPixels); moved += 10) {
            at.y += pPixels > 0 ? 10 : -10;
            QelTest::SendPointer(Engine::PointerAction::Move, at);
            Step(1);
        }
        // The rest keeps the last move and the lift from falling on neighbouring frames.
        Step(2);
        QelTest::SendPointer(Engine::PointerAction::Up, at);
        Step(1);
    }
    RegisterPage* Page() const { return _popup->Page(); }
    // The field holds references to its buttons, not the buttons themselves. One whose button is
    // gone gives null and is left out, so an empty result means that no live suggestion is there.
    std::vector<std::string> Suggestions() const {
        std::vector<std::string> texts;
        for (const auto& button : Page()->Fields().Field(Code::AddressLine1)->Suggestions())
            if (SuggestionTextButton* live = button.Get()) texts.push_back(live->text()->text());
        return texts;
    }
    // The pictures are for looking at and are compared with nothing. A test fails here only when
    // saving fails, and even then it runs on, because the check is an EXPECT.
    void Shot(const std::string& pName) {
        std::filesystem::create_directories(std::string(QEL_BINARY_DIR) + "/fullreg-shots");
        std::string error;
        EXPECT_TRUE(Engine::ActiveRenderer()->SaveScreenshot(
            std::string(QEL_BINARY_DIR) + "/fullreg-shots/" + pName, &error))
            << error;
    }
    // The member's level as the service reports it at a fresh sign-in.
    std::string LevelAtService(const QelApiTest::Member& pMember) {
        // Asks the service directly, past the app and its stored sign-in, so the result shows what
        // the service has kept and not what the app believes.
        std::string reply;
        nlohmann::json login = {{"Em", pMember.Email}, {"Password", pMember.Password}};
        // Failures come back as text that equals no level, so the caller's comparison fails and
        // prints the cause.
        if (_service->Post("auth/login", login.dump(), &reply) != 200) return "no answer";
        auto json = nlohmann::json::parse(reply, nullptr, false);
        return json.value("/Details/MemberDetailStatusResponse/MemberDetailResponse/RegLevel"_json_pointer,
                          std::string("unreadable"));
    }

    // Asks for the popup as the entry flow does; its answers (response values) go to _answers.
    void OpenForm() {
        // The callback runs when the popup answers and appends to _answers, so a test can check
        // both the value and how often an answer came. A body without an int is recorded as -1.
        auto token =
            std::make_shared<PopupToken>(PopupName::PopupFullReg, [this](std::shared_ptr<PopupToken> pToken) {
                const int* value = pToken->ResponseBody.AsInt();
                _answers.push_back(value ? *value : -1);
            });
        Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP,
                                                 Mvc::Body(token));
        // The condition also assigns _popup, anew at each poll. It waits for the popup to take
        // input, not merely to be open, so that the first tap afterwards reaches a form that
        // reacts.
        ASSERT_TRUE(RunUntil(
            [this] { return (_popup = FullRegOpenPopup<PopupFullReg>()) && _popup->InteractionsEnabled(); },
            10));
    }
    // A form the service takes as it is.
    void FillValidForm() {
        // The address is already in the service's own spelling, so there is no suggestion to take
        // over first and one submission is enough. The date is month/day/year: 07/04/1990 is the
        // 4th of July.
        Page()->TitleDropdown()->ForceInput("Mr.");
        Page()->Fields().Field(Code::AddressLine1)->ForceInput("12 ELM ST");
        Page()->Fields().Field(Code::City)->ForceInput("SPRINGFIELD");
        Page()->StateDropdown()->ForceInput("IL");
        Page()->Fields().Field(Code::ZipCode)->ForceInput("62701");
        Page()->DobField()->ForceInput("07/04/1990");
    }
    void SubmitForm() {
        ShowInForm(Page()->SubmitButton()->gameObject());
        Tap(Page()->SubmitButton()->gameObject());
    }

    // Not owned. Once the popup has closed the tests no longer go through it but ask
    // FullRegOpenPopup.
    PopupFullReg* _popup = nullptr;
    // Response values in the order they came. Empty means that the popup has not answered yet.
    std::vector<int> _answers;
};

// Two submissions of one form: the first is answered with a suggestion, the second completes the
// registration. The sign-in comes before the launch and is remembered, so the booted app holds the
// auth ticket that an update needs.
TEST_F(FullRegFlowTest, TheServicesAddressIsOfferedTakenOverAndTheMemberIsFullyRegistered) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("fullreg"));
    ASSERT_EQ(member.RegLevel, "MiniRegPlus");
    std::string out;
    ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out),
              0)
        << out;
    auto events = std::make_shared<FullRegEvents>();
    // The launch callback registers the mediator, while the local pointer keeps it readable until
    // the list is compared at the end.
    Launch([&] { Mvc::Facade::Instance().RegisterMediator(events); });
    ASSERT_TRUE(RunToHome());
    ASSERT_TRUE(AuthDataManager::Existing()->HasAuthTicket());

    // Becomes the Name parameter of the tracked events. It has to be set before the form opens,
    // since "FullReg_Shown" already carries it.
    PopupFullReg::SetAccessPath("SweepstakesEntry");
    OpenForm();
    // Nothing has been typed yet, so both names come from the signed-in member.
    EXPECT_EQ(Page()->GreetingText(), "Hello, Ada!");
    EXPECT_EQ(Page()->LastNameText(), "Lovelace");

    // The date of birth on the wheels: the day and the month dragged one down, the year taken
    // back ten with the arrow keys.
    Shot("form.png");
    ShowInForm(Page()->DobSelector()->gameObject());
    Tap(Page()->DobSelector()->gameObject());
    PopupDateSelection* picker = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] { return (picker = FullRegOpenPopup<PopupDateSelection>()) && picker->InteractionsEnabled(); },
        10));
    EXPECT_EQ(picker->HeaderString(), "31 December 2016");
    // A drag of 50 pixels down takes a wheel one entry back, here from 31 to 30. The day goes
    // first, while December is still chosen, because November has no 31st and the result should
    // not depend on how the picker treats such a date.
    DragWheel(picker->DaySelector(), 50);
    DragWheel(picker->MonthSelector(), 50);
    // The tap gives the year wheel the focus for the keys. Each Down key takes one year off, so
    // ten of them lead from 2016 to 2006.
    Tap(picker->YearSelector()->gameObject());
    for (int i = 0; i < 10; ++i) {
        Engine::KeyEvent down;
        down.key = Engine::Key::Down;
        Engine::EventSystem::Instance().InjectKey(down);
        Step(1);
    }
    EXPECT_EQ(picker->HeaderString(), "30 November 2006");
    Shot("date-wheels.png");
    Tap(picker->gameObject()->Find("Panel/Buttons/ButtonOK"));
    // The date is read from the page after the picker has gone: 30 November 2006 arrives there as
    // "11/30/2006".
    ASSERT_TRUE(RunUntil([] { return FullRegOpenPopup<PopupDateSelection>() == nullptr; }, 10));
    EXPECT_EQ(Page()->DOB(), "11/30/2006");

    // The address as a member types it.
    Page()->TitleDropdown()->dropdown()->SetValue(2);  // Ms.
    // Lower case and the written-out "street" differ from the service's spelling on purpose. The
    // normalised address would leave nothing to suggest.
    TypeInto(Code::AddressLine1, "12 elm street");
    TypeInto(Code::City, "springfield");
    Page()->StateDropdown()->ForceInput("IL");
    TypeInto(Code::ZipCode, "62701");
    // One scroll serves two taps: with the submit button in the middle of the form, the opt-in
    // above it must be in view as well.
    ShowInForm(Page()->SubmitButton()->gameObject());
    Tap(_popup->gameObject()->Find("Panel/Form/Viewport/Content/QelOptIn"));
    EXPECT_TRUE(Page()->QELToggled());
    Shot("form-end.png");
    Tap(Page()->SubmitButton()->gameObject());
    ASSERT_TRUE(RunUntil([this] { return !Suggestions().empty(); }, 10)) << "the service offers its address";
    // One button, its text in three lines: street, then city and state, then zip code.
    EXPECT_EQ(Suggestions(), std::vector<std::string>{"12 ELM ST\nSPRINGFIELD, IL\n62701"});
    // The address field is marked, but the general address message stays hidden, since there is a
    // suggestion to offer.
    EXPECT_TRUE(Page()->Fields().Field(Code::AddressLine1)->isError());
    EXPECT_FALSE(Page()->GenericAddressErrorShown());
    ShowInForm(Page()->Fields().Field(Code::AddressLine1)->gameObject());
    Shot("address-suggestion.png");

    Tap(Page()->Fields().Field(Code::AddressLine1)->Suggestions().front().Get()->gameObject());
    EXPECT_EQ(Page()->Address1(), "12 ELM ST");
    EXPECT_EQ(Page()->Address2(), "");
    EXPECT_EQ(Page()->City(), "SPRINGFIELD");
    EXPECT_EQ(Page()->State(), "IL");
    EXPECT_EQ(Page()->ZipCode(), "62701");

    ShowInForm(Page()->SubmitButton()->gameObject());
    Tap(Page()->SubmitButton()->gameObject());
    ASSERT_TRUE(RunUntil([] { return FullRegOpenPopup<PopupFullReg>() == nullptr; }, 10));
    // Exactly one answer: the first submission, which ended in a suggestion, must not have
    // answered the caller.
    EXPECT_EQ(_answers, std::vector<int>{static_cast<int>(PopupModalToken::Response::Positive)});
    // The app's own idea of the level comes first, 3 for "FullReg", and then the service's. Either
    // could be right without the other.
    EXPECT_EQ(AuthDataManager::Existing()->CheckRegLevel(), 3);
    EXPECT_EQ(LevelAtService(member), "FullReg");

    std::vector<std::string> updates;
    for (const std::string& request : Requests())
        if (request.find("updatemember") != std::string::npos) updates.push_back(request);
    // The submission that brought the suggestion also ends with status 200, so the status does not
    // tell the two apart. The level checked above does.
    EXPECT_EQ(updates, (std::vector<std::string>{"PUT /v8/registration/updatemember 200",
                                                 "PUT /v8/registration/updatemember 200"}));
    // The order counts, and "FullReg_Complete" stands there once although the form was sent twice.
    EXPECT_EQ(events->events,
              (std::vector<std::string>{"FullReg_Shown Name=SweepstakesEntry",
                                        "FullReg_Complete Name=SweepstakesEntry", "FirstTimeUser_FullReg",
                                        "FullReg_Dismissed Name=SweepstakesEntry"}));
    // The facade is shared, so the mediator is taken out rather than left registered after the
    // test.
    Mvc::Facade::Instance().RemoveMediator(events->GetName());
}

// The service has to live through sign-in, launch and filling, and is killed just before the
// submission, so the update is the request that fails.
TEST_F(FullRegFlowTest, WithTheServiceGoneTheErrorDialogOpensOverTheFormWhichStays) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("fullreg-down"));
    std::string out;
    ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out),
              0)
        << out;
    Launch();
    ASSERT_TRUE(RunToHome());
    OpenForm();
    FillValidForm();
    _service->Kill();
    SubmitForm();
    ASSERT_TRUE(RunUntil([] { return FullRegOpenPopup<PopupModal>() != nullptr; }, 30));
    // The texts are read from the dialog's token, not from the labels on the screen.
    auto dialog = std::dynamic_pointer_cast<PopupModalToken>(FullRegOpenPopup<PopupModal>()->Token());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->questionLabel, "Error!");
    EXPECT_EQ(dialog->detailsLabel, "There was an error communicating to the server. Please try again.");
    // Comparing with _popup shows that it is the same form, not one closed and opened again.
    EXPECT_EQ(FullRegOpenPopup<PopupFullReg>(), _popup) << "the form stays for another try";
    EXPECT_EQ(Page()->Address1(), "12 ELM ST");
    // The caller has heard nothing, since the form is still waiting for the member, and the level
    // stays at 2.
    EXPECT_TRUE(_answers.empty());
    EXPECT_EQ(AuthDataManager::Existing()->CheckRegLevel(), 2);
}

// The login leaves out --remember, and that alone sets this member apart from those of the other
// tests.
TEST_F(FullRegFlowTest, WithoutAnAuthTicketNothingIsSentAndTheMemberIsAskedToSignIn) {
    // Signed in from the stored member identifiers alone: member details, no ticket.
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("fullreg-noticket"));
    std::string out;
    ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password}, &out), 0) << out;
    Launch();
    ASSERT_TRUE(RunToHome());
    // An ASSERT, because with a ticket the rest of the test would check an ordinary registration.
    ASSERT_FALSE(AuthDataManager::Existing()->HasAuthTicket());
    OpenForm();
    FillValidForm();
    SubmitForm();
    ASSERT_TRUE(RunUntil([] { return FullRegOpenPopup<PopupFullReg>() == nullptr; }, 10))
        << "every popup closes";
    // The sign-in popup is asked for (the API client's answer to a missing ticket).
    bool signIn = false;
    // Looks for a single trace line that is a request to load the popup "PopupLiteReg". Lines
    // without one of the keys read as empty text and do not match.
    for (const Json& line : Trace())
        signIn = signIn || (line.value("kind", "") == "notification" &&
                            line.value("name", "") == Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP &&
                            line.value("value", "") == "PopupLiteReg");
    EXPECT_TRUE(signIn);
    // Searched without a status, so even a refused update would show up here.
    for (const std::string& request : Requests())
        EXPECT_EQ(request.find("updatemember"), std::string::npos) << request;
    EXPECT_EQ(LevelAtService(member), "MiniRegPlus");
}

// Nothing is filled in, so the answer and the change of view come from the close button alone.
TEST_F(FullRegFlowTest, TheCloseButtonAnswersCloseAndLeadsFromHomeToTheMap) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("fullreg-close"));
    std::string out;
    ASSERT_EQ(Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out),
              0)
        << out;
    Launch();
    ASSERT_TRUE(RunToHome());
    OpenForm();
    // The button belongs to the panel, not to the scrolled form, so no scrolling is needed before
    // the tap.
    Tap(_popup->gameObject()->Find("Panel/ButtonClose"));
    ASSERT_TRUE(RunUntil([] { return FullRegOpenPopup<PopupFullReg>() == nullptr; }, 10));
    EXPECT_EQ(_answers, std::vector<int>{static_cast<int>(PopupModalToken::Response::Close)});
    // The view changes after the popup has gone, hence a second wait.
    EXPECT_TRUE(RunUntil([] { return ViewManager::CurrentViewName() == ViewName::WorldMap; }, 30));
}

}  // namespace
