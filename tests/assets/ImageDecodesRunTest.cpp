// The app's own run reports its decode tally at exit: a headless start through the splash to
// Home decodes each picture once (the splash's background and logo used to be decoded again on
// every change of the scene's textures).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ImageDecodesRunTest, AStartToHomeDecodesEveryPictureOnce) {
    const std::string app = std::string(QEL_BINARY_DIR) + "/app/qelworld";
    // The test needs the built app beside it, so a build of the tests alone skips it instead of
    // failing.
    if (!fs::exists(app)) GTEST_SKIP() << "the app is not built: " << app;
    // The process id keeps runs that happen at the same time from sharing state or a trace.
    fs::path folder = fs::temp_directory_path() / ("qel_decode_run_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string trace = (folder / "trace.jsonl").string();
    std::vector<std::string> args = {app,
                                     "--headless",
                                     "--quiet",
                                     "--state",
                                     (folder / "state").string(),
                                     "--streaming-assets",
                                     std::string(QEL_BINARY_DIR) + "/StreamingAssets",
                                     "--seconds",
                                     "20",
                                     "--set",
                                     "splash.minDelay=0",
                                     "--set",
                                     "scaffold.viewAfterSplash=Home",
                                     "--until-view",
                                     "Home",
                                     "--trace",
                                     trace};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change until execv has run.
    // The null pointer after them marks the end of the list.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit ends the child at once, without running the exit
        // handlers and test code copied from the parent, and 127 then fails the status check
        // below.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(trace);
    std::string line, tally;
    // The last matching line wins, so the tally checked is the final one in the trace.
    while (std::getline(in, line))
        if (line.find("[Assets] pictures decoded:") != std::string::npos) tally = line;
    // With an error code remove_all does not throw. Cleaning up before the checks means that a bad
    // tally leaves no folder behind.
    std::error_code ec;
    fs::remove_all(folder, ec);
    ASSERT_FALSE(tally.empty()) << "no decode tally in the trace";
    EXPECT_NE(tally.find("none more than once"), std::string::npos) << tally;
}

}  // namespace
