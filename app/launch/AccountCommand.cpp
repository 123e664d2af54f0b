/*
 * Runs the account commands login, status and logout from a command line. The arguments are parsed
 * and checked first, then the runtime is started, one command is run and the runtime is stopped.
 * Login and Status hand the client a callback that fills an Answer and keep the runtime going
 * until it is done or the wait runs out. The exit code is 2 when the arguments are wrong or the
 * runtime does not start, 1 when a sign-in fails, and 0 otherwise.
 */
#include "app/launch/AccountCommand.h"

#include <iostream>
#include <optional>

#include "app/launch/AccountRuntime.h"
#include "app/api/ApiSetup.h"
#include "app/api/AuthDataManager.h"
#include "app/api/StoredCredentials.h"

namespace Obrin::QELWorld {

namespace {

// How long a command waits for the service; every request gives up after 5 s, and a sign-in
// may wait for the access token first.
constexpr double ANSWER_SECONDS = 30;

// The password is optional rather than a plain string so that an empty one that was given differs
// from none: login accepts --password "" but refuses an empty --email.
struct AccountArgs {
    std::string command;
    std::string email;
    std::optional<std::string> password;
    bool remember = false;
    bool help = false;
    std::string service, serviceData;
    AccountRuntimeOptions runtime;
};

bool ParseAccountArgs(const std::vector<std::string>& pArgs, AccountArgs* pOut, std::string* pError) {
    // A leading "account" is skipped, so the list may come with or without that word.
    size_t i = (!pArgs.empty() && pArgs[0] == "account") ? 1 : 0;
    for (; i < pArgs.size(); ++i) {
        const std::string& arg = pArgs[i];
        // Takes the next argument and moves i onto it, so the loop does not read it again as an
        // option. The value is taken as it stands, so a password may begin with '-'.
        auto value = [&](std::string* pTarget) {
            if (i + 1 >= pArgs.size()) {
                *pError = arg + " needs a value";
                return false;
            }
            *pTarget = pArgs[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            pOut->help = true;
        } else if (arg == "--email") {
            if (!value(&pOut->email)) return false;
        } else if (arg == "--password") {
            if (!value(&text)) return false;
            pOut->password = text;
        } else if (arg == "--remember") {
            pOut->remember = true;
        } else if (arg == "--state") {
            if (!value(&pOut->runtime.stateDir)) return false;
        } else if (arg == "--data") {
            if (!value(&pOut->runtime.dataDir)) return false;
        } else if (arg == "--set") {
            if (!value(&text)) return false;
            pOut->runtime.sets.push_back(text);
        } else if (arg == "--service") {
            if (!value(&pOut->service)) return false;
        } else if (arg == "--service-data") {
            if (!value(&pOut->serviceData)) return false;
        } else if (arg == "--verbose") {
            pOut->runtime.verbose = true;
        } else if (!arg.empty() && arg[0] != '-' && pOut->command.empty()) {
            // Only the first bare word becomes the command; a second one, as in "login status",
            // ends in the unknown-option error.
            pOut->command = arg;
        } else {
            *pError = "unknown option '" + arg + "' (see qelworld account --help)";
            return false;
        }
    }
    // Help skips the checks below, so it works without a command. An unknown option still fails,
    // because the loop has read every argument by now.
    if (pOut->help) return true;
    if (pOut->command != "login" && pOut->command != "status" && pOut->command != "logout") {
        *pError = pOut->command.empty() ? "name a command: login, status or logout"
                                        : "unknown command '" + pOut->command + "'";
        return false;
    }
    if (pOut->command == "login" && (pOut->email.empty() || !pOut->password)) {
        *pError = "login needs --email and --password";
        return false;
    }
    // Refused rather than ignored, so that nobody believes "status --remember" stored something.
    if (pOut->command != "login" && (!pOut->email.empty() || pOut->password || pOut->remember)) {
        *pError = "--email, --password and --remember belong to login";
        return false;
    }
    // True when exactly one of the two is given; both or neither pass.
    if (pOut->service.empty() != pOut->serviceData.empty()) {
        *pError = "--service and --service-data go together";
        return false;
    }
    if (!pOut->service.empty()) {
        // Settings given with --set still win.
        auto sets = ServiceSettingAssignments(pOut->service, pOut->serviceData);
        // The service's assignments come first and the user's are appended, so the override
        // depends on the later entry for a key taking effect. Turning the order round would let
        // --service beat --set.
        sets.insert(sets.end(), pOut->runtime.sets.begin(), pOut->runtime.sets.end());
        pOut->runtime.sets = std::move(sets);
    }
    return true;
}

// One server call and its answer.
struct Answer {
    // Tells a call that was never answered from one that was answered with a failure; success is
    // false in both.
    bool done = false;
    ApiData data;
    bool success = false;
    FailureDetailsPtr details;

    // The callback captures the address of this Answer, so the object must not be copied or moved
    // between handing out the callback and reading the result.
    RequestCallbackDelegate Callback() {
        return [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
            done = true;
            data = pData;
            success = pSuccess;
            details = pDetails;
        };
    }
};

// Gives the member's level name with the number behind it. A level of 0 or below, or missing
// member details, prints "none" in place of the name, as in "none (-1)".
std::string LevelText(AuthDataManager& pApi) {
    const MemberDetailResponse* member = pApi.GetMemberDetails();
    int level = pApi.CheckRegLevel();
    std::string name = member && level > 0 ? member->RegLevel : "none";
    return name + " (" + std::to_string(level) + ")";
}

// Why a call brought no usable answer; never a credential.
std::string FailureText(const Answer& pAnswer) {
    // Tested first, because without an answer the other fields still hold their defaults. After
    // that the most specific cause wins: pending verification, then the service's own error, then
    // the client's last failure, then a general sentence.
    if (!pAnswer.done) return "the service did not answer in time";
    if (const auto* pst = pAnswer.data.As<PstResponse>()) {
        (void)pst;
        return "the e-mail address must be verified first (see the service's mail outbox)";
    }
    if (const auto* error = pAnswer.data.As<ErrorResponse>()) return error->ToString();
    if (const AuthDataManager* api = AuthDataManager::Instance(); api && !api->LastFailureText().empty())
        return api->LastFailureText();
    return "there was no answer from the service";
}

int Login(const AccountArgs& pArgs, AccountRuntime& pRuntime, std::ostream& pOut, std::ostream& pErr) {
    AuthDataManager* api = AuthDataManager::Instance();
    LoginRequest request;
    request.Em = pArgs.email;
    // ParseAccountArgs refuses a login without a password, so the optional holds a value here.
    request.Password = *pArgs.password;
    Answer answer;
    api->Login(request, answer.Callback(), false);
    // The answer arrives while the runtime is being run here; the wait ends as soon as the
    // callback has set done, or after ANSWER_SECONDS.
    pRuntime.RunUntil([&] { return answer.done; }, ANSWER_SECONDS);

    // A refusal is an answered, successful call that carries failure details. It has to be tested
    // before the general failure below, since the success flag alone would let it through as a
    // sign-in.
    if (answer.done && answer.success && answer.details) {
        // As the sign-in page does on a refusal: no sign-in at start with what is stored.
        StoredCredentials::SetSignInAtStart(false);
        pErr << "sign-in refused\n";
        for (const auto& [field, message] : answer.details->Errors)
            pErr << "  field " << field << ": " << message << "\n";
        for (int32_t code : answer.details->ResponseCodes) pErr << "  code " << code << "\n";
        return 1;
    }
    // No answer or a failed call says nothing about the credentials, so the sign-in at start is
    // left as it was, unlike after a refusal.
    if (!answer.done || !answer.success) {
        pErr << "sign-in failed: " << FailureText(answer) << "\n";
        return 1;
    }
    int level = api->CheckRegLevel();
    bool stored = false;
    if (!pArgs.remember) {
        // The member signs in again at start by the stored EMH and GMT, not with a password.
        StoredCredentials::Forget();
    } else if (level >= 2) {
        // Stored only from level 2 on, and "yes" is printed only if Save reports success. With
        // --remember at level 1 the output is "no", followed by the line about the missing name,
        // and the exit code is still 0.
        stored = StoredCredentials::Save(pArgs.email, *pArgs.password);
    }
    pOut << "signed in: registration level " << LevelText(*api) << "\n";
    pOut << "credentials stored: " << (stored ? "yes" : "no") << "\n";
    if (pArgs.remember && level < 2)
        pOut << "the member must complete their name first; the sign-in page keeps no credentials at this "
                "level\n";
    return 0;
}

int Status(AccountRuntime& pRuntime, std::ostream& pOut) {
    AuthDataManager* api = AuthDataManager::Instance();
    // Both identifiers are needed, since the details request below sends the two together.
    bool member = !api->EMH().empty() && !api->GMT().empty();
    pOut << "member identifiers stored: " << (member ? "yes" : "no") << "\n";
    if (member) {
        GetDetailsRequest request;
        request.Emh = api->EMH();
        request.Gmt = api->GMT();
        Answer answer;
        // Asks the service again instead of relying on what was stored, so the printed level is
        // current. LevelText then reads it from the data manager.
        api->GetDetails(request, answer.Callback());
        pRuntime.RunUntil([&] { return answer.done; }, ANSWER_SECONDS);
        // A failed request is reported as an unknown level in the normal output; the credentials
        // line still follows and the exit code stays 0.
        if (answer.done && answer.success)
            pOut << "registration level: " << LevelText(*api) << "\n";
        else
            pOut << "registration level: unknown (" << FailureText(answer) << ")\n";
    } else {
        // Without both identifiers there is nobody to ask about, so no request is sent.
        pOut << "registration level: none (-1)\n";
    }
    // Answered from local storage alone, so this part works even when the service cannot be
    // reached. It prints whether credentials exist, not what they are.
    if (StoredCredentials::HasCredentials())
        pOut << "stored credentials: e-mail and password (sign-in at start: "
             << (StoredCredentials::SignInAtStart() ? "on" : "off") << ")\n";
    else
        pOut << "stored credentials: none\n";
    return 0;
}

int Logout(AccountRuntime& pRuntime, std::ostream& pOut) {
    AuthDataManager* api = AuthDataManager::Instance();
    api->Logout();
    // As the side menu's sign-out: no sign-in at start either.
    StoredCredentials::SetSignInAtStart(false);
    // A sign-out request, when one was queued, is sent before the command ends.
    pRuntime.RunUntil([&] { return api->QueueLength() == 0 && api->IsIdle(); }, ANSWER_SECONDS);
    pOut << "signed out\n";
    return 0;
}

}  // namespace

// Written by hand next to ParseAccountArgs: an option added there has to be added here too.
std::string AccountCommandUsage() {
    return "usage: qelworld account login --email E --password P [--remember] [options]\n"
           "       qelworld account status [options]\n"
           "       qelworld account logout [options]\n\n"
           "  login    signs the member in with the app's client; the e-mail hash and member token are\n"
           "           kept so that the next start signs in again. --remember also keeps the e-mail and\n"
           "           password in protected storage and signs in with them at start, as the sign-in page "
           "does.\n"
           "  status   the registration level and whether credentials are stored (never their values)\n"
           "  logout   forgets the member and turns the sign-in at start off\n\n"
           "options:\n"
           "  --state DIR            the app's state folder (default: $XDG_DATA_HOME/qelworld)\n"
           "  --data DIR             the app's resources (default: the data folder next to the build)\n"
           "  --set KEY=VALUE        override a setting, as for the app (api.baseUrl, api.caFile, ...)\n"
           "  --service URL --service-data DIR   a local qelworld-server and its data folder\n"
           "  --verbose              echo the app's log lines to stderr\n";
}

int RunAccountCommand(const std::vector<std::string>& pArgs) {
    return RunAccountCommand(pArgs, std::cout, std::cerr);
}

// The streams are parameters so that a caller can collect the output; the shorter form above
// passes the console's.
int RunAccountCommand(const std::vector<std::string>& pArgs, std::ostream& pOut, std::ostream& pErr) {
    AccountArgs args;
    std::string error;
    if (!ParseAccountArgs(pArgs, &args, &error)) {
        pErr << "qelworld account: " << error << "\n";
        return 2;
    }
    // Answered before the runtime starts, so help needs neither a state folder nor a service.
    if (args.help) {
        pOut << AccountCommandUsage();
        return 0;
    }
    AccountRuntime runtime;
    if (!runtime.Start(args.runtime, &error)) {
        pErr << "qelworld account: " << error << "\n";
        return 2;
    }
    int code = 0;
    if (args.command == "login")
        code = Login(args, runtime, pOut, pErr);
    else if (args.command == "status")
        code = Status(runtime, pOut);
    else
        code = Logout(runtime, pOut);
    // Stopped only after the command has returned, because the commands use the data manager up to
    // their last line of output.
    runtime.Stop();
    return code;
}

}  // namespace Obrin::QELWorld
