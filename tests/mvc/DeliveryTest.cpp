/*
 * Checks how the facade hands a notification to the mediators interested in its name, and what
 * happens when the set of mediators changes meanwhile. Delivery is synchronous and in registration
 * order, and a nested send completes before the outer one moves on. A mediator removed midway
 * hears nothing more but stays alive while its handler runs; one added midway waits for the next
 * send. The shared log records each receipt as "mediator:notification" before the handler hook
 * runs, which makes the order of nested calls visible.
 */
#include <gtest/gtest.h>

#include "tests/mvc/FacadeTestSupport.h"

namespace {

using FacadeTest::FacadeFixture;
using FacadeTest::RecordingMediator;
using Strings = std::vector<std::string>;

class Delivery : public FacadeFixture {};

TEST_F(Delivery, ReachesInterestedMediatorsInRegistrationOrder) {
    Register("M1", {"A"});
    Register("M2", {"B"});
    Register("M3", {"A", "B"});
    GetFacade().SendNotification("A");
    GetFacade().SendNotification("B");
    // A name nobody listens to is accepted and leaves no trace in the log.
    GetFacade().SendNotification("Unheard");
    EXPECT_EQ(log, (Strings{"M1:A", "M3:A", "M2:B", "M3:B"}));
}

TEST_F(Delivery, HandlersSeeNameBodyAndType) {
    auto mediator = Register("M", {"A"});
    std::string seen;
    mediator->onHandle = [&](RecordingMediator&, Mvc::Notification& pNote) {
        seen = pNote.GetName() + "/" + pNote.GetBody().ToString() + "/" + pNote.GetType();
    };
    GetFacade().SendNotification("A", 5, "kind");
    EXPECT_EQ(seen, "A/5/kind");
    GetFacade().SendNotification("A");
    // Body and type are optional when sending, and both read as empty text. Nothing lingers from
    // the send before.
    EXPECT_EQ(seen, "A//");
}

TEST_F(Delivery, ReplacedBodyReachesLaterReceivers) {
    auto first = Register("M1", {"A"});
    auto second = Register("M2", {"A"});
    // All receivers get the same notification, so a change by an earlier one is seen by those
    // after it.
    first->onHandle = [](RecordingMediator&, Mvc::Notification& pNote) { pNote.SetBody("replaced"); };
    std::string seen;
    second->onHandle = [&](RecordingMediator&, Mvc::Notification& pNote) { seen = *pNote.GetBody().AsString(); };
    GetFacade().SendNotification("A", 1);
    EXPECT_EQ(seen, "replaced");
}

TEST_F(Delivery, SendObserverRunsOnceBeforeDeliveryForEverySend) {
    Register("M", {"A"});
    Strings observed;
    GetFacade().SetSendObserver([&](const Mvc::Notification& pNote) {
        observed.push_back(pNote.GetName() + "=" + pNote.GetBody().ToString());
        log.push_back("observer:" + pNote.GetName());
    });
    GetFacade().SendNotification("A", true);
    GetFacade().SendNotification("Unheard");
    EXPECT_EQ(observed, (Strings{"A=true", "Unheard="}));
    // The observer also runs for a name without listeners, and its entry comes before the first
    // mediator's.
    EXPECT_EQ(log, (Strings{"observer:A", "M:A", "observer:Unheard"}));
}

TEST_F(Delivery, NestedSendIsDeliveredBeforeTheOuterHandlerContinues) {
    auto outer = Register("Outer", {"A"});
    Register("Inner", {"B"});
    auto late = Register("Late", {"A"});
    outer->onHandle = [&](RecordingMediator&, Mvc::Notification&) {
        log.push_back("before");
        GetFacade().SendNotification("B");
        log.push_back("after");
    };
    GetFacade().SendNotification("A");
    EXPECT_EQ(log, (Strings{"Outer:A", "before", "Inner:B", "after", "Late:A"}));
}

TEST_F(Delivery, NestedSendOfTheSameNameReachesEveryone) {
    auto first = Register("M1", {"A"});
    Register("M2", {"A"});
    int depth = 0;
    first->onHandle = [&](RecordingMediator&, Mvc::Notification&) {
        if (depth++ == 0) GetFacade().SendNotification("A");
    };
    GetFacade().SendNotification("A");
    // The middle two entries belong to the nested send, which reaches M1 and M2 in full before the
    // outer send gets to M2. Each send must therefore keep its own position in the list.
    EXPECT_EQ(log, (Strings{"M1:A", "M1:A", "M2:A", "M2:A"}));
}

// Who removes whom, while "A" is delivered to M1, M2, M3 in this order.
struct RemovalCase {
    const char* label;
    const char* remover;
    const char* removed;
    Strings expected;
};

class RemovalDuringDelivery : public Delivery, public testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalDuringDelivery, RemovedMediatorGetsNothingMore) {
    const RemovalCase& c = GetParam();
    std::vector<std::shared_ptr<RecordingMediator>> mediators;
    for (const char* name : {"M1", "M2", "M3"}) mediators.push_back(Register(name, {"A", "B"}));
    // The facade's own pointer is turned into a weak one and then released, so that the test can
    // see when the mediator is destroyed without keeping it alive.
    auto target = GetFacade().RetrieveMediator(c.removed);
    std::weak_ptr<Mvc::Mediator> watch = target;
    target.reset();
    bool removed = false;
    for (auto& mediator : mediators) {
        if (mediator->GetName() != c.remover) continue;
        mediator->onHandle = [&](RecordingMediator&, Mvc::Notification& pNote) {
            // The remover also listens to "B", so it can be called again from inside its own
            // handler. The flag is set before the nested send, and it also keeps the second "A"
            // from removing anything.
            if (removed || pNote.GetName() != "A") return;
            removed = true;
            EXPECT_NE(GetFacade().RemoveMediator(c.removed), nullptr);
            // Nested: the removed one must not hear this either.
            GetFacade().SendNotification("B");
        };
    }
    // Only the facade holds the mediators from here on.
    mediators.clear();

