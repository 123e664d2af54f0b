// Game load with the member's progress, game rounds (init, score, complete) and sweepstakes entries.
#include <chrono>

#include "server/ApiSupport.h"

namespace QelServer {

namespace {

using Impl = Service::Impl;

// A configured value below 1 counts as 1, so the round's limit in GameInit is never scaled to zero
// or below and the -1 test in SubmitScore keeps a valid range.
int Multiplier(Impl& s) {
    return static_cast<int>(std::max<long long>(1, s.Config.Int("game.multiplier")));
}

// The input holds its own reference to the content, but pWho is kept as a bare pointer: the member
// must outlive the call that uses the input. GameLoadInline passes null because Ready finds the
// member by its identifiers instead.
GameLoadInput GameRoutesLoadInput(Impl& s, const Member* pWho) {
    GameLoadInput load;
    load.Model = s.Content();
    load.Who = pWho;
    load.NowMs = NowMillis();
    load.DayOffsetMinutes = s.DayOffset();
    load.Base = s.Base;
    load.SharedStore = !s.Options.Database.empty();
    return load;
}

void GameRoutesSendLoad(const HttpRequest& pReq, HttpResponse& pRes, const GameLoadReply* reply) {
    pRes.Status = 200;
    pRes.ContentType = "application/json";
    // Sent with the plain reply as well, so that a cache on the way keeps both forms apart and
    // never hands gzip bytes to a client that did not ask for them.
    pRes.Headers.emplace_back("Vary", "Accept-Encoding");
    if (AcceptsGzip(pReq.Header("Accept-Encoding"))) {
        pRes.SharedBody = reply->Gzip();
        pRes.Headers.emplace_back("Content-Encoding", "gzip");
    } else {
        pRes.SharedBody = reply->Plain();
    }
}

void GameLoad(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::GameLoadRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    std::optional<Member> member;
    // One identifier is enough to ask for a member's load, and a failed check then ends the
    // request. Only a request with both empty gets the public load.
    if (!in.Emh.empty() || !in.Gmt.empty()) {
        member = RequireMember(s, in.Emh, in.Gmt, pRes);
        if (!member) return;
    }
    auto reply = s.GameLoads.Reply(GameRoutesLoadInput(s, member ? &*member : nullptr), *s.Store);
    GameRoutesSendLoad(pReq, pRes, reply.get());
}

// The token game action named by pActionId, or none (answered 404).
const ActionInfo* GameAction(const ContentModel& pModel, int pActionId, HttpResponse& pRes) {
    // The result points into pModel, so a caller must hold its shared content for as long as it
    // uses the action, even if the service changes to newer content meanwhile.
    auto it = pModel.Actions.find(pActionId);
    if (it == pModel.Actions.end() || !it->second.IsGame()) {
        ReplyError(pRes, 404, "Not Found", "There is no game " + std::to_string(pActionId) + ".");
        return nullptr;
    }
    return &it->second;
}

// Opens a round: the client gets a random token while the storage gets only its hash, and
// SubmitScore hashes the token it receives to find the round again. The round is stored before the
// reply is written, so a token never reaches the client ahead of its record.
void GameInit(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    auto started = std::chrono::steady_clock::now();
    Wire::GameInitRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    auto m = RequireMember(s, in.Emh, in.Gmt, pRes);
    if (!m) return;
    auto model = s.Content();
    const ActionInfo* action = GameAction(*model, in.GameId, pRes);
    if (!action) return;
    int d = Multiplier(s);
    std::string token = RandomToken();
    Round round;
    round.Hash = TokenHash(token);
    round.MemberId = m->Id;
    round.ActionId = action->Id;
    round.GameRecordId = action->GameRecordId;
    // The limit grows with the multiplier: an action with 50 tokens per round and a multiplier of
    // 2 allows a score of 100.
    round.MaxScore = action->MaxRoundTokens * d;
    round.Day = s.Day();
    round.CreatedAt = NowSeconds();
    round.ExpiresAt = round.CreatedAt + s.Config.Int("game.roundLifetime");
    round.Chest = action->Chest;
    s.Store->InsertRound(round);

    Wire::GameInitResponse out;
    out.status = "success";
    out.data.emplace();
    out.data->securityToken = token;
    out.data->d = d;
    // A game record absent from the content is no error here: the reply still carries the token
    // and the multiplier.
    auto game = model->Games.find(action->GameRecordId);
    if (game != model->Games.end()) {
        out.data->game = game->second;
        out.data->game->tokenMultiplier = d;
    }
    out.error.emplace();
    out.execTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ReplyRecord(pRes, out);
}

// Scores a round opened by GameInit. The member, the account token and the security token's length
// are checked first; the storage then judges the round itself in a single call, and each of its
// refusals becomes an HTTP status.
void SubmitScore(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    auto started = std::chrono::steady_clock::now();
    Wire::SubmitScoreRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    auto m = RequireMember(s, in.Emh, in.Gmt, pRes);
    if (!m || !CheckAccountToken(*m, in.OnlineAccountToken, pRes)) return;
    if (in.SecurityToken.empty() || in.SecurityToken.size() > 256)
        return ReplyError(pRes, 403, "Forbidden", "The security token is not valid.");
    // With a multiplier of 2, scores of -1 and -2 are passed on as 0, while -3 goes to the storage
    // unchanged to be judged there.
    int d = Multiplier(s);
    // A failed tutorial round arrives as -1 times the multiplier: a round that earned nothing.
    int checked = in.Score < 0 && in.Score >= -d ? 0 : in.Score;
    ScoreOutcome outcome =
        s.Store->SubmitScore(TokenHash(in.SecurityToken), m->Id, in.GameId, checked, NowSeconds());
    switch (outcome.Result) {
        case ScoreResult::Accepted:
            break;
        // An unknown token and another member's token get the same answer as a malformed one, so
        // the reply does not tell whether the round exists.
        case ScoreResult::UnknownToken:
        case ScoreResult::WrongMember:
            return ReplyError(pRes, 403, "Forbidden", "The security token is not valid.");
        case ScoreResult::WrongGame:
            return ReplyError(pRes, 400, "Bad Request", "The game does not match this round.");
        case ScoreResult::Used:
            return ReplyError(pRes, 409, "Conflict", "This round has already been scored.");
        case ScoreResult::Expired:
            return ReplyError(pRes, 410, "Gone", "This round has expired. Please play again.");
        case ScoreResult::OutOfRange:
            return ReplyError(pRes, 400, "Bad Request", "The score is out of range for this round.");
    }
    Wire::SubmitScoreResponse out;
    out.submit = "success";
    out.balance = static_cast<int32_t>(outcome.Bank.Balance);
    out.error.emplace();
    out.data.emplace();
    out.data->gameId = std::to_string(in.GameId);
    // The client gets back the score it sent, not the adjusted one: a failed tutorial round sent
    // as -2 is echoed as -2. The tokens below are what the storage credited.
    out.data->score = in.Score;
    out.data->tokens = static_cast<int32_t>(outcome.Credited);
    out.data->tokenDescription =
        std::to_string(outcome.Credited) + (outcome.Credited == 1 ? " token" : " tokens");
    out.data->tokenMultiplier = d;
    out.execTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ReplyRecord(pRes, out);
}

void GameComplete(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::GameCompleteRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    auto m = RequireMember(s, in.Emh, in.Gmt, pRes);
    if (!m) return;
    auto model = s.Content();
    const ActionInfo* action = GameAction(*model, in.GameId, pRes);
    if (!action) return;
    // The day is read once, so the check for a round and the raised status concern the same game
    // day. A round opened before the day changed does not count for the new one, and completing it
    // then is answered 409.
    std::string day = s.Day();
    if (!s.Store->HasRound(m->Id, action->Id, day))
        return ReplyError(pRes, 409, "Conflict", "This game has not been started today.");
    s.Store->RaiseStatus(m->Id, day, action->Id, 3);
    Wire::GameCompleteResponse out;
    out.gameComplete = true;
    ReplyRecord(pRes, out);
}

void SweepstakesEntry(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::GameStartRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    auto m = RequireMember(s, in.Emh, in.Gmt, pRes);
    if (!m || !CheckAccountToken(*m, in.OnlineAccountToken, pRes) || !CheckUserId(*m, in.UserId, pRes))
        return;
    // Nine digits at most keep the value within an int (999999999 is below 2147483647), so
    // std::stoi cannot throw. Signs, spaces and an empty id are refused too.
    bool digits = !in.GameId.empty() && in.GameId.size() <= 9 &&
                  in.GameId.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) return ReplyError(pRes, 400, "Bad Request", "GameId must be a sweepstakes id in decimal.");
    int sweepId = std::stoi(in.GameId);
    auto model = s.Content();
    auto it = model->Actions.find(sweepId);
    if (it == model->Actions.end() || !it->second.IsSweep())
        return ReplyError(pRes, 404, "Not Found", "There is no sweepstakes " + in.GameId + ".");
    if (m->RegLevel != "FullReg")
        return ReplyError(pRes, 403, "Forbidden", "Please complete your registration to enter sweepstakes.");
    const ActionInfo& sweep = it->second;
    // Content that gives zero or a negative number still grants one entry.
    int entries = std::max(1, sweep.EntriesPerEntry);
    // A chest's entries are granted once per game day, like its tokens.
    bool recorded = s.Store->AddEntries(m->Id, sweepId, entries, "entry", s.Day(), NowSeconds(), sweep.Chest);
    auto info = model->Sweeps.find(sweepId);
    std::string name = info != model->Sweeps.end() ? info->second.Name : "the sweepstakes";
    Wire::GameStartResponse out;
    out.status = "success";
    out.code = 0;
    // When nothing new was recorded the reply is still a success with code 0; only the message
    // differs.
    out.message = recorded ? "You have " + std::to_string(entries) + " new entries into " + name + "."
                           : "Your entries into " + name + " for today are already in.";
    ReplyRecord(pRes, out);
}

}  // namespace

