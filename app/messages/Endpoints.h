#pragma once
// Endpoint paths, relative to the API base plus the version segment (PROMO_CHECK:
// relative to the promotion base).
namespace Obrin::QELWorld {

struct Endpoints {
    static constexpr const char* ACCESS_TOKEN = "authserver/getaccesstoken";   // POST
    static constexpr const char* LOGIN = "auth/login";                         // POST
    static constexpr const char* LOGOUT = "auth/logout";                       // POST
    static constexpr const char* REG_MINI_PLUS = "registration/mini";          // POST, PATCH
    static constexpr const char* UPDATE_MEMBER = "registration/updatemember";  // PUT
    static constexpr const char* FORGOT_PASSWORD = "password/forgot";          // POST
    static constexpr const char* MANDATE_VERIFY = "password/mandate";          // POST
    static constexpr const char* START_EMAIL_VERIFY = "email/initverify";      // POST
    static constexpr const char* GET_DETAILS = "user/details/all";             // POST
    static constexpr const char* TOKEN_BALANCE = "tokenbank/balance";          // POST
    static constexpr const char* TOKEN_CREDIT = "tokenbank/credit";            // POST
    static constexpr const char* TOKEN_DEBIT = "tokenbank/debit";              // POST
    static constexpr const char* SUBMIT_SCORE = "sbg/scoresubmit";             // POST
    static constexpr const char* GAME_LOAD = "game/load";                      // POST
    static constexpr const char* GAME_INIT = "game/init";                      // POST
    static constexpr const char* GAME_START = "game/start";                    // POST
    static constexpr const char* GAME_COMPLETE = "game/complete";              // POST
    static constexpr const char* FEATURED_REWARD = "rewards/featured";         // GET
    static constexpr const char* SEGMENTATION = "segmentation/details";        // POST
    static constexpr const char* DEBUG_ENDPOINT = "deviceanalyzer/details";    // GET
    static constexpr const char* SWEEPS_ENTRIES = "sbg/user/contestentries";   // declared only
    static constexpr const char* PROMO_CHECK = "app/check-promo";              // GET, promotion base
};

}  // namespace Obrin::QELWorld