    GetFacade().SendNotification("A");
    EXPECT_EQ(log, c.expected);
    EXPECT_TRUE(watch.expired()) << "a removed mediator is released once delivery is over";

    log.clear();
    GetFacade().SendNotification("A");
    for (const std::string& line : log) EXPECT_EQ(line.find(c.removed), std::string::npos) << line;
}

// In the first case M1 and M2 hear "A", then M2 removes itself and sends "B" to M1 and M3, and
// only then does M3 get "A". Removing an earlier mediator must not make the outer delivery skip or
// repeat one.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalDuringDelivery,
    testing::Values(RemovalCase{"Itself", "M2", "M2", {"M1:A", "M2:A", "M1:B", "M3:B", "M3:A"}},
                    RemovalCase{"ALaterOne", "M1", "M3", {"M1:A", "M1:B", "M2:B", "M2:A"}},
                    RemovalCase{"AnEarlierOne", "M3", "M1", {"M1:A", "M2:A", "M3:A", "M2:B", "M3:B"}},
                    RemovalCase{"TheFirstFromTheFirst", "M1", "M1", {"M1:A", "M2:B", "M3:B", "M2:A", "M3:A"}}),
    [](const testing::TestParamInfo<RemovalCase>& pInfo) { return std::string(pInfo.param.label); });

TEST_F(Delivery, MediatorRemovingItselfStaysAliveUntilItsHandlerReturns) {
    auto watchOwner = Register("Self", {"A"});
    std::weak_ptr<RecordingMediator> watch = watchOwner;
    bool aliveAfterRemoval = false;
    watchOwner->onHandle = [&](RecordingMediator& pSelf, Mvc::Notification&) {
        // The returned pointer is discarded at once, so from here only the running delivery can be
        // keeping the mediator alive. Its handler goes on using its own members.
        GetFacade().RemoveMediator(pSelf.GetName());
        aliveAfterRemoval = !watch.expired();
        pSelf.received.push_back("still here");
    };
    // The local owner is let go before sending; otherwise it would hide a premature release by the
    // facade.
    watchOwner.reset();
    GetFacade().SendNotification("A");
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(watch.expired());
}

