// The promotions manager's per-frame check over a host that stands in for the view and popup
// managers, the session and the service: the map forced once per request, the single-flight
// lookup, the queue in arrival order, and when an item may be shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/ViewToken.h"
#include "app/promo/PromoHost.h"
#include "app/promo/PromoManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"

using namespace Obrin::QELWorld;

namespace {

// 64 hexadecimal digits here and a UUID below: the forms the manager accepts for signing in, as
// opposed to the "short" and "not-a-uuid" of the last test.
constexpr const char* EMH = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr const char* GMT = "01234567-89ab-4cde-8f01-23456789abcd";

// The queries return plain fields that a test sets directly, and the actions are only recorded.
// Nothing changes by itself: signing in does not fill gmt, and asking for the map does not change
// the view, so a test has to play those effects out.
class FakePromoHost : public IPromoHost {
public:
    ViewName CurrentViewName() const override { return view; }
    bool CurrentlyTransitioning() const override { return transitioning; }
    int OpenPopups() const override { return popups; }
    bool MapSettled() const override { return settled; }
    std::string SessionGmt() const override { return gmt; }
    void AutoLogin(const std::string& pEMH, const std::string& pGMT) override {
        logins.push_back(pEMH + "/" + pGMT);
    }
    void GetPromoInfo(const PromoRequest& pRequest, PromoReply pReply) override {
        requests.push_back(pRequest);
        // The reply is kept and not called, so the lookup stays in flight until the test answers
        // it. A later request replaces the stored one.
        reply = std::move(pReply);
    }

    // The starting state is the splash with nobody signed in, in which the manager is expected to
    // do nothing.
    ViewName view = ViewName::Splash;
    bool transitioning = false;
    int popups = 0;
    bool settled = true;
    std::string gmt;
    std::vector<std::string> logins;
    std::vector<PromoRequest> requests;
    PromoReply reply;
};

// Makes the per-frame update callable from outside, so that one Tick is exactly one check and no
// app loop is needed.
class PromoManagerDriver : public PromoManager {
public:
    void Tick() { Update(); }
};

Transaction MakeTransaction(const std::string& pType, int pTokens = 0) {
    Transaction t;
    t.transactionType = pType;
    t.responseData = PromoResponseData{"body", "header", "OK", pTokens};
    return t;
}

LaunchActivity MakeActivity(const std::string& pType, const std::string& pCid, const std::string& pLocation) {
    LaunchActivity a;
    a.type = pType;
    a.launchActivityParams = LaunchActivityParams{pCid, pLocation};
    return a;
}

// The ads stand on both sides of the bonus action and a game follows them, so a test can see that
// ads are collected by type, in order, wherever they are placed, and that other actions are left
// out.
QelContent BonusContent() {
    QelContent content;
    content.type = "bonus";
    // The action list is optional and has to exist before the assign below goes through it.
    content.actions.emplace();
    QelAction ad1, bonus, ad2, game;
    ad1.type = "bonusad";
    ad1.id = 9002;
    bonus.type = "bonus";
    bonus.id = 9001;
    bonus.qel_world_tile_image_fixed = "sweeps/9001/tile-fixed.png";
    bonus.rulesUrl = "https://127.0.0.1:8443/rules/9001";
    bonus.factsUrl = "";
    ad2.type = "bonusad";
    ad2.id = 9003;
    game.type = "game";
    content.actions->assign({ad1, bonus, ad2, game});
    return content;
}

class PromoManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previousHost = GetPromoHost();
        // The fake host is in place before the manager is created, so the manager cannot reach the
        // previous one.
        SetPromoHost(&_host);
        // Captures what the manager sends by the type of the body: popup tokens are kept whole for
        // later inspection, and of view tokens only the view name.
        Mvc::Facade::Instance().SetSendObserver([this](const Mvc::Notification& pNotification) {
            _sent.push_back(pNotification.GetName());
            if (auto token = pNotification.GetBody().As<PopupToken>()) _popups.push_back(token);
            if (auto token = pNotification.GetBody().As<ViewToken>()) _views.push_back(token->GetViewName());
        });
        // The game object owns the component, so this raw pointer is valid only until the world is
        // reset in TearDown.
        _manager = Engine::GameObject::Create("PromoManager")->AddComponent<PromoManagerDriver>();
    }
    // The fake host, the manager and the observer all depend on this fixture. Restoring the host,
    // resetting the world and replacing the facade, which holds the observer, keeps them from
    // reaching into the next test.
    void TearDown() override {
        SetPromoHost(_previousHost);
        Engine::World::Instance().Reset();
        Mvc::Facade::ResetInstance();
    }
    int Count(const std::string& pName) const {
        int n = 0;
        for (const auto& name : _sent) n += name == pName;
        return n;
    }
    // Null when no such popup was requested, so check the number of popups before dereferencing
    // the result.
    std::shared_ptr<PromoData> PopupItem(size_t pIndex) const {
        return pIndex < _popups.size() ? _popups[pIndex]->RequestBody.As<PromoData>() : nullptr;
    }
    // A key answered with the given grants while the member is on the map.
    void Grant(const PromoResponse& pReply) {
        // View and member are set before the tick, because the lookup starts only on the map with
        // somebody signed in. The assertion expects exactly one request since the start of the
        // test, so Grant works once per test and only before any other lookup. It returns from
        // this helper alone, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        _host.view = ViewName::WorldMap;
        _host.gmt = GMT;
        _manager->AddPromoData("qelworld://100/promo?promo-key=K");
        _manager->Tick();
        ASSERT_EQ(_host.requests.size(), 1u);
        // The answer arrives synchronously: when Grant returns the items are queued, but none has
        // been presented yet, since that takes another tick.
        _host.reply(&pReply, true);
    }

    FakePromoHost _host;
    IPromoHost* _previousHost = nullptr;
    PromoManagerDriver* _manager = nullptr;
    std::vector<std::string> _sent;
    std::vector<std::shared_ptr<PopupToken>> _popups;
    std::vector<ViewName> _views;
};

}  // namespace

