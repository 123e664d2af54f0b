/*
 * Turns the program's arguments into ServiceOptions and supplies the help text. The parser walks
 * the arguments once from left to right, writes each option straight into the caller's options and
 * stops at the first problem. Asking for help also ends the walk with false, so a caller has to
 * look at the help flag before treating false as an error.
 */
#include <string>

#include "server/Service.h"
#include "server/Storage.h"

namespace QelServer {

// The option names are typed here separately from the parser's comparisons, so a new option has to
// be added in both places.
std::string UsageText() {
    return "usage: qelworld-server [--host 127.0.0.1] [--port N] [--data DIR] [--database URI]\n"
           "                       [--content FILE] [--bundles DIR] [--no-tls] [--set KEY=VALUE]...\n"
           "                       [--quiet] [--test-routes]\n\n"
           "  --host HOST      address to listen on (default 127.0.0.1)\n"
           "  --port N         port to listen on; 0 picks a free one (default 8443)\n"
           "  --data DIR       data folder: certificates, ca.pem, client.json, settings.json, the database\n"
           "                   (default $XDG_DATA_HOME/qelworld-server)\n"
           "  --database URI   a PostgreSQL database shared by several instances, as a libpq URI\n"
           "                   (postgresql://USER@HOST:PORT/DB; the password from PGPASSWORD or\n"
           "                   ~/.pgpass rather than the command line); default: SQLite in DIR\n"
           "  --content FILE   content to seed (worlds, games, sweepstakes, promotions); replaces the stored "
           "one\n"
           "  --bundles DIR    the built bundles, served below /bundles/\n"
           "  --no-tls         plain HTTP instead of HTTPS\n"
           "  --set KEY=VALUE  override a setting of DIR/settings.json\n"
           "  --quiet          no log lines\n"
           "  --test-routes    POST /test/progress sets a member's progress (loopback callers only)\n\n"
           "On start it prints one line: listening on https://HOST:PORT/. SIGTERM or SIGINT stops it.\n";
}

// pHelp must point to a bool, while pError may be null. After a false return pOut can hold the
// options read before the stop.
bool ParseCommandLine(int pArgc, char** pArgv, ServiceOptions& pOut, std::string* pError, bool* pHelp) {
    *pHelp = false;
    auto fail = [&](const std::string& pText) {
        if (pError) *pError = pText;
        return false;
    };
    for (int i = 1; i < pArgc; ++i) {
        std::string arg = pArgv[i];
        // Moves the loop's own index on, so the value is not read again as an option. The next
        // argument is taken whatever it looks like: "--host --quiet" sets the host to "--quiet".
        auto value = [&](std::string& pTarget) {
            if (i + 1 >= pArgc) return fail(arg + " needs a value");
            pTarget = pArgv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            *pHelp = true;
            return false;
        } else if (arg == "--host") {
            if (!value(pOut.Host)) return false;
            if (pOut.Host.empty()) return fail("--host needs an address");
        } else if (arg == "--port") {
            std::string text;
            if (!value(text)) return false;
            // The length and digit tests come before std::stoi, which would throw on text without
            // digits or on a number too large for int. Five digits reach 99999 at most, so 65535
            // passes, 65536 fails on range and 123456 on length.
            if (text.empty() || text.size() > 5 ||
                text.find_first_not_of("0123456789") != std::string::npos || std::stoi(text) > 65535)
                return fail("--port expects a number from 0 to 65535, got '" + text + "'");
            pOut.Port = std::stoi(text);
        } else if (arg == "--data") {
            if (!value(pOut.DataDir)) return false;
        } else if (arg == "--database") {
            if (!value(pOut.Database)) return false;
            if (!IsPostgresUri(pOut.Database)) return fail("--database expects a postgresql:// address");
        } else if (arg == "--content") {
            if (!value(pOut.ContentFile)) return false;
        } else if (arg == "--bundles") {
            if (!value(pOut.BundlesDir)) return false;
        } else if (arg == "--set") {
            std::string text;
            if (!value(text)) return false;
            // Repeated --set options add up in the order given, whereas a repeated --host or
            // --port replaces the earlier value. The text is stored whole and not split here.
            pOut.Settings.push_back(text);
        } else if (arg == "--no-tls") {
            pOut.Tls = false;
        } else if (arg == "--quiet") {
            pOut.Quiet = true;
        } else if (arg == "--test-routes") {
            pOut.TestRoutes = true;
        } else {
            return fail("unknown option '" + arg + "' (see --help)");
        }
    }
    return true;
}

}  // namespace QelServer
