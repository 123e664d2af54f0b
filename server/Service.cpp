#include "server/Service.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/ApiSupport.h"
#include "server/Validation.h"
#include "server/WatchedStorage.h"

#ifndef QEL_SERVER_CONTENT_FILE
#define QEL_SERVER_CONTENT_FILE ""
#endif

namespace QelServer {

namespace {

bool ReadFile(const std::string& pPath, std::string& pOut) {
    std::ifstream in(pPath, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    pOut = buffer.str();
    return true;
}

std::string ExecutableFolder() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// "https://HOST:PORT/" for a host as given (IPv6 literals in brackets).
std::string Url(bool pTls, const std::string& pHost, int pPort) {
    std::string host = pHost.find(':') != std::string::npos ? "[" + pHost + "]" : pHost;
    return std::string(pTls ? "https://" : "http://") + host + ":" + std::to_string(pPort) + "/";
}

}  // namespace

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/qelworld-server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/qelworld-server";
}

std::string DefaultContentFile() {
    std::string exe = ExecutableFolder();
    for (const std::string& candidate :
         {exe + "/content/worlds.json", exe + "/../share/qelworld-server/worlds.json"})
        if (::access(candidate.c_str(), R_OK) == 0) return candidate;
    return QEL_SERVER_CONTENT_FILE;
}

Service::Service(ServiceOptions pOptions) : _impl(std::make_unique<Impl>()) {
    _impl->Options = std::move(pOptions);
}

Service::~Service() {
    Stop();
    _impl->Http.reset();
    _impl->Store.reset();
}

bool Service::Start(std::string* pError) {
    SetLogQuiet(_impl->Options.Quiet);
    bool ready = false;
    try {
        ready = _impl->Prepare(pError);
    } catch (const std::exception& e) {
        // The storage reports database failures as exceptions; they end here.
        if (pError) *pError = e.what();
    }
    if (!ready) {
        _impl->Http.reset();
        return false;
    }
    _impl->Http->Start();
    return true;
}

void Service::Stop() {
    _impl->Stopping = true;
    if (_impl->Http) _impl->Http->Stop();
}

int Service::Port() const {
    return _impl->Http ? _impl->Http->Port() : 0;
}
std::string Service::ListenUrl() const {
    return Url(_impl->Options.Tls, _impl->Options.Host, Port());
}
std::string Service::BaseUrl() const {
    return _impl->Base;
}
std::string Service::CaFile() const {
    return _impl->Dir.CaFile();
}
std::string Service::ClientId() const {
    return _impl->Client.ClientId;
}
std::string Service::ClientSecret() const {
    return _impl->Client.ClientSecret;
}
std::string Service::DataDir() const {
    return _impl->Dir.Path;
}

bool Service::Impl::Prepare(std::string* pError) {
    auto fail = [&](const std::string& pText) {
        if (pError) *pError = pText;
        return false;
    };
    if (!CryptoInit()) return fail("libsodium cannot start");
    Dir.Path = Options.DataDir.empty() ? DefaultDataDir() : Options.DataDir;
    while (Dir.Path.size() > 1 && Dir.Path.back() == '/') Dir.Path.pop_back();
    if (!EnsureFolder(Dir.Path, pError) || !SecureFolder(Dir, pError)) return false;
    if (!Config.LoadFile(Dir.SettingsFile(), pError)) return false;
    for (const auto& assignment : Options.Settings)
        if (!Config.Assign(assignment, pError)) return false;
    if (!EnsureClientCredentials(Dir, Client, pError)) return false;
    if (Options.Tls && !EnsureCertificates(Dir, Options.Host, pError)) return false;

    int threads = static_cast<int>(std::clamp<long long>(Config.Int("http.threads"), 1, 256));
    Store = Options.Database.empty() ? OpenSqliteStorage(Dir.DatabaseFile(), threads + 2, pError)
                                     : OpenPostgresStorage(Options.Database, threads + 2, pError);
    if (!Store) return false;
    EmhKey = Store->MetaOrInsert("emh_key", RandomHex(32));
    if (!Options.Database.empty() && !ShareClientCredentials(pError)) return false;
    if (!SecureFolder(Dir, pError)) return false;  // the database and its companions, new or not
    Store = WatchedStorage(std::move(Store), [this](int64_t pMemberId) { GameLoads.Invalidate(pMemberId); });
    Throttle.Configure(static_cast<int>(Config.Int("login.slowdownAfter")), Config.Int("login.delayMs"),
                       Config.Int("login.maxDelayMs"), Config.Int("login.forgetAfterSeconds") * 1000);

    HttpServerOptions http;
    http.Host = Options.Host;
    http.Port = Options.Port;
    http.Tls = Options.Tls;
    http.CertFile = Dir.CertFile();
    http.KeyFile = Dir.KeyFile();
    http.BodyLimit = static_cast<size_t>(std::max<long long>(1024, Config.Int("http.bodyLimit")));
    http.Threads = threads;
    http.KeepAliveSeconds =
        static_cast<int>(std::clamp<long long>(Config.Int("http.keepAliveSeconds"), 1, 300));
    http.RequestSeconds =
        static_cast<int>(std::clamp<long long>(Config.Int("http.requestSeconds"), 1, 300));
    http.MaxConnections =
        static_cast<size_t>(std::clamp<long long>(Config.Int("http.maxConnections"), 16, 1000000));
    http.BundlesDir = Options.BundlesDir;
    http.LogRequests = !Options.Quiet;
    Http = HttpServer::Create(
        http, [this](const HttpRequest& pReq, HttpResponse& pRes) { Dispatch(pReq, pRes); }, pError,
        [this](const HttpRequest& pReq, HttpResponse& pRes) { return DispatchInline(pReq, pRes); });
    if (!Http || !Http->Bind(pError)) return false;

    Base = Config.Text("server.publicUrl");
    if (Base.empty()) {
        std::string host = Options.Host == "0.0.0.0" ? "127.0.0.1"
                           : Options.Host == "::"    ? "::1"
                                                     : Options.Host;
        Base = Url(Options.Tls, host, Http->Port());
    }
    if (Base.back() != '/') Base += '/';
    if (!LoadContent(pError)) return false;

    RegisterAccountRoutes();
    RegisterMailRoutes();
    RegisterGameRoutes();
    RegisterBankRoutes();
    RegisterPromoRoutes();
    RegisterWebRoutes();
    if (Options.TestRoutes) {
        RegisterTestRoutes();
        LogInfo("test routes are on (loopback callers only)");
    }
    return true;
}

// Instances behind one load balancer answer the same app, so the database's credentials win over
// the data folder's; client.json is brought in line for the app and the tools that read it.
bool Service::Impl::ShareClientCredentials(std::string* pError) {
    std::string stored =
        Store->MetaOrInsert("client_credentials", Client.ClientId + " " + Client.ClientSecret);
    auto space = stored.find(' ');
    if (space == std::string::npos) {
        if (pError) *pError = "the database holds no valid client credentials";
        return false;
    }
    ClientCredentials shared{stored.substr(0, space), stored.substr(space + 1)};
    if (shared.ClientId == Client.ClientId && shared.ClientSecret == Client.ClientSecret) return true;
    Client = shared;
    return SaveClientCredentials(Dir, Client, pError);
}

bool Service::Impl::LoadContent(std::string* pError) {
    // The content file is seeded into the database on first start; --content replaces it.
    auto stored = Store->GetMeta("content");
    std::string text;
    if (!Options.ContentFile.empty() || !stored) {
        std::string path = Options.ContentFile.empty() ? DefaultContentFile() : Options.ContentFile;
        if (path.empty() || !ReadFile(path, text)) {
            if (pError)
                *pError =
                    "cannot read the content file " + (path.empty() ? std::string("(none found)") : path);
            return false;
        }
    } else {
        text = *stored;
    }
    auto model = std::make_shared<ContentModel>();
    if (!ParseContent(text, Base, *model, pError)) return false;
    auto& app = model->AppData;
    app.app_version_minimum = Config.Text("app.versionMinimum");
    app.app_version_recommended = Config.Text("app.versionRecommended");
    app.app_version_android_minimum = Config.Text("app.androidVersionMinimum");
    app.app_version_android_recommended = Config.Text("app.androidVersionRecommended");
    if (!stored || *stored != text) Store->SetMeta("content", text);
    if (!Store->GetMeta("seeded")) {
        SeedAccounts(*model);
        Store->SetMeta("seeded", "1");
    }
    std::unique_lock lock(ModelMutex);
    Model = std::move(model);
    return true;
}

void Service::Impl::SeedAccounts(const ContentModel& pModel) {
    for (const auto& a : pModel.Accounts) {
        std::string key = EmailKey(a.Email);
        if (key.empty() || Store->MemberByEmail(key)) continue;
        Member m = NewMember(a.Email, key);
        m.PasswordHash = a.Password.empty() ? "" : HashPassword(a.Password);
        m.EmailVerified = a.Verified;
        m.RegLevel = a.RegLevel;
        m.Title = a.Title;
        m.FirstName = a.FirstName;
        m.LastName = a.LastName;
        m.AddressLine1 = a.Address1;
        m.AddressLine2 = a.Address2;
        m.City = a.City;
        m.State = a.State;
        m.ZipCode = a.Zip;
        m.DateOfBirth = a.Dob;
        m.Subscriptions = a.Subscriptions;
        m.IsTest = true;
        if (m.RegLevel == "FullReg") m.FullRegAt = m.CreatedAt;
        if (!Store->InsertMember(m)) continue;
        if (a.Tokens > 0) Store->Credit(m.Id, a.Tokens, "seed", "opening balance", m.CreatedAt);
    }
}

bool Service::Impl::DispatchInline(const HttpRequest& pReq, HttpResponse& pRes) {
    if ((pReq.Method == "GET" || pReq.Method == "HEAD") && pReq.Path == "/health") {
        Dispatch(pReq, pRes);
        return true;
    }
    if (pReq.Method == "POST" && StartsWith(pReq.Path, "/v8/") &&
        std::string_view(pReq.Path).substr(4) == Wire::Endpoints::GAME_LOAD)
        return GameLoadInline(pReq, pRes);
    return false;
}

void Service::Impl::Dispatch(const HttpRequest& pReq, HttpResponse& pRes) {
    try {
        const std::string method = pReq.Method == "HEAD" ? "GET" : pReq.Method;
        if (StartsWith(pReq.Path, "/v8/")) {
            std::string endpoint = pReq.Path.substr(4);
            auto it = Api.find(method + " " + endpoint);
            if (it == Api.end()) {
                for (const auto& [key, route] : Api)
                    if (key.substr(key.find(' ') + 1) == endpoint)
                        return ReplyError(pRes, 405, "Method Not Allowed",
                                          "This operation takes another method.");
                return ReplyError(pRes, 404, "Not Found", "There is no such operation.");
            }
            if (it->second.NeedsAccess && !HasAccess(pReq))
                return ReplyError(pRes, 401, "Unauthorized", "A valid access token is required.");
            return it->second.Run(pReq, pRes);
        }
        auto it = Web.find(method + " " + pReq.Path);
        if (it != Web.end()) return it->second(pReq, pRes);
        for (const auto& [prefix, handler] : WebPrefixes) {
            auto space = prefix.find(' ');
            if (prefix.compare(0, space, method) == 0 && StartsWith(pReq.Path, prefix.substr(space + 1)))
                return handler(pReq, pRes);
        }
        ReplyError(pRes, 404, "Not Found", "There is no such page.");
    } catch (const std::exception& e) {
        LogError("request " + pReq.Method + " " + pReq.Path + " failed: " + e.what());
        pRes.Headers.clear();
        ReplyError(pRes, 500, "Internal Server Error",
                   "The request could not be completed. Please try again.");
    }
}

}  // namespace QelServer
