// Promotions from launch links in the booted app against the real service: the link signs the
// member in, the map is forced, the lookup's grants are shown one popup at a time (the token
// reward with its balance refresh, the entries reward, the bonus sweepstakes whose entry runs the
// entry flow on its bonus path, the jump to the newest destination), and a key already claimed
// grants nothing the second time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/AuthDataManager.h"
#include "app/frame/AnalyticsToken.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/model/GameInfoTokenBody.h"
#include "app/model/WorldProgressData.h"
#include "app/popups/PopupManager.h"
#include "app/promo/PromoManager.h"
#include "app/sweeps/PopupEntryFlow.h"
#include "app/sweeps/PopupPromo.h"
#include "app/views/ViewManager.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/ViewWorldMapMediator.h"
#include "engine/core/GameObject.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "mvc/Facade.h"
#include "tests/flows/support/AppFlow.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// Method, one space, then path: the form CountLines builds from each trace line and compares for
// equality.
constexpr const char* CHECK_PROMO = "GET /api/1.0/app/check-promo";

// What the app asked for and reported while a promotion ran.
class PromoWatch : public Mvc::Mediator {
public:
    PromoWatch() : Mediator("PromoFlowTest.PromoWatch") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP, Notifications::TRACK_EVENT,
                Notifications::QEL_PLAYER_TOKEN_BALANCE};
    }
    // The type of the body decides which list it goes to, not the notification's name. As gives
    // null for a body of another type, so that one is passed over.
    void HandleNotification(Mvc::Notification& pNotification) override {
        const Mvc::Body& body = pNotification.GetBody();
        if (auto token = body.As<PopupToken>()) popups.push_back(token);
        if (auto event = body.As<AnalyticsToken>()) events.push_back(event);
        if (auto balance = body.As<TokenBalanceBody>()) balances.push_back(balance->Response.balance);
    }
    // Gives the first event of that name, even if later ones followed, and null if there was none,
    // so callers test the result before using it.
    std::shared_ptr<AnalyticsToken> Event(const std::string& pName) const {
        for (const auto& event : events)
            if (event->Name == pName) return event;
        return nullptr;
    }
    // Holds shared pointers, so the tokens can still be read after the notification that carried
    // them has been handled. Like the other two lists it is in order of arrival and is never
    // cleared.
    std::vector<std::shared_ptr<PopupToken>> popups;
    std::vector<std::shared_ptr<AnalyticsToken>> events;
    std::vector<int> balances;
};

