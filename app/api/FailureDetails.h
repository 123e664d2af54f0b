#pragma once
// Why the service refused a login or a registration: a message per rejected form field, every
// validation code, and the corrections the service offers.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/messages/AccountMessages.h"

namespace Obrin::QELWorld {

struct FailureDetails {
    // Keyed by the field code the service names (the form fields use the same numbers).
    std::map<int, std::string> Errors;
    // Every validation response code, in the order they were visited.
    std::vector<int32_t> ResponseCodes;
    std::vector<AddressSuggestion> SuggestedAddresses;
    std::vector<std::string> SuggestedEmails;

    bool HasResponseCode(int32_t pCode) const;
};

}  // namespace Obrin::QELWorld
