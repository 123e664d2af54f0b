#pragma once
// The one hub of the app: it holds the mediators, proxies and command bindings and delivers
// notifications to them synchronously. Delivery is re-entrant; mediators may be registered and removed
// from inside any handler.
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mvc/Body.h"
#include "mvc/Command.h"
#include "mvc/Mediator.h"
#include "mvc/Notification.h"
#include "mvc/Proxy.h"

namespace Mvc {

class Facade {
public:
    using CommandFactory = std::function<std::unique_ptr<Command>()>;
    using SendObserver = std::function<void(const Notification&)>;

    Facade() = default;
    ~Facade();

    Facade(const Facade&) = delete;
    Facade& operator=(const Facade&) = delete;

    // The process-wide facade, made on first use.
    static Facade& Instance() { return _instance ? *_instance : CreateInstance(); }
    // Drops the process-wide facade with everything it holds; the next Instance() makes a fresh one.
    // Never call it while a notification is being delivered.
    static void ResetInstance();

    // A mediator under a name already in use replaces the one registered there.
    void RegisterMediator(std::shared_ptr<Mediator> pMediator);
    // Returns the removed mediator, or nullptr when none has that name. A mediator removed while a
    // notification is being delivered is kept alive by the facade until the outermost delivery ends.
    std::shared_ptr<Mediator> RemoveMediator(const std::string& pName);
    std::shared_ptr<Mediator> RetrieveMediator(const std::string& pName) const;
    bool HasMediator(const std::string& pName) const;

    // A proxy under a name already in use replaces the one registered there.
    void RegisterProxy(std::shared_ptr<Proxy> pProxy);
    std::shared_ptr<Proxy> RetrieveProxy(const std::string& pName) const;
    std::shared_ptr<Proxy> RemoveProxy(const std::string& pName);
    bool HasProxy(const std::string& pName) const;

    // Every notification of that name creates a fresh command from the factory and executes it.
    void RegisterCommand(const std::string& pName, CommandFactory pFactory);
    template <class T>
        requires std::derived_from<T, Command>
    void RegisterCommand(const std::string& pName) {
        RegisterCommand(pName, [] { return std::make_unique<T>(); });
    }
    void RemoveCommand(const std::string& pName);
    bool HasCommand(const std::string& pName) const;

    // Runs the bound command, then every interested mediator in registration order, and returns when
    // all of them are done. A mediator registered during a delivery starts with the next notification.
    void SendNotification(std::string pName, Body pBody = {}, std::string pType = {});

    // Called once per SendNotification, before delivery (the trace listens here).
    void SetSendObserver(SendObserver pObserver) { _sendObserver = std::move(pObserver); }

    // Drops the kept commands that now report finished. Called once per frame; while a notification
    // is being delivered it does nothing, since a finished command may still be on the stack.
    void CollectFinishedCommands();
    std::size_t KeptCommandsCount() const { return _keptCommands.size(); }

private:
    // Everything bound to one notification name. Routes are never erased, so pointers to them stay
    // valid for the facade's lifetime.
    struct Route {
        // A removal during delivery leaves a nullptr hole, closed once the outermost delivery ends,
        // so that indexes of running deliveries stay valid.
        std::vector<Mediator*> observers;
        CommandFactory command;
        bool hasHoles = false;
    };

    struct MediatorEntry {
        std::shared_ptr<Mediator> mediator;
        std::vector<Route*> routes;
    };

    class DeliveryScope;

    static Facade& CreateInstance();
    void EndDelivery();

    static inline std::unique_ptr<Facade> _instance;

    std::unordered_map<std::string, Route> _routes;
    std::unordered_map<std::string, MediatorEntry> _mediators;
    std::unordered_map<std::string, std::shared_ptr<Proxy>> _proxies;
    std::vector<std::unique_ptr<Command>> _keptCommands;
    std::vector<Route*> _routesWithHoles;
    std::vector<std::shared_ptr<Mediator>> _removedDuringDelivery;
    int _deliveryDepth = 0;
    SendObserver _sendObserver;
};

}  // namespace Mvc
