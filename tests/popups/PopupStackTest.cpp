// The popup manager in the running app: stacking with blackouts, the one visible blackout,
// closing in order, delayed and cancelled requests, preloading and pooling, failed templates.
#include "tests/popups/PopupTestSupport.h"

#include "app/popups/PopupMediator.h"

namespace PopupTest {
namespace {

// The opacity of a blackout at rest under the top popup. The fade test also uses it as the
// distance travelled, because the duration of a fade grows with the change in opacity.
constexpr float VISIBLE = 0.85f;

using PopupStackTest = PopupAppTest;

// A plain token without callback or texts, for the tests where the content of the popup does not
// matter.
std::shared_ptr<PopupToken> Loading() {
    return std::make_shared<PopupToken>(PopupName::PopupLoading);
}

TEST_F(PopupStackTest, OnlyTheTopBlackoutIsVisibleAndClosingTheTopBringsTheLowerOneBack) {
    auto first = Modal("OK", "");
    auto second = Modal("YES", "NO");
    OpenAndSettle(first);
    EXPECT_FLOAT_EQ(OpacityOf(first), VISIBLE);
    OpenAndSettle(second);
    EXPECT_FLOAT_EQ(OpacityOf(first), 0);
    EXPECT_FLOAT_EQ(OpacityOf(second), VISIBLE);
    EXPECT_EQ(PopupManager::ActivePopups(), 2);

    // The second blackout lies in front of the first popup, behind the second.
    Engine::GameObject* firstPopup = Find(first)->gameObject();
    Engine::GameObject* secondBlackout = BlackoutOf(second)->gameObject();
    Engine::GameObject* secondPopup = Find(second)->gameObject();
    // Sibling order is drawing order, so for popups opened one after the other the stack reads:
    // first popup, second blackout, second popup. The second blackout can then dim the first popup
    // and catch its taps.
    EXPECT_LT(firstPopup->SiblingIndex(), secondBlackout->SiblingIndex());
    EXPECT_LT(secondBlackout->SiblingIndex(), secondPopup->SiblingIndex());

    // The pointer is taken before the close and read after it. It stays valid because the first
    // popup, which holds this blackout, remains open.
    PopupBlackout* lowerBlackout = BlackoutOf(first);
    Close(second);
    // Half a second is enough for the upper popup to go and for the lower blackout to fade back
    // in, which takes about 0.21 s.
    Run(0.5);
    EXPECT_FLOAT_EQ(lowerBlackout->Opacity(), VISIBLE);
    EXPECT_EQ(Find(second), nullptr);
    EXPECT_EQ(PopupManager::ActivePopups(), 1);
    // One popup is still open, so the message about an empty stack must not come yet. It is
    // expected once, after the last removal.
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_REMOVED_ALL), 0);

    Close(first);
    Run(0.1);
    EXPECT_EQ(PopupManager::ActivePopups(), 0);
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_REMOVED_ALL), 1);
    EXPECT_GT(_recorder->IndexOf(N::POPUP_MANAGER_REMOVED_ALL),
              _recorder->IndexOf(N::POPUP_MANAGER_REMOVED, first));
}

TEST_F(PopupStackTest, ClosingALowerPopupFadesOnlyItsOwnBlackout) {
    auto lower = Modal("OK", "");
    auto top = Modal("OK", "");
    OpenAndSettle(lower);
    OpenAndSettle(top);
    // The top popup is not touched by this close: its blackout must keep full opacity, and the
    // manager must still name it as the top.
    Close(lower);
    Run(0.5);
    EXPECT_EQ(Find(lower), nullptr);
    EXPECT_FLOAT_EQ(OpacityOf(top), VISIBLE);
    EXPECT_EQ(Manager().TopPopup(), Find(top));
}

