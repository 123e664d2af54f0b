/*
 * Downloads config.json, compares the platform's minimum version with the running one and leaves
 * the answer in the application proxy. Execute sends the request and schedules Check, which
 * re-arms itself every tenth of a second until the transfer is done or too late. The result goes
 * through Succeed or Fail, and both end in Finish, which tells the owner once. A failure stores
 * "no update required", so a missing or broken configuration does not block the player. The loader
 * pointer also marks the state: once it is reset, a late Check does nothing.
 */
#include "app/config/LoadExternalConfigCommand.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/frame/ApplicationProxy.h"
#include "app/frame/Mediator.h"
#include "app/frame/RDebug.h"
#include "app/frame/Timing.h"
#include "engine/core/Props.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"

namespace Obrin::QELWorld {
namespace {

constexpr float POLL_SECONDS = 0.1f;

// Keeps empty parts: "1..2" gives "1", "" and "2", and an empty text gives one empty part rather
// than none. The version check relies on this, because an empty part then fails in ParseInt.
std::vector<std::string> Split(const std::string& pText, char pSeparator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = pText.find(pSeparator, start);
        parts.push_back(pText.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The whole text must be a number: "12a" stops at the "a" and gives nullopt. The empty text is
// tested first because strtol would return 0 for it with nothing left over, which would pass as a
// number.
std::optional<long> ParseInt(const std::string& pText) {
    if (pText.empty()) return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(pText.c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return value;
}

}  // namespace

// The scheduled call holds a bare pointer to this command, so it has to be cancelled before the
// object goes.
LoadExternalConfigCommand::~LoadExternalConfigCommand() {
    KillById(TimerId());
    if (_loader) _loader->Abort();
}

// The object's own address keeps the ids of live commands apart, so that cancelling one command's
// poll leaves another's running.
std::string LoadExternalConfigCommand::TimerId() const {
    return "LoadExternalConfigCommand_" + std::to_string(reinterpret_cast<uintptr_t>(this));
}

// A query that differs from call to call keeps a cache from answering with an old copy of the
// file.
std::string LoadExternalConfigCommand::GetRandomCacheBuster() {
    std::string buster = "?cacheBuster=";
    for (int i = 0; i < 3; ++i) buster += std::to_string(Engine::Random::Range(1000000, 8000000));
    return buster;
}

std::string LoadExternalConfigCommand::FormatTimeSpan(double pSeconds) {
    long long ticks = std::llround(pSeconds * 1e7);
    long long hours = ticks / 36000000000LL;
    long long minutes = ticks / 600000000LL % 60;
    long long seconds = ticks / 10000000LL % 60;
    long long fraction = ticks % 10000000LL;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%07lld", hours, minutes, seconds, fraction);
    return text;
}

// The first differing part decides, compared as numbers: 1.10.0 against a minimum of 1.9.5 needs
// no update, since 10 > 9. Parts after the deciding one are not read, so text there goes
// unnoticed.
std::optional<bool> LoadExternalConfigCommand::IsForcedUpdateRequired(const std::string& pMinRequiredVersion,
                                                                       const std::string& pAppVersion) {
    std::vector<std::string> app = Split(pAppVersion, '.');
    std::vector<std::string> minimum = Split(pMinRequiredVersion, '.');
    for (size_t i = 0; i < app.size() && i < minimum.size(); ++i) {
        auto a = ParseInt(app[i]);
        auto m = ParseInt(minimum[i]);
        if (!a || !m) return std::nullopt;
        if (*a < *m) return true;
        if (*a > *m) return false;
    }
    // Each shared part was equal, so 1.2 satisfies a minimum of 1.2.3.
    return false;
}

// Turns "cannot tell" into "not required". Without settings the version is empty, which ends in
// the same answer.
bool LoadExternalConfigCommand::IsForcedUpdateRequired(const std::string& pMinRequiredVersion) const {
    auto proxy = FindApplicationProxy();
    auto settings = proxy ? proxy->GetAppSettings() : nullptr;
    std::string version = settings ? settings->buildVersionString : "";
    return IsForcedUpdateRequired(pMinRequiredVersion, version).value_or(false);
}

void LoadExternalConfigCommand::Execute(Mvc::Notification&) {
    auto proxy = FindApplicationProxy();
    std::string address;
    if (proxy && proxy->GetAppSettings()) address = proxy->GetAppSettings()->ConfigURL() + "config.json";
    // Tests the base address itself: the joined one already ends in "config.json" and would not be
    // empty.
    if (!proxy || !proxy->GetAppSettings() || proxy->GetAppSettings()->ConfigURL().empty()) {
        Fail("Config URL is null or empty");
        return;
    }
    _loader = std::make_shared<Engine::WebRequest>("GET", address + GetRandomCacheBuster());
    // The command watches the time itself; the request's own limit only stops a stuck transfer.
    _loader->SetTimeout(TIMEOUT_SECONDS + 1);
    Engine::WebRequestSystem::Default().Send(_loader);
    _loaderStartTime = Engine::Time::realtimeSinceStartup();
    DelayedCall(POLL_SECONDS, true, TimerId(), [this] { Check(); }, this);
}

void LoadExternalConfigCommand::Check() {
    if (!_loader) return;
    // Completion is looked at before the clock, so a transfer that is done by this poll counts
    // even when the limit has just passed.
    if (_loader->IsDone()) {
        if (!_loader->FailureText().empty())
            Fail(_loader->FailureText());
        else if (!_loader->Error().empty())
            Fail(_loader->Error());
        else if (_loader->Status() < 200 || _loader->Status() >= 300)
            Fail("HTTP " + std::to_string(_loader->Status()));
        else
            Succeed(_loader->ResponseText());
        return;
    }
    double elapsed = Engine::Time::realtimeSinceStartup() - _loaderStartTime;
    if (elapsed > TIMEOUT_SECONDS) {
        Fail("Timed out at " + FormatTimeSpan(elapsed) + " seconds");
        return;
    }
    DelayedCall(POLL_SECONDS, true, TimerId(), [this] { Check(); }, this);
}

// Logs before the loader is reset, because the address comes from it. Called before a request
// exists or from Succeed, it logs the reason alone.
void LoadExternalConfigCommand::Fail(const std::string& pError) {
    std::string line = "(" + pError + ")";
    // The address without its query: the cache buster says nothing useful.
    if (_loader) line += "\n--- URL: " + _loader->Url().substr(0, _loader->Url().find('?'));
    RDebug::Log(line, RDebug::GRAY, RDebug::GRAY);
    if (_loader) _loader->Abort();
    _loader.reset();
    if (auto proxy = FindApplicationProxy()) proxy->SetForcedUpdateRequired(false);
    Finish();
}

void LoadExternalConfigCommand::Succeed(const std::string& pText) {
    _loader.reset();
    auto proxy = FindApplicationProxy();
    std::string error;
    auto config = Engine::Props::Parse(pText, &error);
    if (!config || !config->IsObject()) {
        Fail("config is not a JSON object" + (error.empty() ? "" : ": " + error));
        return;
    }
    // Any platform other than Android reads the "ios" entry, and so does a run without a proxy.
    bool android = proxy && proxy->GetPlatform() == Constants::Platform::Android;
    Engine::Props platform = config->Child(android ? "android" : "ios");
    if (!platform.IsObject() || !platform.Has("min-required-version")) {
        Fail(std::string("config has no \"min-required-version\" for ") + (android ? "android" : "ios"));
        return;
    }
    std::string minimum = platform.String("min-required-version");
    auto settings = proxy ? proxy->GetAppSettings() : nullptr;
    // Uses the overload that returns an optional, to tell an unreadable version from one that is
    // recent enough.
    auto required = IsForcedUpdateRequired(minimum, settings ? settings->buildVersionString : "");
    if (!required) {
        Fail("version is not made of numbers: '" + minimum + "'");
        return;
    }
    if (proxy) {
        proxy->SetForcedUpdateRequired(*required);
        proxy->SetForcedUpdateURL(platform.String("url"));
    }
    Finish();
}

// The flag is set before the owner is told, so IsFinished already answers true during that call
// and a second Finish does nothing. Telling the owner comes last, and the callers touch no member
// afterwards.
void LoadExternalConfigCommand::Finish() {
    if (_finished) return;
    KillById(TimerId());
    _finished = true;
    NotifyOwner(true);
}

}  // namespace Obrin::QELWorld
