#pragma once
// What the e-mail popup sends and for whom: the prepared request (a password mandate, a reset or
// a verification), the address it goes to and which of the three it is. The lite registration
// mediator keeps one and hands the same object to the popup, so its e-mail is always the last
// one the member entered.
#include <string>
#include <variant>

#include "app/messages/AccountMessages.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

class EmailResetToken : public Mvc::Object {
public:
    enum class EmailType { MANDATE = 0, RESET = 1, VERIFY = 2 };
    using Request = std::variant<std::monostate, MandatePasswordRequest, ForgotPasswordRequest, StartEmailVerifyRequest>;

    std::string TypeName() const override { return "EmailResetToken"; }
    // Only the kind: the request carries the member's address and a verification reference.
    std::string ToString() const override {
        switch (Type) {
            case EmailType::MANDATE: return "MANDATE";
            case EmailType::RESET: return "RESET";
            case EmailType::VERIFY: return "VERIFY";
        }
        return "";
    }

    Request RequestData;
    std::string Email;
    EmailType Type = EmailType::MANDATE;
};

}  // namespace Obrin::QELWorld