// A test calls StartAtHome first, then hands a promotion to the app and waits with RunUntilPromo.
// The node helpers read whichever promotion popup is up at that moment, so they are of use only
// after that wait.
class PromoFlowTest : public AppFlow {
protected:
    // A new member, the app at Home with nobody signed in.
    void StartAtHome() {
        // The service grants a key once per member, so each test needs a member who has claimed
        // nothing yet; the unique address provides one.
        _member = _service->SignUp(QelApiTest::UniqueEmail("promo"));
        ASSERT_FALSE(_member.Ticket.empty());
        Launch([&] {
            // Registered during the launch, ahead of the run to Home, so that notifications sent
            // on the way there are recorded too.
            _watch = std::make_shared<PromoWatch>();
            Mvc::Facade::Instance().RegisterMediator(_watch);
            Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);
        });
        ASSERT_TRUE(RunToHome());
        // With nobody signed in at this point, a ticket found later can only have come in through
        // the link.
        ASSERT_TRUE(AuthDataManager::Existing()->GMT().empty());
    }
    // Reads _member, so it needs StartAtHome to have run. The key goes in unescaped and must hold
    // only characters that a query can carry as they are.
    std::string Link(const std::string& pKey) const {
        return _service->Url() + "100/promo?promo-key=" + pKey + "&gmt=" + _member.Gmt +
               "&emh=" + _member.Emh;
    }
    // A popup on its way out is still among the open ones, so it is skipped. The result is
    // therefore null as soon as closing begins, and a following promotion's popup is not mistaken
    // for the one before it.
    static PopupPromo* Promo() {
        if (PopupManager* popups = PopupManager::Active())
            for (IPopup* popup : popups->OpenPopups())
                if (auto* promo = dynamic_cast<PopupPromo*>(popup); promo && !popups->IsClosing(popup))
                    return promo;
        return nullptr;
    }
    static PopupEntryFlow* EntryFlow() {
        if (PopupManager* popups = PopupManager::Active())
            for (IPopup* popup : popups->OpenPopups())
                if (auto* flow = dynamic_cast<PopupEntryFlow*>(popup)) return flow;
        return nullptr;
    }
    static Engine::GameObject* Node(const std::string& pPath) {
        // Looked up anew on each call, because one promotion's popup is replaced by the next
        // within a test and a kept pointer would refer to the old one.
        PopupPromo* promo = Promo();
        return promo ? promo->gameObject()->Find(pPath) : nullptr;
    }
    // False as well when no promotion popup is up or the path does not exist. The parents count
    // too, so everything under PathMode is hidden while PathMode itself is off.
    static bool Shown(const std::string& pPath) {
        Engine::GameObject* node = Node(pPath);
        return node && node->activeInHierarchy();
    }
    static std::string TextOf(const std::string& pPath) {
        Engine::GameObject* node = Node(pPath);
        Engine::Text* text = node ? node->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    static void Tap(const std::string& pPath) {
        Engine::GameObject* node = Node(pPath);
        ASSERT_TRUE(node) << pPath;
        // Invokes the button's click directly, without a pointer press or any frame being run, so
        // callers have to wait for whatever the click sets off.
        node->GetComponent<Engine::Button>()->onClick().Invoke();
    }
    // Counts over the whole trace, so a test that sends a second lookup expects 2, not 1.
    int CountLines(const std::string& pRequest) const {
        int n = 0;
        for (const Json& line : Trace())
            if (line.value("kind", "") == "http" &&
                line.value("method", "") + " " + line.value("path", "") == pRequest)
                ++n;
        return n;
    }
    // The promotion popup's opens and closes, in order ("open", "close").
    std::vector<std::string> PromoPopupEvents() const {
        std::vector<std::string> events;
        for (const Json& line : Trace())
            if (line.value("kind", "") == "popup" && line.value("name", "") == "PopupPromo")
                events.push_back(line.value("event", ""));
        return events;
    }
    // Runs the app for the full time, since the condition never holds. It gives something that
    // should not happen the chance to show itself before a check that it didn't.
    void Idle(double pSeconds) {
        RunUntil([] { return false; }, pSeconds);
    }
    // Also waits until the popup accepts input, so a Tap can follow directly. The long limit has
    // to cover the sign-in, the change to the map and the lookup before the popup appears.
    bool RunUntilPromo(PromoMode pMode) {
        return RunUntil(
            [pMode] { return Promo() && Promo()->Mode() == pMode && Promo()->InteractionsEnabled(); }, 60);
    }

    QelApiTest::Member _member;
    // Shared with the facade, which has it registered, so the test can read the records while the
    // app keeps adding to them.
    std::shared_ptr<PromoWatch> _watch;
};

}  // namespace