TEST_F(PromoManagerTest, AWaitingKeyForcesTheMapOncePerRequestAndWaitsForASignedInMember) {
    _manager->AddPromoData("https://127.0.0.1:8443/100/promo?promo-key=TokensOnly&gmt=" + std::string(GMT) +
                           "&emh=" + EMH);
    ASSERT_TRUE(_manager->WaitingKey());
    // The host still reports the splash, so the key has to stay waiting without a sign-in or a
    // notification.
    _manager->Tick();
    EXPECT_TRUE(_sent.empty()) << "nothing during the splash";
    EXPECT_TRUE(_host.logins.empty());

    _host.view = ViewName::Home;
    _manager->Tick();
    EXPECT_EQ(_host.logins, std::vector<std::string>{std::string(EMH) + "/" + GMT})
        << "signed in from the link";
    // The order matters: open popups are closed before the map is requested.
    EXPECT_EQ(_sent, (std::vector<std::string>{Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL,
                                               Notifications::VIEW_MANAGER_LOAD_VIEW}));
    EXPECT_EQ(_views, std::vector<ViewName>{ViewName::WorldMap});
    _host.transitioning = true;
    // The map is requested again on a tick that finds another view and no transition, so five
    // ticks during one must add nothing.
    for (int i = 0; i < 5; ++i) _manager->Tick();
    EXPECT_EQ(Count(Notifications::VIEW_MANAGER_LOAD_VIEW), 1) << "not again while the transition runs";
    EXPECT_EQ(_host.logins.size(), 1u);

    _host.transitioning = false;  // the transition ended elsewhere: asked for once more
    _manager->Tick();
    EXPECT_EQ(Count(Notifications::VIEW_MANAGER_LOAD_VIEW), 2);

    _host.view = ViewName::WorldMap;
    // The map is reached but gmt is still empty, because the fake sign-in only records the call.
    // The lookup must wait for the session and not take the identifiers from the link.
    _manager->Tick();
    EXPECT_TRUE(_host.requests.empty()) << "the key waits while nobody is signed in";
    _host.gmt = GMT;
    // Added while the first key still waits, so it must not replace it; the request below has to
    // carry "TokensOnly".
    _manager->AddPromoData("qelworld://100/promo?promo-key=Other");
    // The first tick starts the lookup. The second finds it unanswered and must not start another.
    _manager->Tick();
    _manager->Tick();
    ASSERT_EQ(_host.requests.size(), 1u) << "single flight";
    EXPECT_EQ(_host.requests[0].promoKey, "TokensOnly") << "a second link while a key waits is ignored";
    EXPECT_EQ(_host.requests[0].gmt, GMT);
    EXPECT_EQ(_host.requests[0].businessUnitId, 100);
    EXPECT_TRUE(_manager->Processing());
    EXPECT_EQ(Count(Notifications::VIEW_MANAGER_LOAD_VIEW), 2);
}

