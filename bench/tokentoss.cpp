// Frame cost of the token toss at 540x960 (the flight also at 1080x1920) against the local service: a signed-in member's round
// at world 1's first destination, its game started at the service, then throws made with a finger
// on the power meter (a press, a pull down until the meter shows about 70% power, a release):
//  - one frame of the token in flight per iteration: the frames after the release up to and
//    including the one it lands in;
//  - one whole throw per iteration: the release frame up to and including the landing frame.
// Both give the frames' CPU time (this thread's) as p50, p99 and mean, and the wall time alongside;
// the harness's own CPU column is the whole process's over the timed frames. Between throws the round is replayed as the game-complete dialog's play button does: the dialog
// is closed, a new game started at the service and the token back at rest. None of that is timed.
// Each frame is the app's own StepFrame, on the simulated clock with a fixed seed.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/api/StoredCredentials.h"
#include "app/frame/FrameworkEnums.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/ViewToken.h"
#include "app/game/PowerMeter.h"
#include "app/game/Token.h"
#include "app/game/ViewTokenToss.h"
#include "app/launch/AppRuntime.h"
#include "app/model/GameInfoTokenBody.h"
#include "app/model/WorldProgressData.h"
#include "app/popups/IPopup.h"
#include "app/popups/PopupManager.h"
#include "app/views/ViewManager.h"
#include "app/world/DestinationNode.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/ViewWorldMapMediator.h"
#include "app/world/WorldContainer.h"
#include "bench/support/MemberOnMap.h"
#include "bench/support/Percentile.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "mvc/Facade.h"
#include "tests/support/AppProcess.h"
#include "tests/support/HeadlessOptions.h"
#include "tests/support/MapQueries.h"
#include "tests/support/Pointer.h"
#include "tests/support/ServiceProcess.h"

