#pragma once
// The callback of a server call: (reply, success flag, failure details). A callback either
// belongs to no owner (always called) or to an owner object (a mediator, a popup, a component),
// and is then skipped once that owner no longer exists.
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

#include "app/api/ApiData.h"
#include "app/api/FailureDetails.h"

namespace Engine {
class Trackable;
}
namespace Mvc {
class Mediator;
}

namespace Obrin::QELWorld {

using FailureDetailsPtr = std::shared_ptr<const FailureDetails>;

class RequestCallbackDelegate {
public:
    using Function =
        std::function<void(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails)>;

    RequestCallbackDelegate() = default;
    RequestCallbackDelegate(std::nullptr_t) {}
    // A callback of no owner (a free function or a lambda that owns what it uses).
    template <class F>
    requires(!std::same_as<std::decay_t<F>, RequestCallbackDelegate> &&
             std::is_invocable_v<F&, const ApiData&, bool, const FailureDetailsPtr&>)
        RequestCallbackDelegate(F&& pFunction)
        : _function(std::forward<F>(pFunction)) {}

    // A callback of an engine object: skipped once the object is destroyed.
    static RequestCallbackDelegate Bound(const Engine::Trackable* pOwner, Function pFunction);
    // A callback of an object held by shared pointer: skipped once the object is gone.
    static RequestCallbackDelegate Bound(std::weak_ptr<const void> pOwner, Function pFunction);
    // A callback of a registered mediator: skipped once the mediator object is gone.
    static RequestCallbackDelegate ForMediator(const Mvc::Mediator& pMediator, Function pFunction);

    explicit operator bool() const { return static_cast<bool>(_function); }
    // True when the callback belongs to no owner object.
    bool IsStatic() const { return !_bound; }
    // False once the owner of a bound callback is gone.
    bool TargetAlive() const { return !_bound || !_owner.expired(); }

    void Invoke(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails) const;

private:
    Function _function;
    std::weak_ptr<const void> _owner;
    bool _bound = false;
};

}  // namespace Obrin::QELWorld