TEST_F(PromoFlowTest, ATokenLinkSignsInForcesTheMapGrantsOnceAndRefreshesTheBalance) {
    ASSERT_NO_FATAL_FAILURE(StartAtHome());
    PromoManager::Instance()->AddPromoData(Link("TokensOnly"));
    ASSERT_TRUE(RunUntilPromo(PromoMode::TokenPromo));

    EXPECT_EQ(AuthDataManager::Existing()->GMT(), _member.Gmt) << "signed in from the link";
    EXPECT_EQ(ViewManager::CurrentViewName(), ViewName::WorldMap);
    EXPECT_EQ(CountLines(CHECK_PROMO), 1);
    int lookup = Find("http", "path", "/api/1.0/app/check-promo");
    ASSERT_GE(lookup, 0);
    EXPECT_EQ(Trace()[static_cast<size_t>(lookup)].value("status", 0), 200);
    EXPECT_EQ(TextOf("RewardMode/Ribbon/Title"), "Welcome Bonus!");
    EXPECT_EQ(TextOf("RewardMode/TokenCount"), "500");
    EXPECT_EQ(TextOf("RewardMode/ButtonContinue/Face/Label"), "COLLECT");
    EXPECT_TRUE(Shown("RewardMode/TokenIcon"));
    EXPECT_FALSE(Shown("PathMode"));

    // The last balance seen is the base for the sum below, or 0 if none has come in: from 0 the
    // refresh must report 500, from 1000 it must report 1500.
    const size_t balancesBefore = _watch->balances.size();
    const int before = balancesBefore ? _watch->balances.back() : 0;
    // Waits for a further entry, not just any, because the last one already there may date from
    // before the grant.
    ASSERT_TRUE(RunUntil([&] { return _watch->balances.size() > balancesBefore; }, 20))
        << "the popup's refresh";
    EXPECT_EQ(_watch->balances.back(), before + 500);

    Tap("RewardMode/ButtonContinue");
    // Promo() is null from the start of the closing, so the count of active popups is needed as
    // well to know that the popup has really gone.
    ASSERT_TRUE(RunUntil([] { return !Promo() && PopupManager::ActivePopups() == 0; }, 20));

    // The same link again: the service's once-per-member rule.
    PromoManager::Instance()->AddPromoData(Link("TokensOnly"));
    // The request's trace line alone does not show that the answer has been dealt with, so the
    // manager must also have finished processing.
    ASSERT_TRUE(RunUntil(
        [&] { return CountLines(CHECK_PROMO) == 2 && !PromoManager::Instance()->Processing(); }, 20));
    Idle(1);
    EXPECT_EQ(Promo(), nullptr);
    EXPECT_TRUE(PromoManager::Instance()->QueuedPromos().empty());
    // Covers the whole run: the one pair belongs to the first grant, so the repeated link opened
    // nothing, not even briefly.
    EXPECT_EQ(PromoPopupEvents(), (std::vector<std::string>{"open", "close"}));
}

TEST_F(PromoFlowTest, TwoGrantsShowTwoPopupsTheSecondAfterTheFirstHasClosed) {
    ASSERT_NO_FATAL_FAILURE(StartAtHome());
    PromoManager::Instance()->AddPromoData(Link("SweepsAndToken"));
    ASSERT_TRUE(RunUntilPromo(PromoMode::TokenPromo));
    EXPECT_EQ(TextOf("RewardMode/TokenCount"), "250");
    // Gives a second popup time to open beside the first if nothing held it back.
    Idle(1);
    EXPECT_EQ(PopupManager::ActivePopups(), 1) << "the second waits";

    Tap("RewardMode/ButtonContinue");
    // The mode tells the two grants apart, so this can't be satisfied by the token popup that was
    // just tapped.
    ASSERT_TRUE(RunUntilPromo(PromoMode::SweepsPromo));
    EXPECT_EQ(TextOf("RewardMode/Ribbon/Title"), "Bonus Entries!");
    EXPECT_EQ(TextOf("RewardMode/ButtonContinue/Face/Label"), "GREAT");
    EXPECT_FALSE(Shown("RewardMode/TokenCount")) << "an entries reward shows no token count";
    EXPECT_FALSE(Shown("RewardMode/TokenIcon"));
    // The "close" before the second "open" is what proves the order; two overlapping popups would
    // give "open", "open".
    EXPECT_EQ(PromoPopupEvents(), (std::vector<std::string>{"open", "close", "open"}));
}

TEST_F(PromoFlowTest, TheBonusOfferShowsItsTileAndLinksAndEntersOnTheBonusPath) {
    ASSERT_NO_FATAL_FAILURE(StartAtHome());
    PromoManager::Instance()->AddPromoData(Link("BonusSweepsPath"));
    ASSERT_TRUE(RunUntilPromo(PromoMode::SweepsPath));
    EXPECT_TRUE(Shown("PathMode/ButtonEntry"));
    EXPECT_TRUE(Shown("PathMode/ButtonClose"));
    EXPECT_TRUE(Shown("PathMode/ButtonRules")) << "the bonus content names its rules";
    EXPECT_TRUE(Shown("PathMode/ButtonFacts"));
    EXPECT_FALSE(Shown("RewardMode"));
    // The tile is shown only some time after the popup accepts input, so it gets a wait of its
    // own, unlike the buttons above.
    ASSERT_TRUE(RunUntil([] { return Shown("PathMode/TileFrame/Tile"); }, 20))
        << "the tile from the image cache";
    EXPECT_FALSE(Promo()->ImageLoaderRunning());

    Tap("PathMode/ButtonRules");
    Tap("PathMode/ButtonFacts");
    Idle(0.5);
    EXPECT_GE(Find("open-url", "url", _service->Url() + "rules/9001"), 0);
    EXPECT_GE(Find("open-url", "url", _service->Url() + "facts/9001"), 0);
    ASSERT_NE(Promo(), nullptr) << "the offer stays under its pages";

    Tap("PathMode/ButtonEntry");
    // Waits for the entry flow first; by the time it exists the offer must at least have begun to
    // close, which is enough for Promo() to be null.
    ASSERT_TRUE(RunUntil([] { return EntryFlow() != nullptr; }, 20));
    EXPECT_EQ(Promo(), nullptr) << "the offer closes";
    auto start = _watch->Event("Sweep_Start");
    // Both pointers are tested before the parameters are read, since the event may be missing or
    // carry none.
    ASSERT_TRUE(start && start->Parameters);
    EXPECT_EQ(start->Parameters->at("World"), "World -1");
    EXPECT_EQ(start->Parameters->at("Name"), "Bonus Sweepstakes: $1,000 Gift Card");
    EXPECT_EQ(EntryFlow()->SweepId(), 9001);
    // The 3 is made up of two bonus ads and the final stage.
    EXPECT_EQ(EntryFlow()->MaxStages(), 3) << "one stage per bonus ad, then the final one";
}