namespace {

using namespace Obrin::QELWorld;

constexpr float TARGET_POWER = 0.7f;
constexpr int MIN_PULL_FRAMES = 4;
constexpr int MAX_PULL_FRAMES = 60;
constexpr int MAX_FLIGHT_FRAMES = 1200;  // 20 s at 60 frames a second: far beyond any throw

// The popup requests of the round and the balances the map received.
class RoundWatch : public Mvc::Mediator {
public:
    static constexpr const char* NAME = "BenchTokenToss.RoundWatch";
    RoundWatch() : Mediator(NAME) {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP, Notifications::QEL_PLAYER_TOKEN_BALANCE};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        if (auto token = pNotification.GetBody().As<PopupToken>()) {
            if (token->GetPopupName() != PopupName::PopupLoading) popups.push_back(token);
        } else if (pNotification.GetBody().As<TokenBalanceBody>()) {
            ++balances;
        }
    }
    std::shared_ptr<PopupToken> Last(PopupName pName) const {
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            if ((*it)->GetPopupName() == pName) return *it;
        return nullptr;
    }
    int Count(PopupName pName) const {
        return static_cast<int>(std::count_if(popups.begin(), popups.end(),
                                              [&](const auto& pToken) { return pToken->GetPopupName() == pName; }));
    }
    std::vector<std::shared_ptr<PopupToken>> popups;
    int balances = 0;
};

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class TokenTossScene {
public:
    TokenTossScene(int pWidth = 540, int pHeight = 960) : _scene("benchtoss", 0, pWidth, pHeight), _pixelScale(pHeight / 960.0f) {
        if (!_scene.Booted()) return;
        Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1);
        _watch = std::make_shared<RoundWatch>();
        Mvc::Facade::Instance().RegisterMediator(_watch);
        StartRound();
    }
    ~TokenTossScene() {
        if (_watch) Mvc::Facade::Instance().RemoveMediator(RoundWatch::NAME);
    }

    const std::string& Error() const { return _error; }
    ViewTokenToss* RoundView() const { return Round(); }

    // Pulls the token on the meter (untimed), ready for the release frame.
    bool Pull() {
        Engine::GameObject* node = MeterNode();
        PowerMeter* meter = Meter();
        if (!node || !meter) return Fail("the round has no power meter");
        // Near the meter's top edge, then down the screen a few pixels a frame.
        Engine::Vec2 at = Engine::UiTree::ScreenCenter(node);
        at.y -= 90 * _pixelScale;
        QelTest::SendPointer(Engine::PointerAction::Down, at);
        _app.StepFrame();
        // A few moves whatever the power, so the drag begins past the event system's threshold.
        for (int frame = 0; frame < MAX_PULL_FRAMES && (frame < MIN_PULL_FRAMES || meter->PowerRating() < TARGET_POWER);
             ++frame) {
            at.y += 3 * _pixelScale;
            QelTest::SendPointer(Engine::PointerAction::Move, at);
            _app.StepFrame();
        }
        _releaseAt = at;
        if (!meter->Held() || meter->PowerRating() <= 0) {
            QelTest::SendPointer(Engine::PointerAction::Up, at);
            _app.StepFrame();
            return Fail("the pull on the meter gave the token no power");
        }
        return true;
    }
    // Queues the release; the next frame throws the token.
    void Release() { QelTest::SendPointer(Engine::PointerAction::Up, _releaseAt); }
    // One frame, with this thread's CPU time and the wall time it took.
    void Frame(double* pCpuMs, double* pWallMs) {
        double cpu = ThreadCpuMs();
        auto start = std::chrono::steady_clock::now();
        _app.StepFrame();
        *pWallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        *pCpuMs = ThreadCpuMs() - cpu;
    }
    bool InFlight() const {
        ViewTokenToss* round = Round();
        Token* token = round ? round->GetToken() : nullptr;
        return token && token->IsThrowing();
    }
    // After a landing: the game-complete dialog closed and a new game started, as its play button
    // does; the token at rest and throwable again.
    bool Replay() {
        ViewTokenToss* round = Round();
        if (!round) return Fail("the round's view is gone");
        if (!_app.RunUntil([&] { return _watch->Count(PopupName::PopupGameInfo) > _dialogs; }, 30))
            return Fail("the game-complete dialog did not open after the landing");
        _dialogs = _watch->Count(PopupName::PopupGameInfo);
        std::shared_ptr<PopupToken> dialog = _watch->Last(PopupName::PopupGameInfo);
        // The request is attached after a delay: closing before that would leave it to open later.
        bool open = _app.RunUntil([&] {
            PopupManager* popups = PopupManager::Active();
            if (!popups) return false;
            for (IPopup* popup : popups->OpenPopups())
                if (popup->Token() == dialog) return true;
            return false;
        }, 10);
        if (!open) return Fail("the game-complete dialog was requested but never shown");
        Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL);
        if (!_app.RunUntil([] { return PopupManager::ActivePopups() == 0; }, 10))
            return Fail("the game-complete dialog did not close");
        if (!dialog->ResponseCallback()) return Fail("the game-complete dialog has no answer");
        auto again = std::make_shared<PopupGameInfoToken>();
        again->ProgressData = _progress;
        again->LoadGame = true;
        dialog->ResponseBody = Mvc::Body(again);
        dialog->ResponseCallback()(dialog);
        return Throwable("the replay's game did not start at the service");
    }

