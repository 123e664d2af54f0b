// Notification delivery through the facade: the cost every app event pays.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "mvc/Facade.h"
#include "mvc/Mediator.h"
#include "mvc/Notification.h"

namespace {

// A mediator whose handler does next to nothing, so the time measured is that of the delivery and
// not of the receiver's work.
class Listener : public Mvc::Mediator {
public:
    Listener(std::string pName, std::vector<std::string> pInterests)
        : Mvc::Mediator(std::move(pName)), _interests(std::move(pInterests)) {}
    std::vector<std::string> ListNotificationInterests() const override { return _interests; }
    void HandleNotification(Mvc::Notification& pNotification) override {
        // Reading the name through DoNotOptimize keeps the handler from being reduced to the
        // counter alone.
        benchmark::DoNotOptimize(pNotification.GetName().size());
        ++received;
    }
    long received = 0;

private:
    std::vector<std::string> _interests;
};

// range(0) mediators registered, each interested in 8 names; the sent name reaches every one.
void BM_SendToListeners(benchmark::State& pState) {
    // The facade is shared by the whole process, and the library may call this function several
    // times while it settles the iteration count. Starting from a fresh instance keeps listeners
    // of an earlier call from being counted in.
    Mvc::Facade::ResetInstance();
    auto& facade = Mvc::Facade::Instance();
    for (int i = 0; i < pState.range(0); ++i) {
        std::vector<std::string> interests;
        for (int n = 0; n < 7; ++n) interests.push_back("Other" + std::to_string(n));
        // The sent name comes after seven others that are never sent here.
        interests.push_back("ViewManagerViewReady");
        facade.RegisterMediator(std::make_shared<Listener>("Listener" + std::to_string(i), interests));
    }
    for (auto _ : pState) facade.SendNotification("ViewManagerViewReady", Mvc::Body(true));
    // Items are deliveries, not sends: 10 sends to 20 listeners count as 200.
    pState.SetItemsProcessed(pState.iterations() * pState.range(0));
    Mvc::Facade::ResetInstance();
}
BENCHMARK(BM_SendToListeners)->Arg(1)->Arg(20)->Arg(100);

// A name nobody listens to: the floor of a send.
void BM_SendUnheard(benchmark::State& pState) {
    Mvc::Facade::ResetInstance();
    auto& facade = Mvc::Facade::Instance();
    // Fifty mediators are registered under an interest that differs from the sent name, so no
    // handler runs.
    for (int i = 0; i < 50; ++i)
        facade.RegisterMediator(std::make_shared<Listener>("Listener" + std::to_string(i),
                                                           std::vector<std::string>{"Something"}));
    for (auto _ : pState) facade.SendNotification("NobodyListens", Mvc::Body(std::string("text")));
    Mvc::Facade::ResetInstance();
}
BENCHMARK(BM_SendUnheard);

}  // namespace

BENCHMARK_MAIN();