TEST_F(PromoFlowTest, AJumpToTheNewestDestinationOpensItOnTheMap) {
    ASSERT_NO_FATAL_FAILURE(StartAtHome());
    std::string out;
    // Done while the app has nobody signed in and before the link is added, so the member's
    // progress is already in place when the app first signs them in.
    ASSERT_TRUE(_service->CompleteWorlds(_member.Email, 1, &out)) << out;
    PromoManager::Instance()->AddPromoData(Link("DirectToGame"));
    // Only a request that carries progress data counts; other popup requests, and game info
    // without progress, leave the wait running.
    auto newestOpened = [&] {
        for (const auto& token : _watch->popups)
            if (auto body = token->RequestBody.As<GameInfoTokenBody>(); body && body->ProgressData)
                return true;
        return false;
    };
    ASSERT_TRUE(RunUntil(newestOpened, 60));
    EXPECT_GE(Find("notification", "name", Notifications::QEL_GO_TO_NEWEST_NODE), 0);
    std::shared_ptr<WorldProgressData> progress;
    // Keeps the progress of the last matching request, and the check after the loop stops the test
    // if that one carried none.
    for (const auto& token : _watch->popups)
        if (auto body = token->RequestBody.As<GameInfoTokenBody>()) progress = body->ProgressData;
    ASSERT_TRUE(progress);
    // The index starts at 0, so with one world completed the newest is index 1, and its first node
    // is index 0.
    EXPECT_EQ(progress->WorldIndex, 1) << "the second world, after the first was completed";
    EXPECT_EQ(progress->NodeIndex, 0);
    EXPECT_EQ(Promo(), nullptr) << "a jump opens no promotion popup";
}

TEST_F(PromoFlowTest, ABonusOfferWithoutPagesOrTileShowsNeitherLinkNorTile) {
    ASSERT_NO_FATAL_FAILURE(StartAtHome());
    // Requests the popup directly, without a link or a lookup, so the test decides what the offer
    // holds. The fields for pages and tile are left as they are by default.
    auto promo = std::make_shared<PromoData>();
    promo->mode = PromoMode::SweepsPath;
    promo->id = 9001;
    promo->name = "Bonus Sweepstakes: $1,000 Gift Card";
    auto token = std::make_shared<PopupToken>(PopupName::PopupPromo);
    token->RequestBody = Mvc::Body(promo);
    Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP,
                                             Mvc::Body(token));
    ASSERT_TRUE(RunUntilPromo(PromoMode::SweepsPath));
    EXPECT_TRUE(Shown("PathMode/ButtonEntry"));
    EXPECT_FALSE(Shown("PathMode/ButtonRules"));
    EXPECT_FALSE(Shown("PathMode/ButtonFacts"));
    EXPECT_FALSE(Shown("PathMode/TileFrame/Tile"));
    EXPECT_FALSE(Promo()->ImageLoaderRunning()) << "no tile to load";

    Tap("PathMode/ButtonClose");
    ASSERT_TRUE(RunUntil([] { return !Promo(); }, 20));
    EXPECT_EQ(EntryFlow(), nullptr) << "closing the offer enters nothing";
}
