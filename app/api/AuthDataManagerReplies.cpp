// Reading replies: the record of the expected type (or the first element of a JSON array),
// failure bodies, the auth ticket and the sorting of validation failures into field messages.
#include <nlohmann/json.hpp>

#include "app/api/AuthDataManager.h"
#include "engine/net/WebRequest.h"

namespace Obrin::QELWorld {

namespace {

// The data of a failure body: a PstResponse when it names a verification reference, otherwise
// an ErrorResponse; nothing for a body that is not a JSON object.
ApiData ReadFailureBody(const std::string& pText) {
    PstResponse pst;
    if (pst.FromJson(pText) && !pst.IsEmpty()) return ApiData::Of(std::move(pst));
    ErrorResponse error;
    if (error.FromJson(pText)) return ApiData::Of(std::move(error));
    return {};
}

}  // namespace

ReplyOutcome AuthDataManager::HandleResponse(const Engine::WebRequest& pRequest, Reader pReader,
                                             ReplyKind pKind) {
    ReplyOutcome outcome;
    const std::string text = pRequest.ResponseText();
    outcome.Success = pRequest.Status() == 200 && !text.empty();
    if (!outcome.Success) {
        if (!text.empty()) outcome.Data = ReadFailureBody(text);
        return outcome;
    }
    if (!pReader(text, outcome.Data)) {
        // Not an object of the record's shape: a JSON array gives its first element.
        auto json = nlohmann::json::parse(text, nullptr, false);
        if (!json.is_array()) {
            outcome.HandlingError = "the reply is neither a JSON object nor a JSON array";
            return outcome;
        }
        if (json.empty()) {
            outcome.HandlingError = "the reply is an empty JSON array";
            return outcome;
        }
        outcome.Data = ApiData::Of(GenericJson{json.front().dump()});
        return outcome;
    }
    switch (pKind) {
        case ReplyKind::Auth:
            if (const auto* reply = outcome.Data.As<AuthResponse>())
                outcome.Details = HandleAuthResponse(*reply);
            break;
        case ReplyKind::Details:
            if (const auto* reply = outcome.Data.As<GetDetailsResponse>(); reply && reply->RF) {
                _currentUserDetails = reply->RF->MemberDetailResponse;
                _currentUserRegistrationDetails = reply->RF->RegistrationStatusResponses;
                _currentUserSubscriptionDetails = reply->RF->SubscriptionStatusResponses;
            }
            break;
        case ReplyKind::GameLoad:
            if (const auto* reply = outcome.Data.As<GameLoadResponse>()) _midtierUrls = reply->midtier_urls;
            break;
        case ReplyKind::Plain:
            break;
    }
    return outcome;
}

FailureDetailsPtr AuthDataManager::HandleAuthResponse(const AuthResponse& pReply) {
    const std::optional<ValidationResponses> none;
    const std::optional<ValidationResponses>& validation =
        pReply.Details ? pReply.Details->ValidationResponses : none;
    // A ticket is kept even when the validation below fails.
    if (!UpdateAuthTicket(pReply.AuthTicket)) return DetermineFailure(validation);
    if (!validation || !validation->IsValid) return DetermineFailure(validation);
    const auto& member = pReply.Details->MemberDetailStatusResponse;
    // An accepted reply without the member cannot sign anybody in.
    if (!member || !member->MemberDetailResponse) return std::make_shared<FailureDetails>();
    StoreMember(*member);
    return nullptr;
}

bool AuthDataManager::UpdateAuthTicket(const std::string& pTicket) {
    if (pTicket.empty()) return false;
    _lastAuthTicket = pTicket;
    _lastAuthTicketTimeout = AUTH_TICKET_EXPIRY;
    return true;
}

void AuthDataManager::ClearTicket() {
    _lastAuthTicket.clear();
    _lastAuthTicketTimeout = -1;
}

FailureDetailsPtr AuthDataManager::DetermineFailure(const std::optional<ValidationResponses>& pValidation) {
    // A refusal without a validation outcome has no field messages, but it is still a refusal.
    if (!pValidation) return std::make_shared<FailureDetails>();
    if (pValidation->IsValid) return nullptr;
    auto details = std::make_shared<FailureDetails>();
    const std::optional<ValidationResponse>* order[] = {&pValidation->FieldOrDatabaseValidationResponse,
                                                        &pValidation->AddressValidationResponse,
                                                        &pValidation->EmailValidationResponse};
    // Visited from the last to the first, so that the earliest message for a field is the one kept.
    for (int r = 2; r >= 0; --r) {
        const std::optional<ValidationResponse>& response = *order[r];
        if (!response || !response->Responses) continue;
        const std::vector<Response>& entries = *response->Responses;
        const std::vector<int32_t>* fields =
            response->FailureFieldCodes ? &*response->FailureFieldCodes : nullptr;
        for (size_t i = entries.size(); i-- > 0;) {
            details->ResponseCodes.push_back(entries[i].Code);
            if (fields && i < fields->size()) details->Errors[(*fields)[i]] = entries[i].Message;
        }
    }
    if (pValidation->AddressSuggestions) details->SuggestedAddresses = *pValidation->AddressSuggestions;
    if (pValidation->EmailSuggestions) details->SuggestedEmails = *pValidation->EmailSuggestions;
    return details;
}

}  // namespace Obrin::QELWorld
