#pragma once
// The body of "QelPlayerTokenBalance": the balance answer. Shared by the map, which asks for the
// balance, and the header, which shows it.
#include <string>
#include <utility>

#include "app/messages/GameMessages.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

class TokenBalanceBody : public Mvc::Object {
public:
    explicit TokenBalanceBody(TokenBalanceResponse pResponse) : Response(std::move(pResponse)) {}
    std::string TypeName() const override { return "TokenBalanceResponse"; }
    TokenBalanceResponse Response;
};

}  // namespace Obrin::QELWorld
