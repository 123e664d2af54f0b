// Request rate and latency of the local service on loopback (HTTPS, kept-alive connections), and
// the speed of reading a full game-load reply into its records.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/messages/Messages.h"
#include "server/Service.h"

namespace Wire = Obrin::QELWorld;

namespace {

// One service for the whole program, with a signed-in member.
struct Bench {
    std::string Dir;
    std::unique_ptr<QelServer::Service> Service;
    std::string Token, Emh, Gmt, GameLoadBody;

    Bench() {
        // mkdtemp writes the final name over the X characters in place, so it needs a string that
        // can be changed.
        std::string pattern = (std::filesystem::temp_directory_path() / "qelserver-bench-XXXXXX").string();
        Dir = ::mkdtemp(pattern.data());
        QelServer::ServiceOptions options;
        // Port 0 leaves the choice of a free port to the system; NewClient asks the running
        // service which one it got.
        options.Port = 0;
        options.DataDir = Dir + "/data";
        options.ContentFile = std::string(QEL_SOURCE_DIR) + "/server/content/worlds.json";
        options.Quiet = true;
        Service = std::make_unique<QelServer::Service>(options);
        std::string error;
        if (!Service->Start(&error)) {
            std::fprintf(stderr, "the service did not start: %s\n", error.c_str());
            // The benchmarks that use Shared() depend on the service, so the program ends here
            // instead of reporting times of failed requests.
            std::exit(1);
        }
        auto client = NewClient();
        Wire::AccessTokenRequest token;
        token.grant_type = "client_credentials";
        token.client_id = Service->ClientId();
        token.client_secret = Service->ClientSecret();
        Wire::AccessTokenResponse tokenReply;
        tokenReply.FromJson(Post(*client, Wire::Endpoints::ACCESS_TOKEN, token.ToJson()));
        // From here on Post sends this token along. The request for the token itself went out
        // without one, because the member was still empty.
        Token = tokenReply.access_token;
        Wire::MiniRegRequest signUp;
        signUp.FirstName = "Bench";
        signUp.LastName = "Mark";
        signUp.Em = "bench@example.org";
        signUp.Password = "Bench#Mark1";
        Wire::AuthResponse auth;
        auth.FromJson(Post(*client, Wire::Endpoints::REG_MINI_PLUS, signUp.ToJson()));
        const auto& m = *auth.Details->MemberDetailStatusResponse->MemberDetailResponse;
        // Both values must be set before GameLoad() below, which puts them into its request.
        Emh = m.EmailHash;
        Gmt = m.GlobalMemberToken;
        // One reply is kept as text, so that the reading and writing benchmarks can work on it
        // without a request in their timing.
        GameLoadBody = Post(*client, Wire::Endpoints::GAME_LOAD, GameLoad());
    }
    // The service is stopped and destroyed before its data folder is deleted from under it.
    ~Bench() {
        Service->Stop();
        Service.reset();
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }

    // Each caller gets a connection of its own, so benchmark threads do not share a client.
    std::unique_ptr<httplib::SSLClient> NewClient() const {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", Service->Port());
        // The service's own CA file is what the certificate is checked against, so verification
        // stays on over loopback and its cost is part of a new connection.
        client->set_ca_cert_path(Service->CaFile().c_str());
        client->enable_server_certificate_verification(true);
        client->set_keep_alive(true);
        // Sends small requests at once; waiting to gather more data would show up as latency.
        client->set_tcp_nodelay(true);
        return client;
    }
    std::string Post(httplib::SSLClient& pClient, const char* pEndpoint, const std::string& pBody) const {
        httplib::Headers headers;
        if (!Token.empty()) headers.emplace("Access-Token", Token);
        auto result =
            pClient.Post((std::string("/v8/") + pEndpoint).c_str(), headers, pBody, "application/json");
        // A failed connection and a status other than 200 both come back as an empty string, which
        // is what the callers test for.
        return result && result->status == 200 ? result->body : std::string();
    }
    std::string GameLoad() const {
        Wire::GameLoadRequest request;
        request.Emh = Emh;
        request.Gmt = Gmt;
        return request.ToJson();
    }
};

// The service starts on the first call and lives until the program exits. Initialising a local
// static is safe across threads: with several calling at once, one builds it and the others wait.
// Callers ask for it before their timed loop.
Bench& Shared() {
    static Bench bench;
    return bench;
}

void BM_GameLoad(benchmark::State& state) {
    Bench& b = Shared();
    auto client = b.NewClient();
    std::string body = b.GameLoad();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string reply = b.Post(*client, Wire::Endpoints::GAME_LOAD, body);
        if (reply.empty()) state.SkipWithError("game load failed");
        bytes += reply.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
// Much of the work happens in the service while the client waits, so wall time is used instead of
// the client's CPU time. The range runs 1, 2 and 4 threads.
BENCHMARK(BM_GameLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->ThreadRange(1, 4);

// Each submission belongs to a round opened just before it, whose id and token it carries. Opening
// the round and building the body happen with the clock paused, so the time is that of the
// submission alone.
void BM_ScoreSubmission(benchmark::State& state) {
    Bench& b = Shared();
    auto client = b.NewClient();
    Wire::GameInitRequest init;
    init.Emh = b.Emh;
    init.Gmt = b.Gmt;
    init.GameId = 1011;
    init.DeviceType = "mobile";
    std::string initBody = init.ToJson();
    for (auto _ : state) {
        state.PauseTiming();
        Wire::GameInitResponse round;
        round.FromJson(b.Post(*client, Wire::Endpoints::GAME_INIT, initBody));
        Wire::SubmitScoreRequest score;
        score.Emh = b.Emh;
        score.Gmt = b.Gmt;
        score.OnlineAccountToken = b.Gmt;
        // Falls back to 0 if the reply holds no round or no game, as the nested records may be
        // null.
        score.GameId = round.data && round.data->game ? round.data->game->id : 0;
        score.Score = 2;
        score.SecurityToken = round.data ? round.data->securityToken : "";
        score.DeviceType = "mobile";
        std::string body = score.ToJson();
        state.ResumeTiming();
        if (b.Post(*client, Wire::Endpoints::SUBMIT_SCORE, body).empty())
            state.SkipWithError("score refused");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScoreSubmission)->Unit(benchmark::kMillisecond)->UseRealTime()->ThreadRange(1, 4);

// Reads into a new record each time, so building and freeing the records is part of the time and
// nothing is left over from the pass before.
void BM_ReadGameLoadReply(benchmark::State& state) {
    const std::string& text = Shared().GameLoadBody;
    for (auto _ : state) {
        Wire::GameLoadResponse load;
        if (!load.FromJson(text)) state.SkipWithError("the reply is not a game load");
        benchmark::DoNotOptimize(load);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["reply_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadGameLoadReply)->Unit(benchmark::kMillisecond);

// The reply is read once before the loop; the timed part is turning the records back into text.
void BM_WriteGameLoadReply(benchmark::State& state) {
    Wire::GameLoadResponse load;
    load.FromJson(Shared().GameLoadBody);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = load.ToJson();
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    // Counts the bytes written, which need not equal the length of the text that was read.
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteGameLoadReply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