// A member's load already made this second, with the access token already known: the same
// reply as GameLoad's, without a worker. Anything else (errors included) is left to GameLoad.
bool Service::Impl::GameLoadInline(const HttpRequest& pReq, HttpResponse& pRes) {
    // Every return of false comes before pRes is touched, so GameLoad can start on a clean
    // response.
    if (!KnownAccess(pReq)) return false;
    Wire::GameLoadRequest in;
    std::string error;
    // Both identifiers are needed here, so public loads and loads with just one of them go to a
    // worker.
    if (!in.FromJson(pReq.Body, Wire::ReadMode::Strict, &error) || in.Emh.empty() || in.Gmt.empty()) return false;
    auto reply = GameLoads.Ready(GameRoutesLoadInput(*this, nullptr), in.Gmt, in.Emh);
    // Compressing takes a while: the first gzip of a reply is made on a worker.
    if (!reply || (AcceptsGzip(pReq.Header("Accept-Encoding")) && !reply->GzipReady())) return false;
    GameRoutesSendLoad(pReq, pRes, reply.get());
    return true;
}

void Service::Impl::RegisterGameRoutes() {
    using E = Wire::Endpoints;
    AddApiRoute(*this, "POST", E::GAME_LOAD, &GameLoad);
    AddApiRoute(*this, "POST", E::GAME_INIT, &GameInit);
    AddApiRoute(*this, "POST", E::SUBMIT_SCORE, &SubmitScore);
    AddApiRoute(*this, "POST", E::GAME_COMPLETE, &GameComplete);
    // The game start endpoint takes sweepstakes entries; rounds of token games are opened through
    // GAME_INIT.
    AddApiRoute(*this, "POST", E::GAME_START, &SweepstakesEntry);
}

}  // namespace QelServer
