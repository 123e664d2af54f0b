/*
 * Routes notifications by name to a command and to the mediators interested in them, and owns the
 * registered mediators and proxies. Handlers may register, remove or send while a notification is
 * being delivered, so a depth counter tracks nested sends. Until it returns to zero, removed
 * observers leave null holes and removed mediators are kept alive; EndDelivery then tidies up.
 * Commands that outlast Execute stay in a kept list until CollectFinishedCommands is called.
 */
#include "mvc/Facade.h"

#include <algorithm>

namespace Mvc {

// Counts one running SendNotification for as long as it is in scope, early returns and exceptions
// included. Only the outermost one triggers the cleanup, so observer lists never shrink under an
// outer loop.
class Facade::DeliveryScope {
public:
    explicit DeliveryScope(Facade& pFacade) : _facade(pFacade) { ++_facade._deliveryDepth; }
    ~DeliveryScope() {
        if (--_facade._deliveryDepth == 0) _facade.EndDelivery();
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

private:
    Facade& _facade;
};

// The containers are simply cleared: OnRemove is not called for what is still registered.
Facade::~Facade() {
    // Commands and mediators may still refer to proxies; let them go first.
    _keptCommands.clear();
    _mediators.clear();
    _removedDuringDelivery.clear();
    _routes.clear();
    _proxies.clear();
}

// The new facade is built and installed before the previous one is destroyed, which leaves
// references to the previous one dangling.
Facade& Facade::CreateInstance() {
    _instance = std::make_unique<Facade>();
    return *_instance;
}

void Facade::ResetInstance() {
    // Move out first: destructors that reach for the facade then meet a fresh one instead of a
    // half-destroyed one.
    std::unique_ptr<Facade> old = std::move(_instance);
}

void Facade::RegisterMediator(std::shared_ptr<Mediator> pMediator) {
    if (!pMediator) return;
    std::string name = pMediator->GetName();
    // The old holder of the name is fully detached, with its OnRemove run, before the new one is
    // attached.
    if (_mediators.contains(name)) RemoveMediator(name);

    MediatorEntry entry{pMediator, {}};
    Mediator* raw = pMediator.get();
    for (const std::string& interest : pMediator->ListNotificationInterests()) {
        Route* route = &_routes[interest];
        // An interest listed twice is attached once, so one notification does not reach the
        // mediator twice.
        if (std::find(entry.routes.begin(), entry.routes.end(), route) != entry.routes.end()) continue;
        route->observers.push_back(raw);
        entry.routes.push_back(route);
    }
    _mediators.emplace(std::move(name), std::move(entry));
    // Comes last so that the mediator can already be found and receives what it sends from here.
    pMediator->OnRegister();
}

std::shared_ptr<Mediator> Facade::RemoveMediator(const std::string& pName) {
    auto found = _mediators.find(pName);
    if (found == _mediators.end()) return nullptr;
    MediatorEntry entry = std::move(found->second);
    // Taken out of the map first, so OnRemove can no longer find the mediator under this name and
    // may register another.
    _mediators.erase(found);

    Mediator* raw = entry.mediator.get();
    const bool delivering = _deliveryDepth > 0;
    for (Route* route : entry.routes) {
        auto slot = std::find(route->observers.begin(), route->observers.end(), raw);
        if (slot == route->observers.end()) continue;
        // With no delivery running no loop is reading the list, so the slot can be erased at once.
        if (!delivering) {
            route->observers.erase(slot);
            continue;
        }
        *slot = nullptr;
        // The flag puts a route on the cleanup list once, however many of its observers go.
        if (!route->hasHoles) {
            route->hasHoles = true;
            _routesWithHoles.push_back(route);
        }
    }
    // The mediator, or the one that called it, may be running a handler further up the stack.
    if (delivering) _removedDuringDelivery.push_back(entry.mediator);
    entry.mediator->OnRemove();
    return std::move(entry.mediator);
}

std::shared_ptr<Mediator> Facade::RetrieveMediator(const std::string& pName) const {
    auto found = _mediators.find(pName);
    return found == _mediators.end() ? nullptr : found->second.mediator;
}

bool Facade::HasMediator(const std::string& pName) const { return _mediators.contains(pName); }

void Facade::RegisterProxy(std::shared_ptr<Proxy> pProxy) {
    if (!pProxy) return;
    // Holding the replaced proxy keeps it alive until the end of this function: its OnRemove runs
    // first, then the new proxy's OnRegister.
    std::shared_ptr<Proxy> replaced = RemoveProxy(pProxy->GetName());
    _proxies.emplace(pProxy->GetName(), pProxy);
    pProxy->OnRegister();
}

std::shared_ptr<Proxy> Facade::RetrieveProxy(const std::string& pName) const {
    auto found = _proxies.find(pName);
    return found == _proxies.end() ? nullptr : found->second;
}

std::shared_ptr<Proxy> Facade::RemoveProxy(const std::string& pName) {
    auto found = _proxies.find(pName);
    if (found == _proxies.end()) return nullptr;
    std::shared_ptr<Proxy> proxy = std::move(found->second);
    _proxies.erase(found);
    proxy->OnRemove();
    return proxy;
}

bool Facade::HasProxy(const std::string& pName) const { return _proxies.contains(pName); }

// Creates the route if needed. A later factory replaces an earlier one, and observers on the route
// stay.
void Facade::RegisterCommand(const std::string& pName, CommandFactory pFactory) {
    _routes[pName].command = std::move(pFactory);
}

void Facade::RemoveCommand(const std::string& pName) {
    auto found = _routes.find(pName);
    // Only the command is cleared. The route must stay, because its observers and the pointers
    // held in mediator entries still use it.
    if (found != _routes.end()) found->second.command = nullptr;
}

bool Facade::HasCommand(const std::string& pName) const {
    auto found = _routes.find(pName);
    // A route may exist for observers alone, so finding it is not enough.
    return found != _routes.end() && found->second.command;
}

// The order is fixed: send observer, command, then mediators in order of registration. All get the
// same notification object, so changes made by the command are visible to the mediators.
void Facade::SendNotification(std::string pName, Body pBody, std::string pType) {
    Notification notification(std::move(pName), std::move(pBody), std::move(pType));
    // Runs before the route lookup, so it also sees notifications that nobody handles.
    if (_sendObserver) _sendObserver(notification);

    auto found = _routes.find(notification.GetName());
    if (found == _routes.end()) return;
    Route& route = found->second;
    // Must start before the command runs, since Execute may already remove mediators.
    DeliveryScope scope(*this);

    if (route.command) {
        std::unique_ptr<Command> command = route.command();
        if (command) {
            command->Execute(notification);
            if (!command->IsFinished()) _keptCommands.push_back(std::move(command));
        }
    }

    // Indexes stay valid: during delivery the list only grows (registrations) or gets holes
    // (removals). Observers appended after this point wait for the next notification.
    const std::size_t count = route.observers.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The slot is read afresh on each pass, as a handler may have emptied it or made the
        // vector reallocate.
        if (Mediator* mediator = route.observers[i]) mediator->HandleNotification(notification);
    }
}

void Facade::CollectFinishedCommands() {
    // During a delivery nothing is collected; the caller has to try again later.
    if (_deliveryDepth > 0) return;
    std::vector<std::unique_ptr<Command>> finished;
    // Unfinished commands move to the front in their old order: with A done, B busy, C done and D
    // busy, B and D stay.
    auto firstFinished = std::stable_partition(_keptCommands.begin(), _keptCommands.end(),
                                               [](const std::unique_ptr<Command>& pCommand) {
                                                   return !pCommand->IsFinished();
                                               });
    std::move(firstFinished, _keptCommands.end(), std::back_inserter(finished));
    _keptCommands.erase(firstFinished, _keptCommands.end());
    // Destroyed here, after the kept list is consistent again, in case a destructor sends something.
}

void Facade::EndDelivery() {
    for (Route* route : _routesWithHoles) {
        std::erase(route->observers, nullptr);
        route->hasHoles = false;
    }
    _routesWithHoles.clear();
    // Moved to a local so that the mediators are released only on return, with the member already
    // empty. A destructor that sends or removes something then starts from a tidy state.
    std::vector<std::shared_ptr<Mediator>> removed = std::move(_removedDuringDelivery);
    _removedDuringDelivery.clear();
}

}  // namespace Mvc
