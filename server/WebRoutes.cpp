// The remote configuration, health, the web pages, the content's images, the analytics and crash
// report sinks.
#include <nlohmann/json.hpp>

#include "server/ApiSupport.h"
#include "server/CrashRoute.h"
#include "server/Pages.h"
#include "server/Png.h"

namespace QelServer {

namespace {

using Impl = Service::Impl;

// The JSON is put together by hand, with JsonQuote around each configured value. "no-cache" allows
// a copy to be kept but makes the client check it with the server before using it again, so a
// changed minimum version is noticed.
void RemoteConfig(Impl& s, const HttpRequest&, HttpResponse& pRes) {
    // Builds one platform's object from two settings under a common prefix: "ios" reads
    // config.ios.minVersion and config.ios.url.
    auto platform = [&](const char* pName) {
        std::string prefix = std::string("config.") + pName + ".";
        return std::string("{\"min-required-version\":") + JsonQuote(s.Config.Text(prefix + "minVersion")) +
               ",\"url\":" + JsonQuote(s.Config.Text(prefix + "url")) + "}";
    };
    pRes.Headers.emplace_back("Cache-Control", "no-cache");
    ReplyJson(pRes, 200, "{\"android\":" + platform("android") + ",\"ios\":" + platform("ios") + "}");
}

void Health(Impl& s, const HttpRequest&, HttpResponse& pRes) {
    pRes.Headers.emplace_back("Cache-Control", "no-cache");
    ReplyJson(pRes, 200, "{\"status\":\"ok\",\"day\":" + JsonQuote(s.Day()) + "}");
}

// A batch {"client": "...", "events": [{"id": "...", ...}, ...]} is stored one record per event,
// each carrying the batch's client; an id that arrived before is skipped, so that a client that
// lost an answer may send the batch again. Any other object is stored as one record.
void Analytics(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    using Json = nlohmann::json;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw. That
    // value is not an object either, so bad syntax and a bare list or number end in the same 400
    // below.
    Json body = Json::parse(pReq.Body, nullptr, false);
    if (!body.is_object()) return ReplyError(pRes, 400, "Bad Request", "the body is not a JSON object");
    // Taken once, so every event of a batch carries the same time of arrival.
    int64_t now = NowSeconds();
    auto events = body.find("events");
    if (events == body.end()) {
        // The body is stored as it was received, not written out again from the parsed form.
        s.Store->AddAnalytics(pReq.Body, now);
        return ReplyJson(pRes, 200, R"({"status":"ok"})");
    }
    if (!events->is_array()) return ReplyError(pRes, 400, "Bad Request", "'events' is not a list");
    // The whole batch is checked before anything is stored, so a faulty third event does not leave
    // the first two behind a 400 answer.
    for (const Json& event : *events) {
        auto id = event.is_object() ? event.find("id") : event.end();
        // The order of the tests matters: the id is dereferenced after it is known to exist, and
        // read as a string after its type is known.
        if (!event.is_object() || id == event.end() || !id->is_string() || id->get<std::string>().empty())
            return ReplyError(pRes, 400, "Bad Request", "every event needs a text 'id'");
    }
    int stored = 0, repeated = 0;
    // Each event is copied, since the client is written into it while the parsed batch stays as it
    // was.
    for (Json event : *events) {
        // The batch's client replaces one that the event brought itself; without a client in the
        // batch the event keeps its own.
        if (body.contains("client")) event["client"] = body["client"];
        std::string id = event["id"].get<std::string>();
        (s.Store->AddAnalyticsEvent(id, event.dump(), now) ? stored : repeated) += 1;
    }
    // Three events of which one id was already stored answer stored 2 and repeated 1. An empty
    // list passes the check and answers 0 and 0.
    ReplyJson(pRes, 200, Json{{"status", "ok"}, {"stored", stored}, {"repeated", repeated}}.dump());
}

// What Content() returns is a temporary that lives to the end of the statement, so the model is
// still held while the page is built from it. The pages below that take the model rely on the
// same.
void Index(Impl& s, const HttpRequest&, HttpResponse& pRes) {
    ReplyHtml(pRes, 200, IndexPage(*s.Content()));
}
void Help(Impl& s, const HttpRequest&, HttpResponse& pRes) {
    ReplyHtml(pRes, 200, HelpPage(*s.Content()));
}
void Rules(Impl& s, const HttpRequest&, HttpResponse& pRes) {
    ReplyHtml(pRes, 200, RulesPage(*s.Content()));
}
void Privacy(Impl&, const HttpRequest&, HttpResponse& pRes) {
    ReplyHtml(pRes, 200, PrivacyPage());
}
void Terms(Impl&, const HttpRequest&, HttpResponse& pRes) {
    ReplyHtml(pRes, 200, TermsPage());
}
void DoNotSell(Impl&, const HttpRequest&, HttpResponse& pRes) {
    ReplyHtml(pRes, 200, DoNotSellPage());
}
void AdPreferences(Impl&, const HttpRequest&, HttpResponse& pRes) {
    ReplyHtml(pRes, 200, AdPreferencesPage());
}
void Rewards(Impl& s, const HttpRequest&, HttpResponse& pRes) {
    ReplyHtml(pRes, 200, RewardsPage(*s.Content()));
}
void Redeem(Impl& s, const HttpRequest&, HttpResponse& pRes) {
    ReplyHtml(pRes, 200, RedeemPage(*s.Content()));
}
void Spin(Impl&, const HttpRequest&, HttpResponse& pRes) {
    ReplyHtml(pRes, 200, SpinPage());
}

// Answers a browser with an HTML page, whereas a missing image gets its 404 through ReplyError.
void NotFoundPage(HttpResponse& pRes) {
    ReplyHtml(pRes, 404, MessagePage("Not found", "There is no such page."));
}

// The sweepstakes of "/rules/ID" or "/facts/ID".
const SweepInfo* SweepOf(const ContentModel& pModel, const std::string& pPath, size_t pPrefix) {
    // pPrefix is the number of characters to skip: "/rules/12" with 7 leaves "12".
    std::string id = pPath.substr(pPrefix);
    // Nine digits at most keep std::stoi within a 32-bit int, as 999999999 is below 2147483647,
    // and the digit test keeps it from throwing. "12/x" and "-3" are refused, while "007" finds
    // sweepstakes 7.
    if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos)
        return nullptr;
    auto it = pModel.Sweeps.find(std::stoi(id));
    // The pointer leads into the model's own map, so the caller must hold the model for as long as
    // it uses the result.
    return it == pModel.Sweeps.end() ? nullptr : &it->second;
}

void SweepRules(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    // Held in a local because sweep points into it until the page is written.
    auto model = s.Content();
    const SweepInfo* sweep = SweepOf(*model, pReq.Path, 7);
    if (!sweep) return NotFoundPage(pRes);
    ReplyHtml(pRes, 200, SweepRulesPage(*model, *sweep));
}

void SweepFacts(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    auto model = s.Content();
    // "/facts/" has seven characters, just like "/rules/", so the same offset fits.
    const SweepInfo* sweep = SweepOf(*model, pReq.Path, 7);
    if (!sweep) return NotFoundPage(pRes);
    ReplyHtml(pRes, 200, FactsPage(*model, *sweep));
}

void Game(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    auto model = s.Content();
    std::string alias = pReq.Path.substr(7);
    // Games are keyed by id, so the alias is found by walking through them. The comparison is
    // exact, including case.
    for (const auto& [id, game] : model->Games)
        if (game.alias == alias) return ReplyHtml(pRes, 200, GamePage(game));
    NotFoundPage(pRes);
}

void Image(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    // Drops "/img/"; further slashes in the rest stay part of the image's key.
    std::string path = pReq.Path.substr(5);
    auto model = s.Content();
    // Checked before the cache is touched, so requests for names outside the content add no
    // entries to it.
    if (!model->Images.count(path)) return ReplyError(pRes, 404, "Not Found", "There is no such image.");
    std::string png;
    {
        // The lock is held while a missing image is made. Two requests for the same new path thus
        // make it once, and the second waits and finds it in the cache.
        std::lock_guard lock(s.ImageMutex);
        auto it = s.ImageCache.find(path);
        if (it == s.ImageCache.end()) {
            auto colour = model->ImageColours.find(path);
            it = s.ImageCache
                     .emplace(path, MakePlaceholderPng(
                                        path, colour == model->ImageColours.end() ? "" : colour->second))
                     .first;
        }
        // Copied while the lock is still held. The copy can then be moved into the answer, and the
        // cache keeps its own.
        png = it->second;
    }
    if (png.empty()) return ReplyError(pRes, 500, "Internal Server Error", "The image could not be made.");
    pRes.Status = 200;
    pRes.ContentType = "image/png";
    pRes.Body = std::move(png);
    pRes.Headers.emplace_back("Cache-Control", "max-age=3600");
}

}  // namespace

