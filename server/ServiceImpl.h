#pragma once
// Internal to qel_server: the state shared by the route files. No HTTP library here.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/messages/Messages.h"
#include "server/Content.h"
#include "server/DataDir.h"
#include "server/GameLoadCache.h"
#include "server/Http.h"
#include "server/HttpServer.h"
#include "server/LoginThrottle.h"
#include "server/Service.h"
#include "server/Settings.h"
#include "server/Storage.h"
#include "server/Util.h"

namespace QelServer {

using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

struct ApiRoute {
    Handler Run;
    bool NeedsAccess = true;  // a valid "Access-Token" header is required
};

struct Service::Impl {
    ServiceOptions Options;
    Settings Config;
    QelServer::DataDir Dir;
    ClientCredentials Client;
    std::unique_ptr<IStorage> Store;
    std::unique_ptr<HttpServer> Http;
    std::string Base;    // "https://HOST:PORT/"
    std::string EmhKey;  // key of the e-mail hashes (hex)
    std::atomic<bool> Stopping{false};

    // The content, replaced as a whole (readers keep the copy they took).
    mutable std::shared_mutex ModelMutex;
    std::shared_ptr<const ContentModel> Model;
    std::shared_ptr<const ContentModel> Content() const;
    GameLoadCache GameLoads;  // told of every member change through the storage (WatchedStorage)

    // Routes below /v8/ by "METHOD path" and the other routes by "METHOD /path"; prefix routes
    // take every path below their prefix.
    std::unordered_map<std::string, ApiRoute> Api;
    std::unordered_map<std::string, Handler> Web;
    std::vector<std::pair<std::string, Handler>> WebPrefixes;  // "GET /img/"

    LoginThrottle Throttle;

    // Access tokens known valid, by hash, each until a time it is known to stay valid, so that
    // cheap requests pass the access check without the database. Access tokens are never revoked
    // before they expire; entries past their time are simply not trusted.
    std::mutex AccessMutex;
    std::unordered_map<std::string, int64_t> AccessKnown;
    void RememberAccess(const std::string& pHash, int64_t pValidUntil);
    // The access check from AccessKnown only: false means "not known", never "refused".
    bool KnownAccess(const HttpRequest& pReq);

    std::mutex ImageMutex;
    std::unordered_map<std::string, std::string> ImageCache;

    // Setup (Service.cpp).
    bool Prepare(std::string* pError);
    bool LoadContent(std::string* pError);
    bool ShareClientCredentials(std::string* pError);
    void SeedAccounts(const ContentModel& pModel);
    void Dispatch(const HttpRequest& pReq, HttpResponse& pRes);
    // On the socket thread: /health and game loads already made, else false (see HttpServer).
    bool DispatchInline(const HttpRequest& pReq, HttpResponse& pRes);
    bool GameLoadInline(const HttpRequest& pReq, HttpResponse& pRes);  // GameRoutes.cpp
    void RegisterAccountRoutes();  // AccountRoutes.cpp
    void RegisterMailRoutes();     // MailRoutes.cpp
    void RegisterGameRoutes();     // GameRoutes.cpp
    void RegisterBankRoutes();     // BankRoutes.cpp
    void RegisterPromoRoutes();    // PromoRoutes.cpp
    void RegisterWebRoutes();      // WebRoutes.cpp
    void RegisterTestRoutes();     // TestRoutes.cpp, with --test-routes only

    // Helpers for the handlers (ApiSupport.cpp).
    std::string Day() const;
    int DayOffset() const { return static_cast<int>(Config.Int("game.dayOffsetMinutes")); }
    bool HasAccess(const HttpRequest& pReq);
    std::string EmailHash(const std::string& pEmailKey) const;
    Member NewMember(const std::string& pEmail, const std::string& pEmailKey);
    // Puts a mail with a link into the outbox.
    void SendMail(const std::string& pTo, const std::string& pSubject, const std::string& pBody,
                  const std::string& pLink, const std::string& pKind);
    // A new single-use secret of pKind for the member, kept as a hash; returns the secret.
    std::string IssueToken(const std::string& pKind, int64_t pMemberId, int64_t pLifetimeSeconds);
};

}  // namespace QelServer