TEST_F(PromoManagerTest, TheAnswerQueuesTransactionsThenActivitiesAndUsesTheKeyUp) {
    PromoResponse reply;
    // Of the six entries "unknown" and "other" have types that lead to no item, so four are
    // queued: the two transactions first, then the two activities, each group in its own order.
    reply.transactions = std::vector<Transaction>{MakeTransaction("qel_tokens", 500),
                                                  MakeTransaction("unknown"), MakeTransaction("qel_contest")};
    reply.launchActivities = std::vector<LaunchActivity>{MakeActivity("deeplink", "", "UnlockedDestination"),
                                                         MakeActivity("other", "", ""),
                                                         MakeActivity("bonus_sweeps", "Bonus Sweeps", "")};
    ASSERT_NO_FATAL_FAILURE(Grant(reply));
    EXPECT_FALSE(_manager->WaitingKey());
    EXPECT_FALSE(_manager->Processing());
    std::vector<PromoMode> modes;
    for (const auto& promo : _manager->QueuedPromos()) modes.push_back(promo->mode);
    EXPECT_EQ(modes, (std::vector<PromoMode>{PromoMode::TokenPromo, PromoMode::SweepsPromo,
                                             PromoMode::Deeplink, PromoMode::SweepsPath}));
    EXPECT_EQ(_manager->QueuedPromos().back()->name, "Bonus Sweeps");

    _host.gmt.clear();
    _manager->AddPromoData("qelworld://100/promo?promo-key=Failed");
    _host.gmt = GMT;
    _manager->Tick();  // the token reward goes out in the same frame as the lookup
    // The count includes the request made by Grant, so 2 means one new lookup for "Failed".
    ASSERT_EQ(_host.requests.size(), 2u);
    // A failed lookup passes no response, so the manager must not dereference the pointer in this
    // case.
    _host.reply(nullptr, false);
    EXPECT_FALSE(_manager->WaitingKey()) << "a failed lookup drops the key";
    _manager->Tick();
    EXPECT_EQ(_host.requests.size(), 2u) << "and is not retried";
}

TEST_F(PromoManagerTest, ItemsArePresentedOneAtATimeWhenNoPopupIsOpen) {
    PromoResponse reply;
    reply.transactions =
        std::vector<Transaction>{MakeTransaction("qel_tokens", 250), MakeTransaction("qel_contest")};
    ASSERT_NO_FATAL_FAILURE(Grant(reply));
    // Two items are queued, but one tick presents only the first.
    _manager->Tick();
    ASSERT_EQ(_popups.size(), 1u);
    EXPECT_EQ(_popups[0]->GetPopupName(), PopupName::PopupPromo);
    // The promotion popup cannot be dismissed by a tap outside it, and no response callback is
    // attached.
    EXPECT_FALSE(_popups[0]->AllowDismissOutside);
    EXPECT_FALSE(_popups[0]->ResponseCallback());
    EXPECT_EQ(PopupItem(0)->mode, PromoMode::TokenPromo);
    EXPECT_EQ(PopupItem(0)->transaction->responseData->tokens, 250);

    // No popup really opens here, so the count is set by hand to imitate the first one staying
    // open and then closing.
    _host.popups = 1;
    for (int i = 0; i < 3; ++i) _manager->Tick();
    EXPECT_EQ(_popups.size(), 1u) << "the second waits while the first is open";
    _host.popups = 0;
    _manager->Tick();
    ASSERT_EQ(_popups.size(), 2u);
    EXPECT_EQ(PopupItem(1)->mode, PromoMode::SweepsPromo);
    EXPECT_TRUE(_manager->QueuedPromos().empty());
}

TEST_F(PromoManagerTest, CanShowPromoHoldsBackUntilTheAppIsReady) {
    _manager->SetBonusPathData(BonusContent());
    struct Case {
        const char* name;
        PromoMode mode;
        ViewName view;
        bool transitioning;
        int popups;
        bool bonus;
        bool settled;
        bool expected;
    };
    // Each refused row differs from an accepted one in a single condition, so a failure points at
    // the rule that broke. The settled flag holds back only the jump: a reward is still shown
    // while the map unlocks a node.
    const Case cases[] = {
        {"a reward on the map", PromoMode::TokenPromo, ViewName::WorldMap, false, 0, true, true, true},
        {"a reward on another view", PromoMode::SweepsPromo, ViewName::Home, false, 0, true, true, true},
        {"during a transition", PromoMode::TokenPromo, ViewName::WorldMap, true, 0, true, true, false},
        {"with a popup open", PromoMode::TokenPromo, ViewName::WorldMap, false, 1, true, true, false},
        {"on the splash", PromoMode::TokenPromo, ViewName::Splash, false, 0, true, true, false},
        {"bonus with content", PromoMode::SweepsPath, ViewName::WorldMap, false, 0, true, true, true},
        {"bonus before its content", PromoMode::SweepsPath, ViewName::WorldMap, false, 0, false, true, false},
        {"jump on the map", PromoMode::Deeplink, ViewName::WorldMap, false, 0, true, true, true},
        {"jump elsewhere", PromoMode::Deeplink, ViewName::Home, false, 0, true, true, false},
        {"jump while the map unlocks a node", PromoMode::Deeplink, ViewName::WorldMap, false, 0, true, false,
         false},
        {"a reward while the map unlocks a node", PromoMode::TokenPromo, ViewName::WorldMap, false, 0, true,
         false, true},
    };
    for (const Case& c : cases) {
        // CanShowPromo is asked directly, without queue or tick. Every condition is set again for
        // each row, so nothing carries over from the row before.
        _host.view = c.view;
        _host.transitioning = c.transitioning;
        _host.popups = c.popups;
        _host.settled = c.settled;
        // An empty optional withdraws the content that an earlier row, or the call above the
        // table, had set.
        _manager->SetBonusPathData(c.bonus ? std::optional<QelContent>(BonusContent()) : std::nullopt);
        PromoData promo;
        promo.mode = c.mode;
        EXPECT_EQ(_manager->CanShowPromo(promo), c.expected) << c.name;
    }
}