// Ties methods and paths to the handlers. "GET /rules" and the prefix "GET /rules/" are separate
// entries, one for the general page and one for a single sweepstakes. The prefix handlers cut the
// path at a fixed offset (7 for rules, facts and games, 5 for images), so a changed prefix needs a
// changed offset in its handler.
void Service::Impl::RegisterWebRoutes() {
    AddWebRoute(*this, "GET /config.json", &RemoteConfig);
    AddWebRoute(*this, "GET /health", &Health);
    AddWebRoute(*this, "POST /analytics", &Analytics);
    AddWebRoute(*this, "POST /crash", &CrashReportSink);
    AddWebRoute(*this, "GET /", &Index);
    AddWebRoute(*this, "GET /help", &Help);
    AddWebRoute(*this, "GET /rules", &Rules);
    AddWebRoute(*this, "GET /privacy", &Privacy);
    AddWebRoute(*this, "GET /terms", &Terms);
    AddWebRoute(*this, "GET /do-not-sell", &DoNotSell);
    AddWebRoute(*this, "GET /ad-preferences", &AdPreferences);
    AddWebRoute(*this, "GET /rewards", &Rewards);
    AddWebRoute(*this, "GET /rewards/redeem", &Redeem);
    AddWebRoute(*this, "GET /rewards/spin", &Spin);
    AddWebPrefix(*this, "GET /rules/", &SweepRules);
    AddWebPrefix(*this, "GET /facts/", &SweepFacts);
    AddWebPrefix(*this, "GET /games/", &Game);
    AddWebPrefix(*this, "GET /img/", &Image);
}

}  // namespace QelServer
