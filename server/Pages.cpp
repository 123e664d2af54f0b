/*
 * Builds each web page as one HTML string: a function puts its body together from fixed markup and
 * values out of the content model, a sweepstakes, a game or stored mails, and hands it to
 * PageShell, which adds the head, the styles and the heading. Text values pass through E on their
 * way into a body, since PageShell inserts the body as it is; titles go in unescaped because
 * PageShell escapes them. The link addresses are fixed text and have to agree with the routes the
 * service registers.
 */
#include "server/Pages.h"

#include <ctime>

#include "server/Util.h"

namespace QelServer {

namespace {

std::string E(const std::string& s) {
    return HtmlEscape(s);
}

// Seconds since 1970 as UTC text, whatever the server's own time zone: 0 gives "1970-01-01 00:00
// UTC".
std::string DateText(int64_t pUnixSeconds) {
    std::time_t t = static_cast<std::time_t>(pUnixSeconds);
    std::tm tm{};
    // gmtime_r fills the local tm, where gmtime would share one static buffer between threads.
    gmtime_r(&t, &tm);
    // A four-digit year needs 20 characters and the closing NUL, so 32 leaves room.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M UTC", &tm);
    return buffer;
}

// Groups the digits in threes from the right: 1234567 gives "$1,234,567". Expects zero or more, as
// a minus sign would be counted like a digit.
std::string Money(int pValue) {
    std::string digits = std::to_string(pValue), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits left is a multiple of three: for 12500 before
        // i = 2, with 3 left. Without i > 0, 500 would start with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return "$" + out;
}

// Goes into the rules pages unescaped, so it must stay free of markup characters.
const char* SPONSOR = "Obrin Games, Inc., 400 Harbor Street, Suite 12, Portland, OR 97204";

}  // namespace

// pBodyHtml is inserted as it is: the caller must have escaped the outside text in it. pTitle is
// escaped here, for the title element and the heading, so a caller that escapes it too would make
// an ampersand appear as its entity.
std::string PageShell(const std::string& pTitle, const std::string& pBodyHtml) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           E(pTitle) +
           " - QEL World</title><style>"
           "body{font-family:sans-serif;margin:0;background:#f4f1ea;color:#222;line-height:1.5}"
           "header{background:#2b1d4e;color:#ffd56b;padding:14px 20px;font-size:20px;font-weight:bold}"
           "main{max-width:760px;margin:0 auto;padding:20px}h1{color:#2b1d4e}"
           "table{border-collapse:collapse;width:100%}td,th{border:1px solid "
           "#ccc;padding:6px;text-align:left;vertical-align:top}"
           "input{font-size:16px;padding:6px;margin:4px 0;width:100%;box-sizing:border-box}"
           "button{font-size:16px;padding:8px 18px;background:#ff9700;border:0;color:#fff;border-radius:6px}"
           ".error{color:#b00020}.small{font-size:13px;color:#555}pre{white-space:pre-wrap}"
           "</style></head><body><header>QEL World</header><main><h1>" +
           E(pTitle) + "</h1>" + pBodyHtml + "</main></body></html>\n";
}

// For plain text: markup in pText shows up as characters, so a value such as an e-mail address can
// be part of it, but a link cannot.
std::string MessagePage(const std::string& pTitle, const std::string& pText) {
    return PageShell(pTitle, "<p>" + E(pText) + "</p>");
}

// The field names token, password and confirm are the ones SetPassword reads back. The token rides
// in a hidden field because the form posts to pAction without a query. pError is empty on the
// first showing and holds the reason after a refused attempt.
std::string PasswordFormPage(const std::string& pTitle, const std::string& pAction, const std::string& pToken,
                             const std::string& pError) {
    std::string body;
    if (!pError.empty()) body += "<p class=\"error\">" + E(pError) + "</p>";
    // pAction and pToken stand inside double-quoted attributes, so the escaping has to cover
    // quotes as well. The length limits only help the browser; SetPassword checks them again.
    body += "<form method=\"post\" action=\"" + E(pAction) +
            "\">"
            "<input type=\"hidden\" name=\"token\" value=\"" +
            E(pToken) +
            "\">"
            "<label>New password<input type=\"password\" name=\"password\" minlength=\"6\" maxlength=\"128\" "
            "required></label>"
            "<label>Repeat the password<input type=\"password\" name=\"confirm\" minlength=\"6\" "
            "maxlength=\"128\" required></label>"
            "<p><button type=\"submit\">Save password</button></p></form>"
            "<p class=\"small\">Use at least 6 characters.</p>";
    return PageShell(pTitle, body);
}

