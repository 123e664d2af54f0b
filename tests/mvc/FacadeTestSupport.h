#pragma once
// Mediators and commands that record what reaches them, for the facade tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mvc/Facade.h"

namespace FacadeTest {

class RecordingMediator : public Mvc::Mediator {
public:
    using Handler = std::function<void(RecordingMediator&, Mvc::Notification&)>;

    RecordingMediator(std::string pName, std::vector<std::string> pInterests, std::vector<std::string>* pLog = nullptr)
        : Mvc::Mediator(std::move(pName)), _interests(std::move(pInterests)), _log(pLog) {}

    std::vector<std::string> ListNotificationInterests() const override {
        ++interestReads;
        return _interests;
    }

    void HandleNotification(Mvc::Notification& pNotification) override {
        received.push_back(pNotification.GetName());
        if (_log) _log->push_back(GetName() + ":" + pNotification.GetName());
        if (onHandle) onHandle(*this, pNotification);
    }

    void OnRegister() override { ++registers; }
    void OnRemove() override { ++removes; }

    Handler onHandle;
    std::vector<std::string> received;
    mutable int interestReads = 0;
    int registers = 0;
    int removes = 0;

private:
    std::vector<std::string> _interests;
    std::vector<std::string>* _log;
};

class FacadeFixture : public testing::Test {
protected:
    void SetUp() override { Mvc::Facade::ResetInstance(); }
    void TearDown() override { Mvc::Facade::ResetInstance(); }

    Mvc::Facade& GetFacade() { return Mvc::Facade::Instance(); }

    std::shared_ptr<RecordingMediator> Register(const std::string& pName, std::vector<std::string> pInterests) {
        auto mediator = std::make_shared<RecordingMediator>(pName, std::move(pInterests), &log);
        GetFacade().RegisterMediator(mediator);
        return mediator;
    }

    std::vector<std::string> log;
};

}  // namespace FacadeTest
