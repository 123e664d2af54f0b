/*
 * Ties a callback to the life of an owner through a weak pointer, so a waiting request does not
 * keep that owner alive. The other ways of binding end in the Bound that takes a weak pointer.
 * Invoke runs the function without looking at the owner.
 */
#include "app/api/RequestCallbackDelegate.h"

#include <algorithm>

#include "engine/core/Weak.h"
#include "mvc/Facade.h"
#include "mvc/Mediator.h"

namespace Obrin::QELWorld {

bool FailureDetails::HasResponseCode(int32_t pCode) const {
    return std::find(ResponseCodes.begin(), ResponseCodes.end(), pCode) != ResponseCodes.end();
}

RequestCallbackDelegate RequestCallbackDelegate::Bound(const Engine::Trackable* pOwner, Function pFunction) {
    return Bound(pOwner ? std::weak_ptr<const void>(pOwner->LifeToken()) : std::weak_ptr<const void>(),
                 std::move(pFunction));
}

RequestCallbackDelegate RequestCallbackDelegate::Bound(std::weak_ptr<const void> pOwner, Function pFunction) {
    RequestCallbackDelegate callback;
    callback._function = std::move(pFunction);
    callback._owner = std::move(pOwner);
    // Set even when the owner is empty, so a callback whose owner was null or already gone differs
    // from one that was bound to nobody.
    callback._bound = true;
    return callback;
}

RequestCallbackDelegate RequestCallbackDelegate::ForMediator(const Mvc::Mediator& pMediator,
                                                             Function pFunction) {
    // The facade holds mediators by shared pointer; a mediator that is not (or no longer)
    // registered under its name counts as gone.
    std::shared_ptr<Mvc::Mediator> registered = Mvc::Facade::Instance().RetrieveMediator(pMediator.GetName());
    std::weak_ptr<const void> owner;
    // Compares addresses because another mediator may now be registered under the same name.
    if (registered.get() == &pMediator) owner = registered;
    return Bound(std::move(owner), std::move(pFunction));
}

void RequestCallbackDelegate::Invoke(const ApiData& pData, bool pSuccess,
                                     const FailureDetailsPtr& pFailureDetails) const {
    if (_function) _function(pData, pSuccess, pFailureDetails);
}

}  // namespace Obrin::QELWorld
