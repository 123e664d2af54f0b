// Access tokens, sign-in, the three registration levels, member details and sign-out.
#include "server/ApiSupport.h"
#include "server/Validation.h"

namespace QelServer {

namespace {

using Impl = Service::Impl;

// Builds the answer for failed checks: the findings travel inside Details and no member data is
// included. Callers that already hold a ticket pass it in so the client gets it back; sign-in and
// sign-up leave it empty.
Wire::AuthResponse Refused(const Validation& pFindings, const std::string& pTicket = "") {
    Wire::AuthResponse out;
    out.AuthTicket = pTicket;
    out.Details.emplace();
    out.Details->ValidationResponses = pFindings.Build();
    return out;
}

// The success counterpart of Refused: it carries the member's status and the result of an empty
// Validation, so the client finds ValidationResponses filled in either way.
Wire::AuthResponse Accepted(const Member& pMember, const std::string& pTicket, bool pIsNew) {
    Wire::AuthResponse out;
    out.AuthTicket = pTicket;
    out.Details.emplace();
    out.Details->MemberDetailStatusResponse = MemberStatus(pMember, pIsNew);
    out.Details->ValidationResponses = Validation().Build();
    return out;
}

// The e-mail must be verified first: a reference for the verification request.
void ReplyVerificationNeeded(Impl& s, const Member& pMember, bool pSignUp, HttpResponse& pRes) {
    Wire::PstResponse pst;
    // The reference is a stored token of kind "pst" tied to the member. It goes out in one of two
    // fields, depending on whether a sign-up or a sign-in led here, and the other stays unset.
    std::string ref = s.IssueToken("pst", pMember.Id, s.Config.Int("mail.linkLifetime"));
    if (pSignUp)
        pst.PSTSUP = ref;
    else
        pst.PSTIP = ref;
    ReplyRecord(pRes, pst, 403);
}

std::string NewTicket(Impl& s, const Member& pMember) {
    return s.IssueToken("ticket", pMember.Id, s.Config.Int("auth.ticketLifetime"));
}

// The member of a live auth ticket; restarts the ticket's lifetime. Answers 401 otherwise.
std::optional<Member> TicketMember(Impl& s, const std::string& pTicket, HttpResponse& pRes) {
    std::optional<Member> member;
    // The length cap comes before hashing, so an oversized string costs neither a hash nor a store
    // lookup. An empty, overlong, unknown or expired ticket, or one whose member is gone, ends in
    // the same 401 below.
    if (!pTicket.empty() && pTicket.size() <= 256) {
        std::string hash = TokenHash(pTicket);
        int64_t now = NowSeconds();
        if (auto id = s.Store->FindToken("ticket", hash, now)) {
            member = s.Store->MemberById(*id);
            // Writing the same hash again with a new expiry is what makes the lifetime slide: a
            // ticket used now lasts a full auth.ticketLifetime from this moment. Skipped when the
            // member no longer exists.
            if (member)
                s.Store->PutToken("ticket", hash, member->Id, now + s.Config.Int("auth.ticketLifetime"));
        }
    }
    if (!member) ReplyError(pRes, 401, "Unauthorized", "Your session has expired. Please sign in again.");
    return member;
}

void AccessToken(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::AccessTokenRequest in;
    // ReadBody is given pRes, so when it fails the handler stops without writing a reply of its
    // own. The other handlers here follow the same pattern.
    if (!ReadBody(pReq, pRes, in)) return;
    if (in.grant_type != "client_credentials")
        return ReplyError(pRes, 400, "Bad Request", "The grant type must be client_credentials.");
    // Both parts are compared with SecureEquals and share one message, so the answer does not tell
    // which of them was wrong.
    if (!SecureEquals(in.client_id, s.Client.ClientId) ||
        !SecureEquals(in.client_secret, s.Client.ClientSecret))
        return ReplyError(pRes, 401, "Unauthorized", "The client credentials are not valid.");
    int64_t now = NowSeconds();
    // Expired tokens are swept whenever a client fetches a new access token, before the new one is
    // stored.
    s.Store->PurgeExpired(now);
    Wire::AccessTokenResponse out;
    out.token_type = "Bearer";
    out.expires_in = static_cast<int32_t>(s.Config.Int("token.expiresIn"));
    // An access token belongs to the client, not to a member, hence member id 0. The lifetime is
    // read back from the reply, so the stored expiry and the expires_in told to the client agree.
    out.access_token = s.IssueToken("access", 0, out.expires_in);
    ReplyRecord(pRes, out);
}

void Login(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::LoginRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    Validation findings;
    std::string key = CheckEmail(in.Em, findings, false);
    // Sign-in checks the password just for being present; the rules for new passwords are applied
    // by CheckPassword at registration.
    if (in.Password.empty())
        findings.Field(Fields::Password, Indication::Empty, "Please enter your password.");
    // Input that fails these checks returns before the throttle is consulted, so it does not touch
    // the attempts kept for the key.
    if (!findings.Ok()) return ReplyRecord(pRes, Refused(findings));

    // Refused at once during the slow-down: no worker waits, and no password is checked.
    if (int64_t wait = s.Throttle.Admit(key, NowMillis())) {
        // Rounds milliseconds up to whole seconds: 1 gives 1, 1000 gives 1 and 1001 gives 2.
        // Rounding down would invite a retry while the wait is still running.
        int64_t seconds = (wait + 999) / 1000;
        pRes.Headers.emplace_back("Retry-After", std::to_string(seconds));
        findings.Field(Fields::Password, Indication::NotMatched,
                       "Too many attempts to sign in. Please wait " + std::to_string(seconds) +
                           (seconds == 1 ? " second" : " seconds") + " and try again.");
        return ReplyRecord(pRes, Refused(findings));
    }
    auto member = s.Store->MemberByEmail(key);
    if (member && member->PasswordHash.empty()) {
        s.Throttle.RecordSuccess(key);  // no password to guess: the attempt is not a failure
        findings.Database(
            Fields::EmailAddress, Wire::ApiConstants::SILVER_USER_SIGN_IN_RESPONSE_CODE,
            "This e-mail address has an account without a password. Create a password to sign in.");
        return ReplyRecord(pRes, Refused(findings));
    }
    // An unknown e-mail costs the same time and gets the same answer as a wrong password.
    bool valid =
        member ? VerifyPassword(member->PasswordHash, in.Password) : (DummyVerify(in.Password), false);
    if (!valid) {
        findings.Field(Fields::Password, Indication::NotMatched,
                       "The e-mail address or password you entered is incorrect.");
        return ReplyRecord(pRes, Refused(findings));
    }
    // member is set from here on, because valid is false without one, so the dereferences below
    // hold. Success is recorded before the verification check since the password was right even if
    // the address is still unverified.
    s.Throttle.RecordSuccess(key);
    if (!member->EmailVerified) return ReplyVerificationNeeded(s, *member, false, pRes);
    ReplyRecord(pRes, Accepted(*member, NewTicket(s, *member), false));
}

// Signing out can be repeated: an empty, overlong or unknown ticket gets the same reply as a live
// one, so a client may drop its session without handling an error.
void Logout(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::LogoutRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    if (!in.AuthTicket.empty() && in.AuthTicket.size() <= 256)
        s.Store->DeleteToken("ticket", TokenHash(in.AuthTicket));
    ReplyRecord(pRes, Wire::LogoutResponse{});
}

void MiniRegistration(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::MiniRegRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    Validation findings;
    CheckName(Fields::FirstName, in.FirstName, "first name", findings);
    CheckName(Fields::LastName, in.LastName, "last name", findings);
    std::string key = CheckEmail(in.Em, findings);
    if (!in.ConfirmEmail.empty() && ToLower(Trim(in.ConfirmEmail)) != ToLower(Trim(in.Em)))
        findings.Field(Fields::ConfirmEmailAddress, Indication::NotMatched,
                       "The e-mail addresses do not match.");
    CheckPassword(in.Password, findings);
    if (!findings.Ok()) return ReplyRecord(pRes, Refused(findings));

    // Answers for an address that is already taken, and is shared by the early lookup and the
    // failed insert below. An account without a password is told to create one, a matching
    // unverified sign-up gets a new verification reference, and the rest are sent to sign in. It
    // adds to the findings by reference and writes the reply itself.
    auto refuseExisting = [&](const Member& pExisting) {
        if (pExisting.PasswordHash.empty()) {
            findings.Database(
                Fields::EmailAddress, Wire::ApiConstants::SILVER_USER_RESPONSE_CODE,
                "This e-mail address already has an account. Create a password to use it here.");
        } else if (!pExisting.EmailVerified && VerifyPassword(pExisting.PasswordHash, in.Password)) {
            // The same sign-up again while the address is not verified yet.
            return ReplyVerificationNeeded(s, pExisting, true, pRes);
        } else {
            findings.Field(Fields::EmailAddress, Indication::NotEligible,
                           "An account with this e-mail address already exists. Please sign in.");
        }
        ReplyRecord(pRes, Refused(findings));
    };
    if (auto existing = s.Store->MemberByEmail(key)) return refuseExisting(*existing);

    Member m = s.NewMember(Trim(in.Em), key);
    m.FirstName = Trim(in.FirstName);
    m.LastName = Trim(in.LastName);
    m.PasswordHash = HashPassword(in.Password);
    // An empty hash means hashing failed. Storing it would create an account that the rest of the
    // code treats as having no password, so the sign-up stops before the insert.
    if (m.PasswordHash.empty()) return ReplyError(pRes, 503, "Service Unavailable", "Please try again.");
    m.RegLevel = "MiniRegPlus";
    // With verification switched off in the configuration, the member counts as verified from the
    // start and gets a ticket straight away.
    m.EmailVerified = !s.Config.Bool("auth.requireEmailVerification");
    // Another request may take the same e-mail between the lookup above and this insert. The
    // second lookup then answers as if the account had been found at first; 409 remains for an
    // insert that failed with no such member to be found.
    if (!s.Store->InsertMember(m)) {
        if (auto existing = s.Store->MemberByEmail(key)) return refuseExisting(*existing);
        return ReplyError(pRes, 409, "Conflict", "Please try again.");
    }
    // Must follow the insert: NewMember sets no Id, and the visit, the ticket and the verification
    // reference are all tied to m.Id.
    s.Store->RecordVisit(m.Id, s.Day());
    if (!m.EmailVerified) return ReplyVerificationNeeded(s, m, true, pRes);
    ReplyRecord(pRes, Accepted(m, NewTicket(s, m), true));
}

// Adds the names to an account that is already signed in. The ticket identifies the member, and
// the same ticket is returned with its lifetime restarted by TicketMember.
void NameCompletion(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::MiniRegPatchRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    auto m = TicketMember(s, in.AuthTicket, pRes);
    if (!m) return;
    Validation findings;
    CheckName(Fields::FirstName, in.FirstName, "first name", findings);
    CheckName(Fields::LastName, in.LastName, "last name", findings);
    if (!findings.Ok()) return ReplyRecord(pRes, Refused(findings, in.AuthTicket));
    m->FirstName = Trim(in.FirstName);
    m->LastName = Trim(in.LastName);
    // Only the lowest level is raised, so a member at "FullReg" who changes a name is not moved
    // down.
    if (m->RegLevel == "MiniReg") m->RegLevel = "MiniRegPlus";
    s.Store->UpdateMember(*m);
    ReplyRecord(pRes, Accepted(*m, in.AuthTicket, false));
}

// Completes or updates the full profile of the ticket's member. Every field is checked before the
// record is changed, so a refused request leaves the stored member as it was.
void FullRegistration(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::FullRegRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    auto m = TicketMember(s, in.AuthTicket, pRes);
    if (!m) return;
    // A blank name keeps the stored one. The merged value is what gets checked below, so a member
    // with no stored name must still send one.
    std::string first = Trim(in.FirstName).empty() ? m->FirstName : Trim(in.FirstName);
    std::string last = Trim(in.LastName).empty() ? m->LastName : Trim(in.LastName);
    Wire::Address address;
    address.AddressLine1 = in.AddressLine1;
    address.AddressLine2 = in.AddressLine2;
    address.City = in.City;
    address.State = in.State;
    address.ZipCode = in.ZipCode;

    Validation findings;
    CheckTitle(in.Title, findings);
    CheckName(Fields::FirstName, first, "first name", findings);
    CheckName(Fields::LastName, last, "last name", findings);
    CheckAddressFields(address, findings);
    std::string dob = CheckDateOfBirth(Trim(in.DOB), GameDay(NowSeconds(), s.DayOffset()), findings);
    // Address normalising waits until the field checks have passed. A zip code that contradicts
    // the state is reported first; a normalised form is suggested only when the two agree, and the
    // client is expected to send that form back to be accepted.
    if (findings.Ok()) {
        Wire::Address normal = NormalizeAddress(address);
        if (!ZipMatchesState(normal.ZipCode, normal.State)) {
            findings.Address(Fields::ZipCode, Indication::NotMatched,
                             "The zip code does not match the state.");
        } else if (!SameAddress(address, normal)) {
            // An address the service can normalise: offered for the member to confirm.
            findings.Address(Fields::AddressLine1, Indication::NotMatched,
                             "We could not verify this address. Did you mean the one below?");
            findings.SuggestAddress(normal);
        }
        // On success the stored address is the normalised one. After a finding this assignment has
        // no effect, since the function returns before using it.
        address = normal;
    }
    if (!findings.Ok()) return ReplyRecord(pRes, Refused(findings, in.AuthTicket));

    // Read before FullRegAt is set below: the first completion stamps the time and is reported as
    // new, while later updates keep the original stamp.
    bool firstTime = m->FullRegAt == 0;
    m->Title = Trim(in.Title);
    m->FirstName = first;
    m->LastName = last;
    m->AddressLine1 = address.AddressLine1;
    m->AddressLine2 = address.AddressLine2;
    m->City = address.City;
    m->State = address.State;
    m->ZipCode = address.ZipCode;
    m->DateOfBirth = dob;
    m->Subscriptions = KnownSubscriptions(in.SubscriptionCodes);
    m->RegLevel = "FullReg";
    if (firstTime) m->FullRegAt = NowSeconds();
    s.Store->UpdateMember(*m);
    ReplyRecord(pRes, Accepted(*m, in.AuthTicket, firstTime));
}

void Details(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::GetDetailsRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    // Members are identified here by the Emh and Gmt pair instead of an auth ticket, so this call
    // does not extend a session.
    auto m = RequireMember(s, in.Emh, in.Gmt, pRes);
    if (!m) return;
    auto status = MemberStatus(*m, false);
    BankState bank = s.Store->Balance(m->Id);
    Wire::GetDetailsResponse out;
    out.RF.emplace();
    out.RF->MemberDetailResponse = std::move(status.MemberDetailResponse);
    out.RF->Preferences.Text = "{}";
    out.RF->RegistrationStatusResponses = std::move(status.RegistrationStatusResponses);
    out.RF->SubscriptionStatusResponses = std::move(status.SubscriptionStatusResponses);
    out.TokenBank.emplace();
    // Segmentation.Segments is a list of any: written as the segment records.
    std::string list;
    // Joins the records with commas but none in front of the first, so two codes A and B give
    // [a,b], where a and b are their JSON objects.
    for (const auto& code : SegmentsOf(*m, bank, NowSeconds()))
        list += (list.empty() ? "" : ",") + Wire::SegmentObjects{code}.ToJson();
    out.Segmentation.emplace();
    out.Segmentation->Segments.Text = "[" + list + "]";
    // The same bank snapshot feeds the segments and the rewards, so both describe one balance even
    // if it changes meanwhile.
    out.Rewards = RewardsOf(*s.Content(), bank);
    ReplyRecord(pRes, out);
}

}  // namespace

void Service::Impl::RegisterAccountRoutes() {
    using E = Wire::Endpoints;
    // The token endpoint is registered with pNeedsAccess false, because a client has no access
    // token until this call has given it one.
    AddApiRoute(*this, "POST", E::ACCESS_TOKEN, &AccessToken, false);
    AddApiRoute(*this, "POST", E::LOGIN, &Login);
    AddApiRoute(*this, "POST", E::LOGOUT, &Logout);
    AddApiRoute(*this, "POST", E::REG_MINI_PLUS, &MiniRegistration);
    // Shares its path with the sign-up above. The method is part of the route key, so POST creates
    // an account and PATCH completes the names.
    AddApiRoute(*this, "PATCH", E::REG_MINI_PLUS, &NameCompletion);
    AddApiRoute(*this, "PUT", E::UPDATE_MEMBER, &FullRegistration);
    AddApiRoute(*this, "POST", E::GET_DETAILS, &Details);
}

}  // namespace QelServer
