#pragma once
// Presenter of one view component: it names the notifications it wants once, when it is registered,
// and handles them as they arrive.
#include <string>
#include <vector>

#include "mvc/Notification.h"

namespace Mvc {

class Facade;

class Mediator {
public:
    explicit Mediator(std::string pName, void* pViewComponent = nullptr);
    virtual ~Mediator() = default;

    Mediator(const Mediator&) = delete;
    Mediator& operator=(const Mediator&) = delete;

    const std::string& GetName() const { return _name; }
    void* GetViewComponent() const { return _viewComponent; }

    // Read once by the facade at registration; later changes are not seen.
    virtual std::vector<std::string> ListNotificationInterests() const;
    virtual void HandleNotification(Notification& pNotification);

    // Called by the facade right after registration and right after removal.
    virtual void OnRegister();
    virtual void OnRemove();

protected:
    static Facade& GetFacade();

private:
    std::string _name;
    void* _viewComponent;
};

}  // namespace Mvc
