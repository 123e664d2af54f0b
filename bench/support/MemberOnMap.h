#pragma once
// A scene for the whole-app benchmarks: a fresh local service, a member of it (with the first
// pCompleteWorlds worlds done), and the app booted headless with a fixed seed, the member signed
// in during the splash, going on to the world map, drawn at pWidth x pHeight. Error() says what failed; the destructor
// shuts the app down and removes the service and the folder.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/api/StoredCredentials.h"
#include "app/launch/AppRuntime.h"
#include "tests/support/AppProcess.h"
#include "tests/support/HeadlessOptions.h"
#include "tests/support/ServiceProcess.h"

namespace QelBench {

class MemberOnMap {
public:
    MemberOnMap(const std::string& pName, int pCompleteWorlds = 0, int pWidth = 540, int pHeight = 960) {
        _dir = QelTest::MakeTempFolder("qel_bench_" + pName);
        _service = std::make_unique<QelApiTest::ServiceProcess>(_dir + "/service");
        if (!_service->Running()) {
            _error = "the service did not start: " + _service->StartError();
            return;
        }
        QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail(pName));
        if (member.Ticket.empty() || (pCompleteWorlds > 0 && !_service->CompleteWorlds(member.Email, pCompleteWorlds))) {
            _error = "the service refused the member or its progress";
            return;
        }
        Obrin::QELWorld::AppOptions options = QelTest::HeadlessOptions(_dir + "/state");
        options.seed = 1;
        options.width = pWidth;
        options.height = pHeight;
        options.sets = _service->AppSettings();
        options.sets.push_back("splash.minDelay=0");
        options.sets.push_back("scaffold.viewAfterSplash=WorldMap");
        if (!_app.Boot(options, &_error)) return;
        _booted = true;
        Obrin::QELWorld::StoredCredentials::Save(member.Email, member.Password);  // signed in during the splash
    }
    ~MemberOnMap() {
        if (_booted) _app.Shutdown();
        _service.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    MemberOnMap(const MemberOnMap&) = delete;
    MemberOnMap& operator=(const MemberOnMap&) = delete;

    bool Booted() const { return _booted && _error.empty(); }
    Obrin::QELWorld::AppRuntime& App() { return _app; }
    std::string& Error() { return _error; }

private:
    std::string _dir;
    std::unique_ptr<QelApiTest::ServiceProcess> _service;
    Obrin::QELWorld::AppRuntime _app;
    bool _booted = false;
    std::string _error;
};

}  // namespace QelBench
