/*
 * Turns the nested, optional validation sections of an authentication reply into one flat list, so
 * a check can look for a code without testing each optional layer. FindingsOf walks the field,
 * address and email sections in that fixed order and gives an empty list when the details are
 * missing; HasCode then searches such a list by code alone, whatever the section.
 */
#pragma once
// The findings of a refused sign-in or registration, flattened for table-driven checks.
#include <string>
#include <vector>

#include "app/messages/Messages.h"

namespace QelServerTest {

struct Finding {
    std::string Section;  // "field", "address" or "email"
    int Field = 0;        // from FailureFieldCodes at the finding's position
    int Code = 0;
    std::string Message;
};

inline std::vector<Finding> FindingsOf(const Obrin::QELWorld::AuthResponse& pAuth) {
    std::vector<Finding> out;
    if (!pAuth.Details || !pAuth.Details->ValidationResponses) return out;
    const auto& v = *pAuth.Details->ValidationResponses;
    auto add = [&](const char* pName, const std::optional<Obrin::QELWorld::ValidationResponse>& pSection) {
        if (!pSection || !pSection->Responses) return;
        for (size_t i = 0; i < pSection->Responses->size(); ++i) {
            const auto& r = (*pSection->Responses)[i];
            // Field codes pair with responses by index. With three responses and two field codes,
            // the third finding gets 0.
            int field = pSection->FailureFieldCodes && i < pSection->FailureFieldCodes->size()
                            ? (*pSection->FailureFieldCodes)[i]
                            : 0;
            out.push_back({pName, field, r.Code, r.Message});
        }
    };
    add("field", v.FieldOrDatabaseValidationResponse);
    add("address", v.AddressValidationResponse);
    add("email", v.EmailValidationResponse);
    return out;
}

inline bool HasCode(const std::vector<Finding>& pFindings, int pCode) {
    for (const auto& f : pFindings)
        if (f.Code == pCode) return true;
    return false;
}

}  // namespace QelServerTest