TEST_F(PopupStackTest, TheBlackoutFadesInOverItsShareOfAQuarterSecondOnAnEaseOut) {
    auto token = Modal("OK", "");
    Open(token);
    // Stops at the moment the popup is attached instead of letting it settle, because the fade has
    // to be measured from its start.
    ASSERT_TRUE(_app.RunUntil([&] { return _recorder->Count(N::POPUP_MANAGER_ADDED, token) > 0; }, 5));
    PopupBlackout* blackout = BlackoutOf(token);
    ASSERT_NE(blackout, nullptr);
    const double start = Engine::Time::realtimeSinceStartup();
    // Negative means not sampled yet, which keeps the condition in the loop from overwriting the
    // first sample.
    float half = -1;
    // The limit of one second ends the loop if the fade stalls; the check on the time taken then
    // fails instead of the test hanging.
    while (blackout->Opacity() < VISIBLE && Engine::Time::realtimeSinceStartup() - start < 1) {
        Frame();
        // The full fade takes 0.85 x 0.25 = 0.2125 s, so the sample is taken in the first frame at
        // or after 0.10625 s. A linear fade would be near 0.425 there, and an ease-out must be
        // above that.
        if (half < 0 && Engine::Time::realtimeSinceStartup() - start >= VISIBLE * 0.25 / 2)
            half = blackout->Opacity();
    }
    double took = Engine::Time::realtimeSinceStartup() - start;
    EXPECT_NEAR(took, VISIBLE * 0.25, 0.05) << "0 to 0.85 takes 0.85 x 0.25 s of the simulated clock";
    EXPECT_GT(half, VISIBLE / 2) << "ease-out: past half the way at half the time";
    EXPECT_LT(half, VISIBLE);

    // A fade to the opacity it already has takes no time.
    blackout->Fade(VISIBLE, 0, nullptr);
    EXPECT_FLOAT_EQ(blackout->Opacity(), VISIBLE);
    bool called = false;
    blackout->Fade(VISIBLE, 0, [&] { called = true; });
    EXPECT_TRUE(called);
}

TEST_F(PopupStackTest, TwoRequestsInOneFrameAttachBothBlackoutsBeforeEitherPopup) {
    auto first = Modal("OK", "");
    auto second = Modal("OK", "");
    Open(first);
    Open(second);
    // Both requests are still waiting: the popups are attached in a later frame, so the sender of
    // a request cannot rely on Find right after it.
    EXPECT_EQ(Manager().PendingCount(), 2u);
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_ADDED), 0) << "never attached inside the request";
    Run(0.5);
    ASSERT_NE(Find(first), nullptr);
    ASSERT_NE(Find(second), nullptr);
    // Blackouts are attached with the request and popups later, so the order here is blackout,
    // blackout, popup, popup. Requests made one after another interleave instead, as the first
    // test of this file shows.
    int firstBlackout = BlackoutOf(first)->gameObject()->SiblingIndex();
    int secondBlackout = BlackoutOf(second)->gameObject()->SiblingIndex();
    int firstPopup = Find(first)->gameObject()->SiblingIndex();
    int secondPopup = Find(second)->gameObject()->SiblingIndex();
    EXPECT_LT(firstBlackout, secondBlackout);
    EXPECT_LT(secondBlackout, firstPopup) << "the second blackout lies below the first popup";
    EXPECT_LT(firstPopup, secondPopup);
    EXPECT_FLOAT_EQ(OpacityOf(second), VISIBLE);
    EXPECT_FLOAT_EQ(OpacityOf(first), 0);
}

TEST_F(PopupStackTest, ADelayedRequestAttachesItsBlackoutAtOnceAndThePopupLater) {
    auto token = Modal("OK", "");
    token->SetDelayBeforeInstantiation(1.5f);
    // The count before the request is also the index of the child added next. With 3 children
    // before, the new blackout is Child(3).
    size_t childrenBefore = Manager().gameObject()->ChildCount();
    Open(token);
    EXPECT_EQ(Manager().gameObject()->ChildCount(), childrenBefore + 1) << "the blackout is attached at once";
    auto* blackout = Manager().gameObject()->Child(childrenBefore)->GetComponent<PopupBlackout>();
    ASSERT_NE(blackout, nullptr);
    // The two runs add up to 1.6 s and so step across the delay of 1.5 s: nothing is attached
    // after 1.4 s, and the popup is there after the second run.
    Run(1.4);
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_ADDED), 0);
    EXPECT_FLOAT_EQ(blackout->Opacity(), 0) << "transparent until its popup comes";
    Run(0.2);
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_ADDED, token), 1);
    EXPECT_GT(blackout->Opacity(), 0);

    auto negative = std::make_shared<PopupToken>(PopupName::PopupLoading);
    // A negative delay is raised to zero, so no request can lie in the past.
    negative->SetDelayBeforeInstantiation(-3);
    EXPECT_FLOAT_EQ(negative->DelayBeforeInstantiation(), 0);
}