private:
    static ViewTokenToss* Round() {
        ViewManager* views = ViewManager::Active();
        return views ? dynamic_cast<ViewTokenToss*>(views->CurrentView()) : nullptr;
    }
    static ViewWorldMap* Map() { return QelTest::CurrentMap(); }
    static PowerMeter* Meter() {
        ViewTokenToss* round = Round();
        return round ? round->Meter() : nullptr;
    }
    static Engine::GameObject* MeterNode() {
        PowerMeter* meter = Meter();
        return meter ? meter->gameObject() : nullptr;
    }

    // The round for world 1's first destination, loaded from the map as its node does.
    void StartRound() {
        bool onMap = _app.RunUntil([] {
            ViewWorldMap* map = Map();
            DestinationNode* first = map && map->World(0) ? map->World(0)->GetNode(0) : nullptr;
            return first && !first->Locked() && !ViewManager::CurrentlyTransitioning();
        }, 60);
        if (!onMap) {
            Fail("the member's map did not show world 1's first destination unlocked");
            return;
        }
        if (!_app.RunUntil([&] { return _watch->balances > 0; }, 10)) {
            Fail("the member's token balance did not arrive");
            return;
        }
        WorldContainer* world = Map()->World(0);
        _progress = world->GetProgressData(world->GetNode(0));
        if (!_progress || !_progress->NodeData) {
            Fail("world 1's first destination has no game data");
            return;
        }
        auto token = std::make_shared<ViewToken>(ViewName::TokenToss, ViewToken::Steps{});
        token->Body = Mvc::Body(_progress);
        Mvc::Facade::Instance().SendNotification(Notifications::VIEW_MANAGER_LOAD_VIEW, Mvc::Body(token));
        if (!_app.RunUntil([] { return Round() && !ViewManager::CurrentlyTransitioning(); }, 20)) {
            Fail("the token toss view did not open");
            return;
        }
        // A tutorial card, should the world show one, is answered as its OK does.
        _app.RunUntil([&] { return Round()->GameInitialized || _watch->Last(PopupName::PopupTokenFtux); }, 20);
        if (auto card = _watch->Last(PopupName::PopupTokenFtux); card && card->ResponseCallback())
            card->ResponseCallback()(card);
        if (Round()->IsFtux()) {
            Fail("the round is the tutorial, not a member's game");
            return;
        }
        Throwable("the round's game did not start at the service");
    }
    // Waits for a started game, its cauldron and a meter that takes a throw under the finger.
    bool Throwable(const char* pWhy) {
        bool ready = _app.RunUntil([] {
            ViewTokenToss* round = Round();
            Engine::GameObject* meter = MeterNode();
            return round && round->GameInitialized && round->CauldronCount() == 1 && round->Meter()->CanThrow &&
                   !ViewManager::CurrentlyTransitioning() && PopupManager::ActivePopups() == 0 && meter &&
                   Engine::EventSystem::Instance().IsReachable(meter);
        }, 20);
        if (!ready) return Fail(pWhy);
        // The cauldron's spawn and the token's idle settle before anything is timed.
        _app.RunUntil([] { return false; }, 1);
        return true;
    }
    bool Fail(const std::string& pWhy) {
        if (_error.empty()) _error = pWhy;
        return false;
    }

    QelBench::MemberOnMap _scene;
    AppRuntime& _app = _scene.App();
    std::string& _error = _scene.Error();
    float _pixelScale;  // picture pixels per pixel at 540x960
    std::shared_ptr<RoundWatch> _watch;
    std::shared_ptr<WorldProgressData> _progress;
    Engine::Vec2 _releaseAt;
    int _dialogs = 0;
};

using QelBench::Percentile;
double Mean(const std::vector<double>& pSamples) {
    return pSamples.empty() ? 0 : std::accumulate(pSamples.begin(), pSamples.end(), 0.0) / static_cast<double>(pSamples.size());
}
void Report(benchmark::State& pState, const std::vector<double>& pCpuMs, const std::vector<double>& pWallMs) {
    pState.counters["cpu_p50_ms"] = Percentile(pCpuMs, 0.50);
    pState.counters["cpu_p99_ms"] = Percentile(pCpuMs, 0.99);
    pState.counters["cpu_mean_ms"] = Mean(pCpuMs);
    pState.counters["cpu_max_ms"] = Percentile(pCpuMs, 1.0);
    pState.counters["wall_p50_ms"] = Percentile(pWallMs, 0.50);
    pState.counters["wall_p99_ms"] = Percentile(pWallMs, 0.99);
}

