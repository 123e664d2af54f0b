// POST /test/progress: puts a member into a given progress state for tests of the app's flows.
// Registered only with --test-routes and answered only for callers on this machine (the peer
// address of the connection); any other caller gets the 404 of a path that does not exist.
//
// Body: {"email": "...", "worldsComplete": N, "progress": [{"world": W, "destination": D,
// "cleared": true, "entered": true}, ...]}. worldsComplete clears and enters every destination
// and the chest of worlds 1 to N; a progress item does so for one node (destinations count from
// 1, the chest is the world's last destination + 1). Cleared raises the node's token game to 3,
// entered records the node's sweepstakes entries as the entry flow does (status 2). Progress only
// ever rises, and like all progress it holds for the current game day.
#include <nlohmann/json.hpp>

#include "server/ApiSupport.h"
#include "server/Validation.h"

namespace QelServer {

namespace {

using Impl = Service::Impl;
using Json = nlohmann::json;

struct NodeChange {
    int World = 0, Destination = 0;
    bool Cleared = false, Entered = false;
};

struct ProgressRequest {
    std::string Email;
    std::vector<NodeChange> Nodes;
};

bool OnlyKeys(const Json& pObject, std::initializer_list<const char*> pKeys, std::string& pError) {
    for (const auto& [key, value] : pObject.items()) {
        bool known = false;
        for (const char* k : pKeys) known = known || key == k;
        if (!known) {
            pError = "unknown field '" + key + "'";
            return false;
        }
    }
    return true;
}

bool IntField(const Json& pObject, const char* pKey, int& pOut, std::string& pError) {
    auto it = pObject.find(pKey);
    if (it == pObject.end() || !it->is_number_integer()) {
        pError = std::string(pKey) + " must be a whole number";
        return false;
    }
    pOut = it->get<int>();
    return true;
}

bool BoolField(const Json& pObject, const char* pKey, bool& pOut, std::string& pError) {
    auto it = pObject.find(pKey);
    if (it == pObject.end()) return true;
    if (!it->is_boolean()) {
        pError = std::string(pKey) + " must be true or false";
        return false;
    }
    pOut = it->get<bool>();
    return true;
}

// The world of pOrder, or null.
const WorldInfo* WorldOf(const ContentModel& pModel, int pOrder) {
    for (const auto& world : pModel.Worlds)
        if (world.Order == pOrder) return &world;
    return nullptr;
}

// Reads and checks the whole request first, so that a bad item changes nothing.
bool ReadRequest(const ContentModel& pModel, const std::string& pBody, ProgressRequest& pOut,
                 std::string& pError) {
    auto root = Json::parse(pBody, nullptr, false);
    if (!root.is_object()) {
        pError = "the body must be a JSON object";
        return false;
    }
    if (!OnlyKeys(root, {"email", "worldsComplete", "progress"}, pError)) return false;
    auto email = root.find("email");
    if (email == root.end() || !email->is_string() || email->get<std::string>().empty()) {
        pError = "email must name a member";
        return false;
    }
    pOut.Email = email->get<std::string>();
    if (root.contains("worldsComplete")) {
        int worlds = 0;
        if (!IntField(root, "worldsComplete", worlds, pError)) return false;
        if (worlds < 0 || worlds > static_cast<int>(pModel.Worlds.size())) {
            pError = "worldsComplete must be from 0 to " + std::to_string(pModel.Worlds.size());
            return false;
        }
        for (int order = 1; order <= worlds; ++order) {
            const WorldInfo* world = WorldOf(pModel, order);
            if (!world) continue;
            int nodes = static_cast<int>(world->Destinations.size()) + 1;
            for (int d = 1; d <= nodes; ++d) pOut.Nodes.push_back({order, d, true, true});
        }
    }
    auto items = root.find("progress");
    if (items == root.end()) return true;
    if (!items->is_array()) {
        pError = "progress must be a list";
        return false;
    }
    for (const auto& item : *items) {
        NodeChange change;
        if (!item.is_object()) {
            pError = "each progress item must be an object";
            return false;
        }
        if (!OnlyKeys(item, {"world", "destination", "cleared", "entered"}, pError) ||
            !IntField(item, "world", change.World, pError) ||
            !IntField(item, "destination", change.Destination, pError) ||
            !BoolField(item, "cleared", change.Cleared, pError) ||
            !BoolField(item, "entered", change.Entered, pError))
            return false;
        const WorldInfo* world = WorldOf(pModel, change.World);
        if (!world) {
            pError = "there is no world " + std::to_string(change.World);
            return false;
        }
        int nodes = static_cast<int>(world->Destinations.size()) + 1;
        if (change.Destination < 1 || change.Destination > nodes) {
            pError = "world " + std::to_string(change.World) + " has destinations 1 to " +
                     std::to_string(nodes) + " (the last is its chest)";
            return false;
        }
        pOut.Nodes.push_back(change);
    }
    return true;
}

void SetProgress(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    if (!pReq.FromLoopback()) return ReplyError(pRes, 404, "Not Found", "There is no such page.");
    auto model = s.Content();
    ProgressRequest in;
    std::string error;
    if (!ReadRequest(*model, pReq.Body, in, error)) return ReplyError(pRes, 400, "Bad Request", error);
    auto member = s.Store->MemberByEmail(EmailKey(in.Email));
    if (!member) return ReplyError(pRes, 400, "Bad Request", "No member has the e-mail " + in.Email + ".");

    // The same storage operations as game completion and the sweepstakes entry.
    std::string day = s.Day();
    int64_t now = NowSeconds();
    for (const auto& change : in.Nodes) {
        for (const auto& [id, action] : model->Actions) {
            if (action.World != change.World || action.Destination != change.Destination) continue;
            if (change.Cleared && action.IsGame()) s.Store->RaiseStatus(member->Id, day, id, 3);
            if (change.Entered && action.IsSweep())
                s.Store->AddEntries(member->Id, id, std::max(1, action.EntriesPerEntry), "test", day, now,
                                    true);
        }
    }
    Json statuses = Json::object();
    for (const auto& [id, status] : s.Store->Statuses(member->Id, day)) statuses[std::to_string(id)] = status;
    ReplyJson(pRes, 200, Json{{"day", day}, {"statuses", statuses}}.dump());
}

// GET /test/analytics: what the analytics sink holds, oldest first ({"records": [...]}).
void ListAnalytics(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    if (!pReq.FromLoopback()) return ReplyError(pRes, 404, "Not Found", "There is no such page.");
    Json records = Json::array();
    for (const std::string& body : s.Store->ListAnalytics()) records.push_back(Json::parse(body, nullptr, false));
    ReplyJson(pRes, 200, Json{{"records", records}}.dump());
}

}  // namespace

void Service::Impl::RegisterTestRoutes() {
    AddWebRoute(*this, "POST /test/progress", &SetProgress);
    AddWebRoute(*this, "GET /test/analytics", &ListAnalytics);
}

}  // namespace QelServer
