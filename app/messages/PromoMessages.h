#pragma once
// Records of the promotion lookup.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/messages/ApiTypes.h"

namespace Obrin::QELWorld {

// Travels only in the query of PROMO_CHECK.
struct PromoRequest {
    std::string gmt;
    int32_t businessUnitId = 0;
    std::string promoKey;
    // "promo-key={promoKey}&businessUnitId={businessUnitId}&gmt={gmt}", the values as they stand.
    std::string ToQuery() const;
    QEL_MESSAGE_IO(PromoRequest);
};

struct PromoResponseData {
    std::string body_copy;
    std::string header_copy;
    std::string button_copy;
    int32_t tokens = 0;
    QEL_MESSAGE_IO(PromoResponseData);
};

struct Transaction {
    std::string transactionType;  // "qel_tokens" or "qel_contest"
    std::optional<PromoResponseData> responseData;
    QEL_MESSAGE_IO(Transaction);
};

struct LaunchActivityParams {
    std::string cid;
    std::string location;
    QEL_MESSAGE_IO(LaunchActivityParams);
};

struct LaunchActivity {
    std::string type;  // "bonus_sweeps" or "deeplink"
    std::optional<LaunchActivityParams> launchActivityParams;
    QEL_MESSAGE_IO(LaunchActivity);
};

struct PromoResponse {
    int32_t errorCode = 0;
    std::string errorDescription;
    std::optional<std::vector<Transaction>> transactions;
    std::optional<std::vector<LaunchActivity>> launchActivities;
    // The text for the log.
    std::string LogInfo() const;
    QEL_MESSAGE_IO(PromoResponse);
};

}  // namespace Obrin::QELWorld
