#pragma once
// Internal to qel_server: reading request records, writing replies, identifying the member and
// turning stored members into wire records.
#include <optional>
#include <string>
#include <vector>

#include "server/ServiceImpl.h"

namespace QelServer {

using RouteFn = void (*)(Service::Impl&, const HttpRequest&, HttpResponse&);
// pMethod "POST", pEndpoint below /v8/ ("auth/login").
void AddApiRoute(Service::Impl& pImpl, const char* pMethod, const char* pEndpoint, RouteFn pFn,
                 bool pNeedsAccess = true);
// pMethodAndPath "GET /health"; a prefix route takes every path that starts with its path.
void AddWebRoute(Service::Impl& pImpl, const std::string& pMethodAndPath, RouteFn pFn);
void AddWebPrefix(Service::Impl& pImpl, const std::string& pMethodAndPrefix, RouteFn pFn);

void ReplyJson(HttpResponse& pRes, int pStatus, std::string pJson);
// An ErrorResponse body.
void ReplyError(HttpResponse& pRes, int pStatus, const std::string& pTitle, const std::string& pDetail);
void ReplyHtml(HttpResponse& pRes, int pStatus, std::string pHtml);

template <class T>
void ReplyRecord(HttpResponse& pRes, const T& pRecord, int pStatus = 200) {
    ReplyJson(pRes, pStatus, pRecord.ToJson());
}

// Reads the body as the record T; answers 400 and returns false when it is not one.
template <class T>
bool ReadBody(const HttpRequest& pReq, HttpResponse& pRes, T& pOut) {
    std::string error;
    if (pOut.FromJson(pReq.Body, Wire::ReadMode::Strict, &error)) return true;
    ReplyError(pRes, 400, "Bad Request", error);
    return false;
}

// The member named by Emh and Gmt. Answers 401 when either is empty and 403 when they do not
// name one and the same member.
std::optional<Member> RequireMember(Service::Impl& pImpl, const std::string& pEmh, const std::string& pGmt,
                                    HttpResponse& pRes);
// An OnlineAccountToken of a request must be empty, the member's own or its GMT; a UserId 0 or
// the member's CustId. Both answer 403 otherwise.
bool CheckAccountToken(const Member& pMember, const std::string& pToken, HttpResponse& pRes);
bool CheckUserId(const Member& pMember, int32_t pUserId, HttpResponse& pRes);

Wire::MemberDetailResponse MemberDetails(const Member& pMember);
// pIsNew marks the registration as made by this reply.
Wire::MemberDetailStatusResponse MemberStatus(const Member& pMember, bool pIsNew);
Wire::Rewards RewardsOf(const ContentModel& pModel, const BankState& pBank);
std::vector<std::string> SegmentsOf(const Member& pMember, const BankState& pBank, int64_t pNow);

}  // namespace QelServer