TEST_F(PopupStackTest, ClosingARequestBeforeItsPopupIsAttachedCancelsItAndReturnsTheBlackout) {
    auto token = Loading();
    token->SetDelayBeforeInstantiation(1);
    Open(token);
    ASSERT_EQ(Manager().PendingCount(), 1u);
    // The popup does not exist yet, so there is nothing to animate out: the request leaves the
    // pending list and its blackout goes back to the pool within the call.
    Close(token);
    EXPECT_EQ(Manager().PendingCount(), 0u);
    EXPECT_EQ(Manager().PooledBlackoutCount(), 1u);
    // Runs well past the delay of 1 s, so that a timer that was not cancelled would attach the
    // popup and fail the next check.
    Run(2);
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_ADDED), 0);
    EXPECT_EQ(PopupManager::ActivePopups(), 0);

    // The same thing without a delay, closed in the frame it was asked for.
    auto quick = Loading();
    // Request and close reach the manager with no frame in between, so even a request without a
    // delay must still be cancellable at this point.
    Open(quick);
    Close(quick);
    Run(0.5);
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_ADDED), 0);
    EXPECT_EQ(Manager().PooledBlackoutCount(), 1u) << "the pooled blackout was reused and returned";
}

TEST_F(PopupStackTest, CloseAllClosesEveryPopupTopDownAndAnnouncesTheEmptyStackLast) {
    // Listed from bottom to top in the order of opening; the indices into removals below follow
    // the same order.
    std::vector<std::shared_ptr<PopupToken>> tokens = {Modal("OK", ""), Loading(), Modal("YES", "NO")};
    for (auto& token : tokens) OpenAndSettle(token);
    Send(N::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL);
    Run(0.5);
    EXPECT_EQ(PopupManager::ActivePopups(), 0);
    std::vector<int> removals;
    for (auto& token : tokens) removals.push_back(_recorder->IndexOf(N::POPUP_MANAGER_REMOVED, token));
    // A larger index means a later message, so tokens[2], the top popup, goes first and tokens[0]
    // last.
    EXPECT_GT(removals[0], removals[1]);
    EXPECT_GT(removals[1], removals[2]) << "from the top to the bottom";
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_REMOVED_ALL), 1);
    EXPECT_GT(_recorder->IndexOf(N::POPUP_MANAGER_REMOVED_ALL), removals[0]);
    // Each of the three popups had its own blackout, and closing returns every one of them to the
    // pool.
    EXPECT_EQ(Manager().PooledBlackoutCount(), 3u);
}

TEST_F(PopupStackTest, CloseAllExceptTopKeepsTheOldestAndShowsItsBlackout) {
    std::vector<std::shared_ptr<PopupToken>> tokens = {Modal("OK", ""), Loading(), Modal("YES", "NO")};
    for (auto& token : tokens) OpenAndSettle(token);
    Send(N::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL_EXCEPT_TOP);
    Run(0.5);
    EXPECT_EQ(PopupManager::ActivePopups(), 1);
    // The popup that stays is the one opened first, at the bottom of the stack, although the
    // notification speaks of the top.
    EXPECT_NE(Find(tokens[0]), nullptr);
    // While the other two were open this blackout was faded out. It has to come back, or the
    // remaining popup would stand before an undimmed view.
    EXPECT_FLOAT_EQ(OpacityOf(tokens[0]), VISIBLE);
}

TEST_F(PopupStackTest, CloseTopClosesTheTopAndShowsTheNextBlackout) {
    auto lower = Modal("OK", "");
    auto top = Loading();
    OpenAndSettle(lower);
    OpenAndSettle(top);
    Send(N::POPUP_MANAGER_REQUEST_CLOSE_POPUP_TOP);
    Run(0.5);
    EXPECT_EQ(Find(top), nullptr);
    EXPECT_FLOAT_EQ(OpacityOf(lower), VISIBLE);
    // The first of these closes the last popup. The second finds no popup left to close and must
    // be harmless.
    Send(N::POPUP_MANAGER_REQUEST_CLOSE_POPUP_TOP);
    Send(N::POPUP_MANAGER_REQUEST_CLOSE_POPUP_TOP);  // nothing left: nothing happens
    Run(0.2);
    EXPECT_EQ(PopupManager::ActivePopups(), 0);
}

TEST_F(PopupStackTest, RequestsForTokensNoPopupHoldsChangeNothing) {
    auto open = Modal("OK", "");
    OpenAndSettle(open);
    // Created but not opened, so the manager has no popup or pending request for it.
    auto stranger = Modal("OK", "");
    Close(stranger);
    // Three stray messages: a close and an animate-out for an unknown token, and a body that holds
    // no token. The open popup and its blackout must come through unchanged.
    Send(N::POPUP_MANAGER_POPUP_ANIMATE_OUT_COMPLETE, stranger);
    Send(N::POPUP_MANAGER_REQUEST_CLOSE_POPUP, Mvc::Body("not a token"));
    Run(0.2);
    EXPECT_EQ(PopupManager::ActivePopups(), 1);
    EXPECT_FLOAT_EQ(OpacityOf(open), VISIBLE);
}