TEST_F(PromoManagerTest, ABonusSweepstakesWaitsForItsContentAndCarriesItsActions) {
    PromoResponse reply;
    reply.launchActivities = std::vector<LaunchActivity>{MakeActivity("bonus_sweeps", "Bonus Sweeps", "")};
    ASSERT_NO_FATAL_FAILURE(Grant(reply));
    // The item must survive ticks on which it cannot be shown: it stays in the queue and is not
    // dropped.
    for (int i = 0; i < 3; ++i) _manager->Tick();
    EXPECT_TRUE(_popups.empty()) << "no bonus content yet";
    EXPECT_EQ(_manager->QueuedPromos().size(), 1u);

    // The content arrives after the item was queued, so its details have to be filled in when it
    // is shown and not when the answer came.
    _manager->SetBonusPathData(BonusContent());
    _manager->Tick();
    ASSERT_EQ(_popups.size(), 1u);
    auto item = PopupItem(0);
    EXPECT_EQ(item->mode, PromoMode::SweepsPath);
    EXPECT_EQ(item->id, 9001);
    // The name comes from the launch activity, whereas id, tile image and addresses come from the
    // content's action of type "bonus".
    EXPECT_EQ(item->name, "Bonus Sweeps");
    EXPECT_EQ(item->tileImage, "sweeps/9001/tile-fixed.png");
    EXPECT_EQ(item->rulesUrl, "https://127.0.0.1:8443/rules/9001");
    EXPECT_EQ(item->factsUrl, "");
    // Only the two "bonusad" actions are carried over; the bonus itself and the game are not ads.
    ASSERT_EQ(item->adsData.size(), 2u);
    EXPECT_EQ(item->adsData[0].id, 9002);
    EXPECT_EQ(item->adsData[1].id, 9003);
}

TEST_F(PromoManagerTest, AJumpToTheNewestDestinationScrollsTheMapAndAnyOtherIsConsumed) {
    PromoResponse reply;
    reply.launchActivities = std::vector<LaunchActivity>{MakeActivity("deeplink", "", "Elsewhere"),
                                                         MakeActivity("deeplink", "", "UnlockedDestination")};
    ASSERT_NO_FATAL_FAILURE(Grant(reply));
    // Each tick takes one item. "Elsewhere" leaves the queue without any notification, so the
    // queue goes from two items to one and the jump behind it is not blocked.
    _manager->Tick();
    EXPECT_EQ(Count(Notifications::QEL_GO_TO_NEWEST_NODE), 0) << "the other location is consumed silently";
    EXPECT_EQ(_manager->QueuedPromos().size(), 1u);
    _manager->Tick();
    EXPECT_EQ(Count(Notifications::QEL_GO_TO_NEWEST_NODE), 1);
    // A jump is carried out by a notification alone and never asks for a popup.
    EXPECT_TRUE(_popups.empty());
    EXPECT_TRUE(_manager->QueuedPromos().empty());
}

TEST_F(PromoManagerTest, LinkIdentifiersOfAnotherFormAreNotUsedToSignIn) {
    // The key and the identifiers are judged separately: malformed identifiers are ignored, but
    // the key of the same link is kept.
    _manager->AddPromoData("qelworld://100/promo?promo-key=K&gmt=not-a-uuid&emh=short");
    EXPECT_FALSE(_manager->AutoLoginDataAvailable);
    EXPECT_TRUE(_manager->WaitingKey()) << "the key still waits for a member";
    // This gmt is well formed, but without an emh beside it no sign-in data may be reported.
    _manager->AddPromoData("qelworld://100/promo?gmt=" + std::string(GMT));
    EXPECT_FALSE(_manager->AutoLoginDataAvailable) << "both identifiers are needed";
}