TEST_F(Delivery, MediatorRemovedDeepInsideANestedSendOutlivesItsOwnRunningHandler) {
    auto outer = Register("Outer", {"A"});
    auto remover = Register("Remover", {"B"});
    std::weak_ptr<RecordingMediator> watch = outer;
    bool aliveAfterNested = false;
    outer->onHandle = [&](RecordingMediator&, Mvc::Notification&) {
        // The removal happens in the inner delivery of "B", while Outer's handler is still waiting
        // in the delivery of "A". Releasing removed mediators at the end of the inner one would
        // destroy Outer under its own running handler.
        GetFacade().SendNotification("B");
        aliveAfterNested = !watch.expired();
    };
    remover->onHandle = [&](RecordingMediator&, Mvc::Notification&) { GetFacade().RemoveMediator("Outer"); };
    outer.reset();
    GetFacade().SendNotification("A");
    EXPECT_TRUE(aliveAfterNested);
    EXPECT_TRUE(watch.expired());
}

TEST_F(Delivery, MediatorRegisteredDuringDeliveryStartsWithTheNextNotification) {
    auto registrar = Register("Registrar", {"A"});
    std::shared_ptr<RecordingMediator> added;
    registrar->onHandle = [&](RecordingMediator&, Mvc::Notification&) {
        // The handler is entered again by its own nested send, and without this guard it would
        // register and send without end.
        if (added) return;
        added = Register("Added", {"A"});
        // A nested notification sent after the registration is already "the next one".
        GetFacade().SendNotification("A");
    };
    GetFacade().SendNotification("A");
    // The second and third entries come from the nested send. The outer one, begun before the
    // registration, passes Added by.
    EXPECT_EQ(log, (Strings{"Registrar:A", "Registrar:A", "Added:A"}));
    log.clear();
    GetFacade().SendNotification("A");
    EXPECT_EQ(log, (Strings{"Registrar:A", "Added:A"}));
}

TEST_F(Delivery, ReplacingAMediatorDuringDeliveryHandsOverAtTheNextNotification) {
    auto replacer = Register("Replacer", {"A"});
    auto old = Register("Slot", {"A"});
    std::shared_ptr<RecordingMediator> replacement;
    replacer->onHandle = [&](RecordingMediator&, Mvc::Notification&) {
        if (!replacement) replacement = Register("Slot", {"A"});
    };
    GetFacade().SendNotification("A");
    GetFacade().SendNotification("A");
    // The old mediator was still waiting for the first "A" when it was replaced, and it loses its
    // turn. The newcomer doesn't inherit it, so that notification reaches neither, and the single
    // entry below is from the second send.
    EXPECT_TRUE(old->received.empty());
    EXPECT_EQ(replacement->received, (Strings{"A"}));
    EXPECT_EQ(GetFacade().RetrieveMediator("Slot"), replacement);
}

TEST_F(Delivery, RemoveAndRegisterAgainInsideOneDelivery) {
    auto toggler = Register("Toggler", {"A"});
    auto target = Register("Target", {"A"});
    bool done = false;
    toggler->onHandle = [&](RecordingMediator&, Mvc::Notification&) {
        // Toggling again on the second send would make the target miss that one too.
        if (done) return;
        done = true;
        auto removed = GetFacade().RemoveMediator("Target");
        GetFacade().RegisterMediator(removed);
    };
    GetFacade().SendNotification("A");
    // Coming back under the same name, and even as the same object, counts as a new registration,
    // so the target does not regain its turn in the delivery under way.
    EXPECT_TRUE(target->received.empty());
    GetFacade().SendNotification("A");
    EXPECT_EQ(target->received, (Strings{"A"}));
}

}  // namespace
