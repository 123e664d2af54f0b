/*
 * Supplies the reply bytes from a kept file if one can be opened, and otherwise from a local
 * service started for the purpose, where a new member is signed up and the game-load request is
 * posted with that member's values. Fetched bytes go to the named file, so later calls need no
 * service.
 */
#include "bench/gameload/GameLoadReply.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/messages/Messages.h"
#include "tests/support/AppProcess.h"
#include "tests/support/ServiceProcess.h"

namespace QelBench {

namespace {

bool FetchFromService(std::string* pReply, std::string* pError) {
    std::string dir = QelTest::MakeTempFolder("qel_bench_gameload");
    bool ok = false;
    {
        // Lives only in this inner block, so the service is gone before its folder is deleted
        // below.
        QelApiTest::ServiceProcess service(dir + "/service");
        if (!service.Running()) {
            *pError = "the service did not start: " + service.StartError();
        } else {
            QelApiTest::Member member = service.SignUp(QelApiTest::UniqueEmail("gameload"));
            Obrin::QELWorld::GameLoadRequest request;
            request.Emh = member.Emh;
            request.Gmt = member.Gmt;
            int status = service.Post(Obrin::QELWorld::Endpoints::GAME_LOAD, request.ToJson(), pReply);
            ok = status == 200 && !member.Ticket.empty();
            if (!ok) *pError = "game/load answered " + std::to_string(status);
        }
    }
    std::error_code ec;
    // The error_code form does not throw on a failed deletion, so cleanup cannot change the
    // result.
    std::filesystem::remove_all(dir, ec);
    return ok;
}

}  // namespace

bool FetchGameLoadReply(std::string* pReply, std::string* pError) {
    // QEL_GAMELOAD_REPLY names a file that keeps the bytes, so that two builds read the same reply.
    const char* file = std::getenv("QEL_GAMELOAD_REPLY");
    // An empty variable counts as unset.
    if (file && *file) {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            pReply->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return true;
        }
    }
    if (!FetchFromService(pReply, pError)) return false;
    if (file && *file) std::ofstream(file, std::ios::binary) << *pReply;
    return true;
}

}  // namespace QelBench