TEST_F(PopupStackTest, APreloadedPopupIsNeverShownAndTheNextRequestReusesIt) {
    auto preload = Loading();
    preload->SetLoadOption(PopupLoadOption::PreloadOnly);
    Open(preload);
    // Waits for the attachment itself, because a preloaded popup is removed again shortly
    // afterwards and would be gone if the test let it settle.
    ASSERT_TRUE(_app.RunUntil([&] { return _recorder->Count(N::POPUP_MANAGER_ADDED, preload) > 0; }, 5));
    Popup* instance = Find(preload);
    ASSERT_NE(instance, nullptr);
    // The preloaded instance is active in the scene for a moment, so it is kept far off to the
    // left, where it cannot be seen.
    EXPECT_FLOAT_EQ(instance->gameObject()->rect().anchoredPosition.x, -10000);
    EXPECT_FLOAT_EQ(OpacityOf(preload), 0) << "its blackout never fades in";
    const double added = Engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(_app.RunUntil([&] { return _recorder->Count(N::POPUP_MANAGER_REMOVED, preload) > 0; }, 5));
    // About 0.1 s after it was attached the instance goes to the pool. The tolerance leaves room
    // for whole frames.
    EXPECT_NEAR(Engine::Time::realtimeSinceStartup() - added, 0.1, 0.04);
    EXPECT_EQ(Manager().PooledPopupCount(), 1u);

    auto shown = Loading();
    OpenAndSettle(shown);
    EXPECT_EQ(Find(shown), instance) << "the pooled instance comes back";
    // Reuse must undo the offset that preloading gave the instance, or the popup would be open and
    // invisible.
    EXPECT_FLOAT_EQ(instance->gameObject()->rect().anchoredPosition.x, 0);
    EXPECT_TRUE(instance->gameObject()->activeInHierarchy());
    EXPECT_EQ(Manager().PooledPopupCount(), 0u);
    Close(shown);
    Run(0.5);
    // The load option of the current token decides what happens on removal, not where the instance
    // came from: it was pooled by a preload and is still not returned.
    EXPECT_EQ(Manager().PooledPopupCount(), 0u) << "LoadAndShow destroys it on removal";
}

TEST_F(PopupStackTest, APooledPopupGetsAFreshMediatorAndKeepsItsButtonBeside) {
    std::vector<std::string> mediatorNames;
    Popup* instance = nullptr;
    Engine::Button* outside = nullptr;
    // The first round creates the instance, and the second must get the same one back from the
    // pool with the same outside button, not a second one on top.
    for (int round = 0; round < 2; ++round) {
        auto token = Loading();
        token->SetLoadOption(PopupLoadOption::LoadAndShowAndPool);
        token->AllowDismissOutside = true;
        OpenAndSettle(token);
        Popup* popup = Find(token);
        ASSERT_NE(popup, nullptr);
        if (round == 0) {
            instance = popup;
            outside = popup->ButtonOutside();
        }
        EXPECT_EQ(popup, instance);
        EXPECT_EQ(popup->ButtonOutside(), outside);
        ASSERT_NE(popup->GetMediator(), nullptr);
        // The name is copied while the popup is open, because the mediator is no longer registered
        // after the close. The copies are compared once both rounds are over.
        mediatorNames.push_back(popup->GetMediator()->GetName());
        EXPECT_TRUE(Mvc::Facade::Instance().HasMediator(mediatorNames.back()));
        Close(token);
        Run(0.5);
        EXPECT_FALSE(Mvc::Facade::Instance().HasMediator(mediatorNames.back())) << "removed with its stasis";
    }
    EXPECT_NE(mediatorNames[0], mediatorNames[1]);
    // A match at position 0 means that the name starts with this prefix. What follows differs
    // between the rounds, as the check above requires.
    EXPECT_EQ(mediatorNames[0].rfind("Obrin.QELWorld.PopupLoadingMediator_", 0), 0u) << mediatorNames[0];
}

