// The message and question dialog: what it shows for its token, where its buttons sit, the
// answers it gives back, the tap beside it, and the desktop keys.
#include "tests/popups/PopupTestSupport.h"

#include <algorithm>
#include <optional>

#include "app/popups/PopupModal.h"
#include "engine/core/RectLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace PopupTest {
namespace {

using Response = PopupModalToken::Response;
using PopupModalTest = PopupAppTest;

// The two answer buttons share the Buttons row, while the close button hangs directly below the
// panel and takes no part in the row's layout.
const char* POSITIVE = "Panel/Buttons/ButtonPositive";
const char* NEGATIVE = "Panel/Buttons/ButtonNegative";
const char* CLOSE = "Panel/ButtonClose";

// What the requester's callback saw.
struct Answers {
    // A count and not a flag, so that a second answer to the same request shows up.
    int calls = 0;
    Mvc::Body body;
    bool animateOutBeforeCallback = false;
};

// Returns a callback that writes through the two raw pointers. Both objects must outlive the last
// moment at which the popup can answer, so each test closes its popup before its Answers goes out
// of scope.
PopupToken::OnResponse Recording(Answers* pAnswers, Recorder* pRecorder) {
    return [pAnswers, pRecorder](std::shared_ptr<PopupToken> pToken) {
        ++pAnswers->calls;
        pAnswers->body = pToken->ResponseBody;
        // Sampled while the callback runs: a count above zero means the popup had already finished
        // animating out when it answered. Reading the recorder after the test's tap could not tell
        // which came first.
        pAnswers->animateOutBeforeCallback =
            pRecorder->Count(N::POPUP_MANAGER_POPUP_ANIMATE_OUT_COMPLETE, pToken) > 0;
    };
}

TEST_F(PopupModalTest, ShowsTheTokensTextsAndOnlyTheButtonsItNames) {
    // An empty label means the button is not wanted, while the close button has a flag of its own.
    // The last row thus leaves close as the one button: positive '' and negative '' hide both
    // answers.
    struct Case {
        const char* positive;
        const char* negative;
        bool close;
        bool positiveShown, negativeShown;
    };
    const Case cases[] = {
        {"OK", "", true, true, false},
        {"YES", "NO", false, true, true},
        {"", "NO", false, false, true},
        {"", "", true, false, false},
    };
    for (const Case& c : cases) {
        auto token = Modal(c.positive, c.negative, c.close);
        OpenAndSettle(token);
        Popup* popup = Find(token);
        ASSERT_NE(popup, nullptr);
        SCOPED_TRACE(std::string("positive '") + c.positive + "', negative '" + c.negative + "'");
        EXPECT_EQ(TextAt(popup, "Panel/LabelQuestion"), "Sure?");
        EXPECT_EQ(TextAt(popup, "Panel/LabelDetails"), "Pick one.");
        EXPECT_EQ(ActiveAt(popup, POSITIVE), c.positiveShown);
        EXPECT_EQ(ActiveAt(popup, NEGATIVE), c.negativeShown);
        EXPECT_EQ(ActiveAt(popup, CLOSE), c.close);
        EXPECT_FALSE(ActiveAt(popup, "Panel/Icon")) << "no icon asked for";
        if (c.positiveShown) {
            EXPECT_EQ(TextAt(popup, std::string(POSITIVE) + "/Face/Label"), c.positive);
        }
        if (c.negativeShown) {
            EXPECT_EQ(TextAt(popup, std::string(NEGATIVE) + "/Face/Label"), c.negative);
        }
        // Clears the stack without pressing a button, which works for every row whatever buttons
        // it shows.
        Send(N::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL);
        Run(0.3);
    }
}

TEST_F(PopupModalTest, OneButtonIsCentredAndTwoSitSideBySideByHalfTheirWidth) {
    auto one = Modal("OK", "");
    OpenAndSettle(one);
    Engine::GameObject* alone = Node(Find(one), POSITIVE);
    // The offset is measured from the button's anchor, so zero means centred in the row.
    EXPECT_FLOAT_EQ(alone->rect().anchoredPosition.x, 0);
    Close(one);
    Run(0.3);

    auto two = Modal("YES", "NO");
    OpenAndSettle(two);
    Engine::GameObject* positive = Node(Find(two), POSITIVE);
    Engine::GameObject* negative = Node(Find(two), NEGATIVE);
    float width = Engine::RectLayout::Size(positive).x;
    // With a width of zero both expected offsets would be zero as well, and two buttons lying on
    // top of each other would pass.
    ASSERT_GT(width, 0);
    // Each button moves out by half of its own width, so their inner edges meet in the middle. A
    // button 200 wide sits at x = 100, and a negative one of the same width at x = -100.
    EXPECT_FLOAT_EQ(positive->rect().anchoredPosition.x, width / 2);
    EXPECT_FLOAT_EQ(negative->rect().anchoredPosition.x, -Engine::RectLayout::Size(negative).x / 2);
    // The offsets are local to each button's anchor. The screen centres confirm what the player
    // sees: negative on the left, positive on the right, on one line.
    Engine::Vec2 left = Engine::UiTree::ScreenCenter(negative);
    Engine::Vec2 right = Engine::UiTree::ScreenCenter(positive);
    EXPECT_LT(left.x, right.x);
    EXPECT_FLOAT_EQ(left.y, right.y);
}

TEST_F(PopupModalTest, AnIconIsShownOnlyWhenTheTokenGivesOne) {
    auto token = Modal("OK", "");
    token->iconSprite = "Common/icon_update";
    OpenAndSettle(token);
    Engine::GameObject* icon = Node(Find(token), "Panel/Icon");
    // The icon object may exist and still be hidden, so its active state is checked along with the
    // pointer before its Image is read.
    ASSERT_TRUE(icon && icon->activeInHierarchy());
    EXPECT_EQ(icon->GetComponent<Engine::Image>()->sprite(), "Common/icon_update");
}

TEST_F(PopupModalTest, EachButtonAnswersBeforeThePopupClosesAndASecondTapDoesNothing) {
    struct Case {
        const char* button;
        Response expected;
    };
    const Case cases[] = {
        {POSITIVE, Response::Positive}, {NEGATIVE, Response::Negative}, {CLOSE, Response::Close}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A fresh record per row. The callback keeps its address, and the popup is gone again by
        // the end of the row, when the record is destroyed.
        Answers answers;
        auto token = Modal("YES", "NO", true, Recording(&answers, _recorder.get()));
        OpenAndSettle(token);
        Engine::GameObject* button = Node(Find(token), c.button);
        ASSERT_NE(button, nullptr);
        // Passing false leaves the frame to the next Tap. If a frame ran in between, the popup
        // could already be closing and the guard against a second answer would not be tested.
        Tap(button, false);
        Tap(button);  // both taps are routed in the same frame
        EXPECT_EQ(answers.calls, 1);
        // The body holds the answer as an integer. The assertion stops the row before a missing
        // value is dereferenced on the next line.
        ASSERT_NE(answers.body.AsInt(), nullptr);
        EXPECT_EQ(*answers.body.AsInt(), static_cast<int>(c.expected));
        EXPECT_FALSE(answers.animateOutBeforeCallback) << "the answer comes before the popup starts to close";
        // In the order sent (the trace's), removal follows the end of the animate-out.
        std::vector<std::string> sent;
        for (const auto& line : TraceLines("notification")) sent.push_back(line.value("name", ""));
        // Searching from the back finds the latest animate-out, since the trace still holds the
        // notifications of earlier rows.
        auto animatedOut = std::find(sent.rbegin(), sent.rend(), N::POPUP_MANAGER_POPUP_ANIMATE_OUT_COMPLETE);
        ASSERT_NE(animatedOut, sent.rend());
        // The range from rbegin up to animatedOut covers what was sent after the animate-out. If
        // find returns animatedOut, the end of that range, no removal followed it.
        EXPECT_NE(std::find(sent.rbegin(), animatedOut, N::POPUP_MANAGER_REMOVED), animatedOut);
        // Gives a late second answer time to arrive before the count is checked again.
        Run(0.3);
        EXPECT_EQ(answers.calls, 1);
        EXPECT_EQ(PopupManager::ActivePopups(), 0);
    }
}

TEST_F(PopupModalTest, ATapBesideClosesOnlyWhenTheTokenAllowsIt) {
    const Engine::Vec2 corner{12, 12};

    Answers kept;
    auto stays = Modal("OK", "", false, Recording(&kept, _recorder.get()));
    OpenAndSettle(stays);
    TapAt(corner);
    Run(0.3);
    EXPECT_NE(Find(stays), nullptr) << "without the option a tap beside does nothing";
    EXPECT_EQ(kept.calls, 0);
    // This popup has to be gone before the next part, which taps the same corner and expects its
    // own popup to take the tap.
    Close(stays);
    Run(0.3);

    // The dialog's own close sends its answer: here none was chosen.
    Answers modal;
    auto dismissible = Modal("OK", "", false, Recording(&modal, _recorder.get()));
    dismissible->AllowDismissOutside = true;
    OpenAndSettle(dismissible);
    Engine::Button* outside = Find(dismissible)->ButtonOutside();
    ASSERT_NE(outside, nullptr);
    // Later siblings lie in front, so at index 0 the outside button receives just the taps that
    // the panel and its buttons do not take.
    EXPECT_EQ(outside->gameObject()->SiblingIndex(), 0) << "behind the popup's own content";
    TapAt(corner);
    Run(0.3);
    EXPECT_EQ(Find(dismissible), nullptr);
    EXPECT_EQ(modal.calls, 1);
    // One call with an empty body tells the requester that the dialog was dismissed. This differs
    // from the close button, which answers with Response::Close.
    EXPECT_TRUE(modal.body.IsNone());

    // The plain popup closes without answering.
    int plainCalls = 0;
    // The callback counts through a reference to a local, so the popup must be gone before the
    // test returns; the tap beside it sees to that.
    auto plain = std::make_shared<PopupToken>(PopupName::PopupLoading,
                                              [&](std::shared_ptr<PopupToken>) { ++plainCalls; });
    plain->AllowDismissOutside = true;
    OpenAndSettle(plain);
    TapAt(corner);
    Run(0.3);
    EXPECT_EQ(Find(plain), nullptr);
    EXPECT_EQ(plainCalls, 0);
}

TEST_F(PopupModalTest, EnterPressesThePositiveButtonAndEscapeTheCloseButtonElseTheNegativeOne) {
    // The rows also fix the precedence of Escape: with both a close and a negative button it
    // answers Close, with a negative button alone it answers Negative, and with neither it does
    // nothing.
    struct Case {
        const char* name;
        const char* positive;
        const char* negative;
        bool close;
        Engine::Key key;
        std::optional<Response> answer;  // none: the dialog stays open
    };
    const Case cases[] = {
        {"Enter", "OK", "", false, Engine::Key::Enter, Response::Positive},
        {"Enter beside a negative answer", "YES", "NO", true, Engine::Key::Enter, Response::Positive},
        {"Escape with a close button", "YES", "NO", true, Engine::Key::Escape, Response::Close},
        {"Escape as the desktop's cancel", "YES", "NO", false, Engine::Key::Escape, Response::Negative},
        {"Escape on a message that must be answered", "OK", "", false, Engine::Key::Escape, std::nullopt},
        {"Escape with no button at all", "", "", false, Engine::Key::Escape, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers answers;
        auto token = Modal(c.positive, c.negative, c.close, Recording(&answers, _recorder.get()));
        OpenAndSettle(token);
        Key(c.key);
        Run(0.3);
        // Without an expected answer the dialog must still be up, so it is closed by request for
        // the next row to start on an empty stack. The continue skips the checks below, which
        // expect it to be gone.
        if (!c.answer) {
            EXPECT_NE(Find(token), nullptr);
            EXPECT_EQ(answers.calls, 0);
            Close(token);
            Run(0.3);
            continue;
        }
        EXPECT_EQ(Find(token), nullptr);
        EXPECT_EQ(answers.calls, 1);
        ASSERT_NE(answers.body.AsInt(), nullptr);
        EXPECT_EQ(*answers.body.AsInt(), static_cast<int>(*c.answer));
    }
}

TEST_F(PopupModalTest, TheKeysActOnTheTopPopupOnly) {
    // Both records are declared before the popups open, because the bottom dialog stays up to the
    // end of the test and its callback still points at one of them.
    Answers lower, upper;
    auto bottom = Modal("OK", "", true, Recording(&lower, _recorder.get()));
    auto top = Modal("OK", "", true, Recording(&upper, _recorder.get()));
    OpenAndSettle(bottom);
    OpenAndSettle(top);
    // Both dialogs have a positive button that Enter could press, so the two counts show which of
    // them took the key.
    Key(Engine::Key::Enter);
    Run(0.2);
    EXPECT_EQ(upper.calls, 1);
    EXPECT_EQ(lower.calls, 0);
    EXPECT_NE(Find(bottom), nullptr);
}

TEST_F(PopupModalTest, ARequestWithoutADialogTokenStillOffersAWayOut) {
    // The token's name asks for the dialog but its class carries no texts or buttons. The dialog
    // reports this and falls back to showing its close button, so the player is not stuck behind
    // the blackout.
    auto plain = std::make_shared<PopupToken>(PopupName::PopupModal);
    OpenAndSettle(plain);
    Popup* popup = Find(plain);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Logged(Engine::LogLevel::Error, "PopupModal needs a PopupModalToken"));
    EXPECT_TRUE(ActiveAt(popup, CLOSE));
    Tap(Node(popup, CLOSE));
    Run(0.2);
    EXPECT_EQ(Find(plain), nullptr);
}

}  // namespace
}  // namespace PopupTest
