// Password and e-mail verification mails, the outbox page and the pages their links open.
#include "server/ApiSupport.h"
#include "server/Pages.h"
#include "server/Validation.h"

namespace QelServer {

namespace {

using Impl = Service::Impl;

void ReplySent(HttpResponse& pRes) {
    ReplyJson(pRes, 200, R"({"status":"sent"})");
}

// A mail with a single-use link of pKind to pPage for the member.
void MailLink(Impl& s, const Member& pMember, const char* pKind, const std::string& pPage,
              const std::string& pSubject, const std::string& pText) {
    // The kind has to be the one the target page looks up, because FindToken and TakeToken match
    // kind and hash together: a "reset" token is unknown to password/create.
    std::string token = s.IssueToken(pKind, pMember.Id, s.Config.Int("mail.linkLifetime"));
    // Nothing is put between Base and the page, so Base has to end with a slash and pPage must not
    // start with one. The token goes in as it is, without URL encoding.
    std::string link = s.Base + pPage + "?token=" + token;
    std::string name = pMember.FirstName.empty() ? "Explorer" : pMember.FirstName;
    s.SendMail(pMember.Email, pSubject,
               "Hello " + name + ",\n\n" + pText + "\n\n" + link + "\n\nThe QEL World team", link, pKind);
}

// Forgot password and password mandate answer alike whether or not the e-mail has an account.
// The link always points at this service's own page, whatever page address the request names.
void PasswordMail(Impl& s, const std::string& pEmail, bool pMandate, HttpResponse& pRes) {
    // The 400 below depends only on whether the address yields a key, so it tells nothing about
    // accounts.
    std::string key = EmailKey(pEmail);
    if (key.empty()) return ReplyError(pRes, 400, "Bad Request", "Please enter a valid e-mail address.");
    // An unknown address just skips the mail; both ways end in the same ReplySent.
    if (auto m = s.Store->MemberByEmail(key)) {
        if (pMandate)
            MailLink(s, *m, "mandate", "password/create", "Create your QEL World password",
                     "Follow this link to create a password for your QEL World account:");
        else
            MailLink(s, *m, "reset", "password/reset", "Reset your QEL World password",
                     "Follow this link to choose a new password for your QEL World account:");
    }
    ReplySent(pRes);
}

void ForgotPassword(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::ForgotPasswordRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    PasswordMail(s, in.Em, false, pRes);
}

void MandatePassword(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::MandatePasswordRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    PasswordMail(s, in.Em, true, pRes);
}

// The member comes from the "pst" token in RefCode, not from an address in the request. FindToken
// leaves that token in place, so the mail can be asked for again until the token expires.
void StartEmailVerification(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::StartEmailVerifyRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    // Stays empty for a missing code or one above 256 characters, which is not even hashed; that
    // ends in the same 404 as an unknown or expired code.
    std::optional<int64_t> id;
    if (!in.RefCode.empty() && in.RefCode.size() <= 256)
        id = s.Store->FindToken("pst", TokenHash(in.RefCode), NowSeconds());
    // Also empty when the token is good but its member is gone.
    auto m = id ? s.Store->MemberById(*id) : std::nullopt;
    if (!m)
        return ReplyError(pRes, 404, "Not Found",
                          "This verification request has expired. Please sign in again.");
    MailLink(s, *m, "verify", "email/verify", "Verify your QEL World e-mail address",
             "Follow this link to verify your e-mail address and start playing:");
    ReplySent(pRes);
}

// ---- pages ------------------------------------------------------------------------------------

void NoStore(HttpResponse& pRes) {
    // Link pages carry their token in the address: never cached, never passed on as referrer.
    pRes.Headers.emplace_back("Cache-Control", "no-store");
    pRes.Headers.emplace_back("Referrer-Policy", "no-referrer");
}

// A mailed link's token is good for one use: the member it was made for, once; nothing after.
bool PlausibleLinkToken(const std::string& pToken) { return !pToken.empty() && pToken.size() <= 256; }

// Uses the token up: TakeToken deletes it in the step that finds it, so a second call with the
// same token gets nothing. A token that is empty or longer than 256 characters is turned away
// before it is hashed.
std::optional<Member> TakeLinkMember(Impl& s, const std::string& pKind, const std::string& pToken) {
    if (!PlausibleLinkToken(pToken)) return std::nullopt;
    std::optional<int64_t> id = s.Store->TakeToken(pKind, TokenHash(pToken), NowSeconds());
    return id ? s.Store->MemberById(*id) : std::nullopt;
}

void ReplyExpiredLink(HttpResponse& pRes, const std::string& pAdvice) {
    ReplyHtml(pRes, 400, MessagePage("Link expired", pAdvice));
}
const char* const PASSWORD_LINK_ADVICE = "This link is not valid any more. Ask for a new one in the app.";

// Opening the link is what verifies the address, so a reload of the page finds the token gone and
// shows the expired text.
void VerifyEmailPage(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    NoStore(pRes);
    auto m = TakeLinkMember(s, "verify", pReq.Param("token"));
    if (!m)
        return ReplyExpiredLink(pRes,
                                "This verification link is not valid any more. Sign in in the app to get a new one.");
    // m is a copy; the change counts only once UpdateMember has written the whole member back.
    m->EmailVerified = true;
    s.Store->UpdateMember(*m);
    ReplyHtml(pRes, 200,
              MessagePage("E-mail verified", "Thank you! Your e-mail address " + m->Email +
                                                 " is verified. You can now sign in in the app."));
}

// Ties a token kind to the page that accepts it. Path must equal both the page given to MailLink
// and the registered route; it has no leading slash, since the form's action adds one.
struct PasswordPage {
    const char* Kind;
    const char* Path;
    const char* Title;
};
const PasswordPage RESET{"reset", "password/reset", "Choose a new password"};
const PasswordPage CREATE{"mandate", "password/create", "Create your password"};

// Only looks the token up, so the form can be opened or reloaded without spending the link. The
// token travels on in the form and is taken by SetPassword.
void ShowPasswordForm(Impl& s, const PasswordPage& pPage, const HttpRequest& pReq, HttpResponse& pRes) {
    NoStore(pRes);
    std::string token = pReq.Param("token");
    bool live = PlausibleLinkToken(token) && s.Store->FindToken(pPage.Kind, TokenHash(token), NowSeconds()).has_value();
    if (!live)
        return ReplyExpiredLink(pRes, PASSWORD_LINK_ADVICE);
    ReplyHtml(pRes, 200, PasswordFormPage(pPage.Title, "/" + std::string(pPage.Path), token, ""));
}

// Checks the input first and takes the token after that: a mistyped password shows the form again
// with a token that has not been spent.
void SetPassword(Impl& s, const PasswordPage& pPage, const HttpRequest& pReq, HttpResponse& pRes) {
    NoStore(pRes);
    TextPairs form = ParseForm(pReq.Body);
    // The first field of that name wins; a missing one reads as empty, so a form without a
    // password fails the length check.
    auto field = [&](const char* pName) {
        for (const auto& [k, v] : form)
            if (k == pName) return v;
        return std::string();
    };
    std::string token = field("token"), password = field("password"), confirm = field("confirm");
    std::string error;
    // Repeats the limits in PasswordFormPage, because a request need not come from that form.
    // Lengths 6 and 128 pass, 5 and 129 do not; change both places together.
    if (password.size() < 6)
        error = "Your password must have at least 6 characters.";
    else if (password.size() > 128)
        error = "Your password must have at most 128 characters.";
    else if (password != confirm)
        error = "The two passwords do not match.";
    if (!error.empty())
        return ReplyHtml(pRes, 400,
                         PasswordFormPage(pPage.Title, "/" + std::string(pPage.Path), token, error));
    auto m = TakeLinkMember(s, pPage.Kind, token);
    if (!m)
        return ReplyExpiredLink(pRes, PASSWORD_LINK_ADVICE);
    std::string hash = HashPassword(password);
    // An empty hash means that hashing failed; stopping here keeps the stored password hash as it
    // was.
    if (hash.empty())
        return ReplyHtml(pRes, 503, MessagePage("Please try again", "The password could not be set."));
    m->PasswordHash = hash;
    m->EmailVerified = true;  // the link reached the member's mailbox
    s.Store->UpdateMember(*m);
    ReplyHtml(pRes, 200,
              MessagePage("Password set",
                          "Your password is set. You can now sign in in the app with " + m->Email + "."));
}

void ResetForm(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    ShowPasswordForm(s, RESET, pReq, pRes);
}
void ResetSubmit(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    SetPassword(s, RESET, pReq, pRes);
}
void CreateForm(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    ShowPasswordForm(s, CREATE, pReq, pRes);
}
void CreateSubmit(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    SetPassword(s, CREATE, pReq, pRes);
}

void Outbox(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    // The outbox holds live links to members' accounts: for this machine only.
    if (!pReq.FromLoopback())
        return ReplyHtml(pRes, 403, MessagePage("Forbidden", "The outbox is local only."));
    NoStore(pRes);
    // ListMail puts the newest first, so the limit of 200 drops the oldest.
    ReplyHtml(pRes, 200, OutboxPage(s.Store->ListMail(200)));
}

}  // namespace

// The page paths here are the other end of the links that MailLink builds and of the form actions
// from RESET and CREATE; renaming one alone breaks mailed links or the form.
void Service::Impl::RegisterMailRoutes() {
    using E = Wire::Endpoints;
    AddApiRoute(*this, "POST", E::FORGOT_PASSWORD, &ForgotPassword);
    AddApiRoute(*this, "POST", E::MANDATE_VERIFY, &MandatePassword);
    AddApiRoute(*this, "POST", E::START_EMAIL_VERIFY, &StartEmailVerification);
    AddWebRoute(*this, "GET /email/verify", &VerifyEmailPage);
    AddWebRoute(*this, "GET /password/reset", &ResetForm);
    AddWebRoute(*this, "POST /password/reset", &ResetSubmit);
    AddWebRoute(*this, "GET /password/create", &CreateForm);
    AddWebRoute(*this, "POST /password/create", &CreateSubmit);
    AddWebRoute(*this, "GET /outbox", &Outbox);
}

}  // namespace QelServer
