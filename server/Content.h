#pragma once
// The game content, read from the content file (server/content/worlds.json) and expanded into
// the wire records the game load sends, with every address made absolute for this service.
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/messages/GameMessages.h"
#include "app/messages/PromoMessages.h"

namespace QelServer {

namespace Wire = Obrin::QELWorld;

struct ActionInfo {
    int Id = 0;
    std::string Type, GameClass;
    int World = 0, Destination = 0;
    size_t ContentIndex = 0, ActionIndex = 0;
    int GameRecordId = 0;    // sbg actions: the QelGame of their rounds
    int MaxRoundTokens = 0;  // sbg actions: what one round can earn before the multiplier
    bool Chest = false;
    int EntriesPerEntry = 0;  // sweepstakes actions: entries recorded per entry
    bool IsGame() const { return GameClass == "sbg"; }
    bool IsSweep() const { return GameClass == "sweepstake" || Type == "bonus"; }
};

struct SweepInfo {
    int Id = 0;
    std::string Name, Prize, Kind, Place;  // Kind: destination, chest, bonus, contest
    int Value = 0;
    int World = 0;
};

struct PromoTransactionDef {
    std::string Type;  // qel_tokens, qel_contest
    Wire::PromoResponseData Data;
    int ContestId = 0;
    int Entries = 0;
};

struct PromoDef {
    std::string Key;
    int BusinessUnit = 100;
    std::vector<PromoTransactionDef> Transactions;
    std::vector<Wire::LaunchActivity> Activities;
};

struct FeaturedRewardDef {
    std::string Title, Description, Image;  // Image: full address
    int Tokens = 0;
};

struct LevelDef {
    int Level = 0;
    std::string Name;
    int Min = 0, Max = 0;
    Wire::LevelDetails Details;
};

struct SeedAccount {
    std::string Email, Password, Title, FirstName, LastName, RegLevel;
    std::string Address1, Address2, City, State, Zip, Dob, Subscriptions;
    bool Verified = true;
    int Tokens = 0;
};

struct WorldInfo {
    int Order = 0;
    std::string Name, Description;
    std::vector<std::string> Destinations;
};

struct ContentModel {
    Wire::QelAppData AppData;               // addresses absolute; versions from the settings
    std::vector<Wire::QelContent> Content;  // every status 0
    std::unordered_map<int, ActionInfo> Actions;
    std::map<int, Wire::QelGame> Games;
    std::map<int, SweepInfo> Sweeps;
    std::map<std::string, PromoDef> Promos;
    std::vector<FeaturedRewardDef> Featured;
    std::vector<LevelDef> Levels;
    std::set<std::string> Images;  // image paths below /img/ that the content names
    std::vector<SeedAccount> Accounts;
    std::vector<WorldInfo> Worlds;
    std::map<std::string, std::string> ImageColours;  // path -> "#rrggbb" theme colour
};

// Expands the content file text. pBaseUrl is the service's address ending in "/".
bool ParseContent(const std::string& pText, const std::string& pBaseUrl, ContentModel& pOut,
                  std::string* pError);

}  // namespace QelServer