TEST_F(PopupStackTest, APopupWhoseTemplateCannotBeLoadedIsReportedAndLeavesNothingBehind) {
    // The template of this popup cannot be loaded here. Its blackout is attached with the request,
    // before the failure is known, so the failure has to take it away again.
    auto missing = std::make_shared<PopupToken>(PopupName::PopupGameComplete);
    Open(missing);
    Run(0.5);
    EXPECT_TRUE(Logged(Engine::LogLevel::Error, "() - could not instantiate popup: PopupGameComplete"));
    EXPECT_EQ(_recorder->Count(N::POPUP_MANAGER_ADDED), 0);
    EXPECT_EQ(PopupManager::ActivePopups(), 0);
    EXPECT_EQ(Manager().PooledBlackoutCount(), 1u) << "its blackout goes back to the pool";
    // Nothing transparent is left catching taps above the view.
    Engine::GameObject* hit = Engine::EventSystem::Instance().Raycast({270, 480});
    // Hitting nothing at all is fine too, so a null result passes. A hit must not lie inside a
    // blackout.
    EXPECT_TRUE(!hit || !hit->GetComponentInParent<PopupBlackout>());
}

TEST_F(PopupStackTest, ALoadOptionSetTwiceKeepsTheFirstAndWarns) {
    auto token = Loading();
    // The first option wins. The second call changes nothing but the log, so a token cannot switch
    // its behaviour once it is set.
    token->SetLoadOption(PopupLoadOption::LoadAndShowAndPool);
    token->SetLoadOption(PopupLoadOption::PreloadOnly);
    EXPECT_EQ(token->LoadOption(), PopupLoadOption::LoadAndShowAndPool);
    EXPECT_TRUE(Logged(Engine::LogLevel::Warning, "- already set!"));
}

TEST_F(PopupStackTest, TheBlackoutCatchesTapsSoNothingBelowTheTopPopupReacts) {
    auto token = Loading();
    OpenAndSettle(token);
    // A point near the corner, beside the panel. The token does not allow dismissal from outside,
    // so the blackout itself takes the hit.
    Engine::GameObject* hit = Engine::EventSystem::Instance().Raycast({20, 20});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, BlackoutOf(token)->gameObject());
}

TEST_F(PopupStackTest, APopupAndItsBlackoutGoWhereTheTokenSays) {
    // The holder is placed next to the manager and not below it, so the parent checks fail if the
    // token's choice is ignored.
    Engine::GameObject* holder = Engine::GameObject::Create("Holder", Manager().gameObject()->parent());
    holder->rect().Stretch();
    auto token = Loading();
    // The token refers to the holder weakly and does not keep it alive; the scene owns it.
    token->ParentRectTransform = Engine::Weak<Engine::GameObject>(holder);
    OpenAndSettle(token);
    ASSERT_NE(Find(token), nullptr);
    EXPECT_EQ(Find(token)->gameObject()->parent(), holder);
    EXPECT_EQ(BlackoutOf(token)->gameObject()->parent(), holder);
    EXPECT_FLOAT_EQ(OpacityOf(token), VISIBLE);
}

// The lines are written only when asked for, so both settings are switched on at boot for this
// fixture.
class PopupDebugLinesTest : public PopupAppTest {
protected:
    void SetUp() override {
        Boot({"popupManager.debug=true", "scaffold.showLogs=true"});
    }
};

TEST_F(PopupDebugLinesTest, RequestsAttachmentsClosesAndRemovalsAreLogged) {
    auto token = Modal("OK", "");
    // The delay makes the request and the later attachment separate steps, each with a line of its
    // own. Both report a list of 0, since they are written before the popup joins it.
    token->SetDelayBeforeInstantiation(0.5f);
    OpenAndSettle(token);
    Close(token);
    Run(0.2);
    EXPECT_TRUE(
        Logged(Engine::LogLevel::Info, "(PopupModal) - delay: 0.5 --- current popup list: 0 --- time: "));
    EXPECT_TRUE(Logged(Engine::LogLevel::Info,
                       "(PopupModal) - load opt: LoadAndShow --- current popup list: 0 --- time: "));
    // Counts the lines that end in "(PopupModal)", which is 12 characters long. The request lines
    // have text after the name and are left out, and the size check keeps size() - 12 from
    // wrapping around on short lines.
    int closeAndRemove = 0;
    for (const auto& [level, text] : _logs)
        if (level == Engine::LogLevel::Info && text.size() > 12 &&
            text.compare(text.size() - 12, 12, "(PopupModal)") == 0)
            ++closeAndRemove;
    EXPECT_EQ(closeAndRemove, 2) << "one line when closing, one when removing";
}

}  // namespace
}  // namespace PopupTest