// Shows the mails in the order given; "newest first" holds because ListMail sorts by descending
// id.
std::string OutboxPage(const std::vector<Mail>& pMails) {
    std::string body =
        "<p>Mails this service has sent, newest first. Follow a link to do what the mail says.</p>";
    if (pMails.empty()) body += "<p>The outbox is empty.</p>";
    for (const auto& m : pMails) {
        // The pre element keeps the line breaks of the mail's plain text.
        body += "<h2>" + E(m.Subject) + "</h2><p class=\"small\">To " + E(m.To) + " &middot; " +
                DateText(m.CreatedAt) + "</p><pre>" + E(m.Body) + "</pre>";
        // The body can hold the link only as text; this makes it one to click. A mail without a
        // link gets none.
        if (!m.Link.empty()) body += "<p><a href=\"" + E(m.Link) + "\">Open the link</a></p>";
    }
    return PageShell("Mail outbox", body);
}

// The worlds are numbered by the ordered list, so their order in the model is the order shown.
std::string IndexPage(const ContentModel& pModel) {
    std::string body =
        "<p>This is the local QEL World member and game service.</p><ul>"
        "<li><a href=\"/help\">Help</a></li><li><a href=\"/rules\">Official rules</a></li>"
        "<li><a href=\"/privacy\">Privacy policy</a></li><li><a href=\"/terms\">Terms of use</a></li>"
        "<li><a href=\"/rewards\">Rewards</a></li><li><a href=\"/outbox\">Mail outbox</a></li>"
        "<li><a href=\"/health\">Health</a></li></ul><h2>Worlds</h2><ol>";
    for (const auto& w : pModel.Worlds)
        body += "<li><b>" + E(w.Name) + "</b> &ndash; " + E(w.Description) + "</li>";
    return PageShell("Welcome", body + "</ol>");
}

// Only the list of worlds comes from the model. The rules told here, such as 5 tokens for the
// centre ring, 1 for the outer one and the daily reset at midnight Eastern Standard Time, are
// fixed text and must be changed by hand when the game changes.
std::string HelpPage(const ContentModel& pModel) {
    std::string body =
        "<h2>How do I play?</h2><p>Tap an unlocked destination on the world map and press Play. Pull the "
        "token "
        "back to set the power, aim, and let go. The ring your token comes to rest in decides how many "
        "tokens you "
        "earn: the centre ring is worth 5, the outer ring 1. Avoid the hazards around the cauldron!</p>"
        "<h2>What are tokens for?</h2><p>Tokens collect in your token bank. The more you earn, the higher "
        "your "
        "reward level, and you can redeem them for rewards on the rewards page.</p>"
        "<h2>How do I enter a sweepstakes?</h2><p>After each game you can enter the destination's "
        "sweepstakes. "
        "Entries are doubled after the sponsor messages. Entering needs a full registration with your postal "
        "address and date of birth, so that we can reach you if you win.</p>"
        "<h2>What is the treasure chest?</h2><p>When every destination of a world is played and entered, the "
        "treasure chest at its end opens and awards bonus tokens and entries.</p>"
        "<h2>Why are the destinations locked again?</h2><p>The map starts fresh every day at midnight "
        "Eastern Standard Time, so that you can play every destination again.</p>"
        "<h2>I forgot my password.</h2><p>Choose \"Forgot password\" on the sign-in page and follow the link "
        "in "
        "the mail we send you.</p><h2>The worlds</h2><ul>";
    for (const auto& w : pModel.Worlds) body += "<li>" + E(w.Name) + ": " + E(w.Description) + "</li>";
    return PageShell("Help and FAQ", body + "</ul>");
}

// One row per sweepstakes, in the order of the Sweeps map; the key becomes the link, so key 12
// leads to /rules/12.
std::string RulesPage(const ContentModel& pModel) {
    std::string body =
        "<p><b>NO PURCHASE NECESSARY TO ENTER OR WIN. A PURCHASE WILL NOT INCREASE YOUR CHANCES OF "
        "WINNING.</b></p>"
        "<p>The QEL World sweepstakes are open to legal residents of the fifty United States, the District "
        "of "
        "Columbia and Puerto Rico who are 18 years of age or older at the time of entry. Void where "
        "prohibited.</p>"
        "<p>Sponsor: " +
        std::string(SPONSOR) + ".</p><table><tr><th>Sweepstakes</th><th>Prize</th><th>Value</th></tr>";
    for (const auto& [id, sweep] : pModel.Sweeps)
        body += "<tr><td><a href=\"/rules/" + std::to_string(id) + "\">" + E(sweep.Name) + "</a></td><td>" +
                E(sweep.Prize) + "</td><td>" + Money(sweep.Value) + "</td></tr>";
    return PageShell("Official rules", body + "</table>");
}