// Throws the token (the pull and the release frame) unless it is in flight already; false with
// the scene's error when the throw cannot be made.
bool EnsureInFlight(TokenTossScene& pScene, int* pThrows) {
    if (pScene.InFlight()) return true;
    if (*pThrows > 0 && !pScene.Replay()) return false;
    if (!pScene.Pull()) return false;
    pScene.Release();
    double cpu = 0, wall = 0;
    pScene.Frame(&cpu, &wall);
    ++*pThrows;
    return pScene.InFlight();
}

void TokenInFlight(benchmark::State& pState, int pWidth, int pHeight) {
    TokenTossScene scene(pWidth, pHeight);
    if (!scene.Error().empty()) {
        pState.SkipWithError(scene.Error().c_str());
        return;
    }
    std::vector<double> cpuMs, wallMs;
    int throws = 0;
    for (auto _ : pState) {
        if (!scene.InFlight()) {
            pState.PauseTiming();  // the replay, the pull and the release frame
            bool thrown = EnsureInFlight(scene, &throws);
            pState.ResumeTiming();
            if (!thrown) {
                std::string why = scene.Error().empty() ? "the release did not throw the token" : scene.Error();
                pState.SkipWithError(why.c_str());
                return;
            }
        }
        double cpu = 0, wall = 0;
        scene.Frame(&cpu, &wall);
        cpuMs.push_back(cpu);
        wallMs.push_back(wall);
        pState.SetIterationTime(cpu / 1e3);
    }
    Report(pState, cpuMs, wallMs);
    pState.counters["throws"] = throws;
}
void BM_TokenInFlight_540x960(benchmark::State& pState) { TokenInFlight(pState, 540, 960); }
void BM_TokenInFlight_1080x1920(benchmark::State& pState) { TokenInFlight(pState, 1080, 1920); }
// About a dozen throws of some fifty frames each.
BENCHMARK(BM_TokenInFlight_540x960)->Unit(benchmark::kMillisecond)->Iterations(600)->UseManualTime();
BENCHMARK(BM_TokenInFlight_1080x1920)->Unit(benchmark::kMillisecond)->Iterations(600)->UseManualTime();

void BM_TokenThrow_540x960(benchmark::State& pState) {
    TokenTossScene scene;
    if (!scene.Error().empty()) {
        pState.SkipWithError(scene.Error().c_str());
        return;
    }
    std::vector<double> cpuMs, wallMs, throwCpuMs;
    int throws = 0;
    for (auto _ : pState) {
        pState.PauseTiming();  // the replay and the pull
        bool pulled = (throws == 0 || scene.Replay()) && scene.Pull();
        pState.ResumeTiming();
        if (!pulled) {
            pState.SkipWithError(scene.Error().c_str());
            return;
        }
        scene.Release();
        double total = 0;
        int frames = 0;
        // The release frame, then every frame until the one the token lands in.
        do {
            double cpu = 0, wall = 0;
            scene.Frame(&cpu, &wall);
            cpuMs.push_back(cpu);
            wallMs.push_back(wall);
            total += cpu;
            if (++frames == 1 && !scene.InFlight()) {
                pState.SkipWithError("the release did not throw the token");
                return;
            }
        } while (scene.InFlight() && frames < MAX_FLIGHT_FRAMES);
        if (scene.InFlight()) {
            pState.SkipWithError("the token did not land");
            return;
        }
        ++throws;
        throwCpuMs.push_back(total);
        pState.SetIterationTime(total / 1e3);
    }
    Report(pState, cpuMs, wallMs);
    pState.counters["throws"] = throws;
    pState.counters["frames_per_throw"] = static_cast<double>(cpuMs.size()) / std::max(1, throws);
    pState.counters["throw_cpu_p50_ms"] = Percentile(throwCpuMs, 0.50);
    pState.counters["throw_cpu_max_ms"] = Percentile(throwCpuMs, 1.0);
}
BENCHMARK(BM_TokenThrow_540x960)->Unit(benchmark::kMillisecond)->Iterations(12)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
