#include <gtest/gtest.h>

#include "tests/mvc/FacadeTestSupport.h"

namespace {

using FacadeTest::FacadeFixture;
using FacadeTest::RecordingMediator;

class Registry : public FacadeFixture {};

TEST_F(Registry, InstanceIsOneObjectUntilReset) {
    Mvc::Facade* first = &Mvc::Facade::Instance();
    EXPECT_EQ(first, &Mvc::Facade::Instance());
    Register("M", {"A"});
    Mvc::Facade::ResetInstance();
    EXPECT_FALSE(Mvc::Facade::Instance().HasMediator("M"));
}

TEST_F(Registry, MediatorLifecycle) {
    auto mediator = Register("M", {"A"});
    EXPECT_EQ(mediator->registers, 1);
    EXPECT_TRUE(GetFacade().HasMediator("M"));
    EXPECT_EQ(GetFacade().RetrieveMediator("M"), mediator);

    EXPECT_EQ(GetFacade().RemoveMediator("M"), mediator);
    EXPECT_EQ(mediator->removes, 1);
    EXPECT_FALSE(GetFacade().HasMediator("M"));
    EXPECT_EQ(GetFacade().RetrieveMediator("M"), nullptr);
    EXPECT_EQ(GetFacade().RemoveMediator("M"), nullptr);

    GetFacade().SendNotification("A");
    EXPECT_TRUE(mediator->received.empty());
}

TEST_F(Registry, ViewComponentIsKept) {
    int view = 0;
    Mvc::Mediator mediator("M", &view);
    EXPECT_EQ(mediator.GetViewComponent(), &view);
    EXPECT_EQ(mediator.GetName(), "M");
    EXPECT_TRUE(mediator.ListNotificationInterests().empty());
}

TEST_F(Registry, NullRegistrationsAreIgnored) {
    GetFacade().RegisterMediator(nullptr);
    GetFacade().RegisterProxy(nullptr);
    GetFacade().SendNotification("A");
    SUCCEED();
}

TEST_F(Registry, InterestsAreReadOnceAndDuplicatesDeliverOnce) {
    auto mediator = Register("M", {"A", "B", "A"});
    GetFacade().SendNotification("A");
    GetFacade().SendNotification("B");
    GetFacade().SendNotification("C");
    EXPECT_EQ(mediator->interestReads, 1);
    EXPECT_EQ(mediator->received, (std::vector<std::string>{"A", "B"}));
}

TEST_F(Registry, SecondMediatorUnderTakenNameReplacesTheFirst) {
    auto first = Register("M", {"A"});
    auto second = Register("M", {"A"});
    EXPECT_EQ(first->removes, 1);
    EXPECT_EQ(GetFacade().RetrieveMediator("M"), second);
    GetFacade().SendNotification("A");
    EXPECT_TRUE(first->received.empty());
    EXPECT_EQ(second->received.size(), 1u);
}

TEST_F(Registry, ReregisteringTheSameMediatorDeliversOnce) {
    auto mediator = Register("M", {"A"});
    GetFacade().RegisterMediator(mediator);
    GetFacade().SendNotification("A");
    EXPECT_EQ(mediator->received.size(), 1u);
    EXPECT_EQ(mediator->registers, 2);
    EXPECT_EQ(mediator->removes, 1);
}

class CountingProxy : public Mvc::Proxy {
public:
    using Mvc::Proxy::Proxy;
    void OnRegister() override { ++registers; }
    void OnRemove() override { ++removes; }
    int registers = 0;
    int removes = 0;
};

class Model : public Mvc::Object {};

TEST_F(Registry, ProxyLifecycleAndReplacement) {
    auto data = std::make_shared<Model>();
    auto proxy = std::make_shared<CountingProxy>("P", data);
    EXPECT_EQ(proxy->GetDataAs<Model>(), data);

    GetFacade().RegisterProxy(proxy);
    EXPECT_EQ(proxy->registers, 1);
    EXPECT_TRUE(GetFacade().HasProxy("P"));
    EXPECT_EQ(GetFacade().RetrieveProxy("P"), proxy);

    auto replacement = std::make_shared<CountingProxy>("P");
    GetFacade().RegisterProxy(replacement);
    EXPECT_EQ(proxy->removes, 1);
    EXPECT_EQ(GetFacade().RetrieveProxy("P"), replacement);

    EXPECT_EQ(GetFacade().RemoveProxy("P"), replacement);
    EXPECT_EQ(replacement->removes, 1);
    EXPECT_FALSE(GetFacade().HasProxy("P"));
    EXPECT_EQ(GetFacade().RetrieveProxy("P"), nullptr);
    EXPECT_EQ(GetFacade().RemoveProxy("P"), nullptr);
}

TEST_F(Registry, CommandBindingLifecycle) {
    EXPECT_FALSE(GetFacade().HasCommand("C"));
    GetFacade().RegisterCommand<Mvc::Command>("C");
    EXPECT_TRUE(GetFacade().HasCommand("C"));
    GetFacade().RemoveCommand("C");
    EXPECT_FALSE(GetFacade().HasCommand("C"));
    GetFacade().RemoveCommand("unknown");
    EXPECT_FALSE(GetFacade().HasCommand("unknown"));
}

}  // namespace