// Only the name, place, prize and value vary; the conditions are fixed text. The line on entries
// that count twice has to agree with the 2 in FactsPage, and the single prize with its 1 winner.
std::string SweepRulesPage(const ContentModel& pModel, const SweepInfo& pSweep) {
    (void)pModel;
    std::string body =
        "<p><b>NO PURCHASE NECESSARY TO ENTER OR WIN.</b></p>"
        "<h2>1. Eligibility</h2><p>Open to legal residents of the United States, the District of Columbia "
        "and "
        "Puerto Rico, 18 years or older, with a fully registered QEL World account.</p>"
        "<h2>2. How to enter</h2><p>Play the token toss game at " +
        E(pSweep.Place) +
        " and choose to enter. Each "
        "entry made in the app counts twice. Limit: the entries the app offers per day.</p>"
        "<h2>3. Prize</h2><p>One (1) prize: " +
        E(pSweep.Prize) + ", approximate retail value " + Money(pSweep.Value) +
        ".</p><h2>4. Drawing</h2><p>The winner is drawn at random from all eligible entries within ten days "
        "after "
        "the end of the entry period and notified by e-mail. Odds depend on the number of eligible "
        "entries.</p>"
        "<h2>5. Sponsor</h2><p>" +
        std::string(SPONSOR) + ".</p>";
    return PageShell(pSweep.Name + ": Official rules", body);
}

// A short table of what SweepRulesPage says in full, with a link to those rules through the
// sweepstakes' Id.
std::string FactsPage(const ContentModel& pModel, const SweepInfo& pSweep) {
    (void)pModel;
    std::string body = "<table><tr><th>Prize</th><td>" + E(pSweep.Prize) +
                       "</td></tr><tr><th>Approximate value</th><td>" + Money(pSweep.Value) +
                       "</td></tr><tr><th>Where</th><td>" + E(pSweep.Place) +
                       "</td></tr><tr><th>Winners</th><td>1</td></tr><tr><th>Entries per entry in the "
                       "app</th><td>2</td></tr>"
                       "</table><p><a href=\"/rules/" +
                       std::to_string(pSweep.Id) + "\">Official rules</a></p>";
    return PageShell(pSweep.Name + ": Sweepstakes facts", body);
}

// Goes to PageShell directly, because MessagePage would escape the paragraphs and the link. What
// it says about data is fixed text, to be kept true when the service stores something new.
std::string PrivacyPage() {
    return PageShell(
        "Privacy policy",
        "<p>We collect the information you give us when you register (name, e-mail address, postal "
        "address, date of birth and mailing choices) and how you use the app (games played, tokens "
        "earned, sweepstakes entered). We use it to run your account, the games and the sweepstakes, "
        "to contact winners and, when you opted in, to send you offers.</p><p>Passwords are stored "
        "only as salted hashes. You can ask us to show, correct or delete your information at any "
        "time.</p><p><a href=\"/do-not-sell\">Do not sell or share my personal information</a></p>");
}

std::string TermsPage() {
    return PageShell(
        "Terms of use",
        "<p>QEL World is a free game. Tokens have no cash value, cannot be transferred and may be "
        "redeemed only for the rewards offered in the app. One account per person. We may close "
        "accounts that cheat or abuse the service.</p><p>The sweepstakes are governed by their "
        "<a href=\"/rules\">official rules</a>.</p>");
}

std::string DoNotSellPage() {
    return PageShell(
        "Do not sell or share my personal information",
        "<p>QEL World does not sell your personal information. To opt out of sharing for "
        "advertising, turn off personalised ads on the <a href=\"/ad-preferences\">ad preferences</a> "
        "page, or write to privacy@qelworld.test.</p>");
}

std::string AdPreferencesPage() {
    return PageShell(
        "Ad preferences",
        "<p>The sponsor messages in QEL World come from our test ad network. You can choose whether "
        "they may be tailored to your interests.</p><form><label><input type=\"checkbox\" checked "
        "style=\"width:auto\"> Allow personalised ads</label></form>");
}

// Min is the lowest number of earned tokens for a level, so 500 is shown as "500+". Rows keep the
// model's order.
std::string RewardsPage(const ContentModel& pModel) {
    std::string body =
        "<p>Every token you earn counts towards your reward level.</p><table><tr><th>Level</th><th>Tokens "
        "earned</th></tr>";
    for (const auto& l : pModel.Levels)
        body += "<tr><td>" + E(l.Name) + "</td><td>" + std::to_string(l.Min) + "+</td></tr>";
    return PageShell("Rewards", body + "</table><p><a href=\"/rewards/redeem\">Redeem tokens</a></p>");
}

// Prices are tokens, not money, so they are plain digits: 1500 stays "1500", where Money would
// give "$1,500".
std::string RedeemPage(const ContentModel& pModel) {
    std::string body = "<table><tr><th>Reward</th><th>Tokens</th></tr>";
    for (const auto& r : pModel.Featured)
        body += "<tr><td><b>" + E(r.Title) + "</b><br>" + E(r.Description) + "</td><td>" +
                std::to_string(r.Tokens) + "</td></tr>";
    return PageShell("Redeem your tokens", body + "</table>");
}

std::string SpinPage() {
    return PageShell("Reward wheel",
                     "<p>Reach the next reward level to earn a spin of the reward wheel.</p>");
}

std::string GamePage(const Wire::QelGame& pGame) {
    return PageShell(pGame.name,
                     "<p>" + E(pGame.description) + "</p><p class=\"small\">" + E(pGame.copyright) + "</p>");
}

}  // namespace QelServer
