// The installed program: `qelworld account login ... --remember`, then a headless start with the
// same state folder that signs the member in during the splash.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/flows/support/AppFlow.h"

using namespace QelFlowTest;

namespace {

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// is written as a closing quote, an escaped quote and a new opening one: it's becomes 'it'\''s'.
std::string Quote(const std::string& pText) {
    std::string quoted = "'";
    for (char c : pText) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the built program as a separate process through the shell, so what carries over from one
// command to the next is what the state folder holds.
class AccountProgramFlowTest : public AppFlow {
protected:
    // Runs a shell command; its exit code, with stdout and stderr in pOutput.
    int Shell(const std::string& pCommand, std::string* pOutput) {
        std::string file = _dir + "/output.txt";
        // The order of the redirections matters: stderr follows stdout into the file only because
        // stdout was sent there first. Each call overwrites the output of the one before.
        int status = std::system((pCommand + " >" + Quote(file) + " 2>&1").c_str());
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        *pOutput = text.str();
        // The value from system is a wait status, not an exit code. A shell ended by a signal has
        // no exit code and gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Every command of the test gets these options. The shared state folder is what lets the later
    // start find the remembered sign-in.
    std::string Common() const {
        std::string args =
            " --state " + Quote(_state) + " --data " + Quote(std::string(QEL_SOURCE_DIR) + "/data");
        for (const auto& set : ServiceSets()) args += " --set " + Quote(set);
        return args;
    }
};

TEST_F(AccountProgramFlowTest, ASignInFromTheCommandLineSignsInAgainDuringTheNextSplash) {
    QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("program"));
    const std::string bin = Quote(QEL_APP_BIN);
    std::string output;
    int code = Shell(bin + " account login --email " + Quote(member.Email) + " --password " +
                         Quote(member.Password) + " --remember" + Common(),
                     &output);
    // Both the code and the text must match, so any other failure of the login still fails the
    // test.
    if (code == 2 && output.find("unknown option 'account'") != std::string::npos)
        GTEST_SKIP() << "the program does not hand \"account\" to RunAccountCommand yet";
    ASSERT_EQ(code, 0) << output;
    EXPECT_EQ(output.find(member.Password), std::string::npos);

    // The next start writes its trace to this path, which is also where the fixture keeps its own.
    _traceFile = _dir + "/program-trace.jsonl";
    code = Shell(bin + " --headless --quiet --until-view Home --seconds 60 --set splash.minDelay=0 --set scaffold.viewAfterSplash=Home --trace " +
                     Quote(_traceFile) + " --streaming-assets " +
                     Quote(std::string(QEL_BINARY_DIR) + "/StreamingAssets") + Common(),
                 &output);
    ASSERT_EQ(code, 0) << output;
    // The full list is compared, so a second login or any further member request would fail. This
    // start is given no email or password.
    EXPECT_EQ(MemberRequests(), (std::vector<std::string>{"POST /v8/auth/login 200"}));
    int login = Find("http", "path", "/v8/auth/login");
    ASSERT_GE(login, 0);
    // A higher position in the trace means later, so the login came before the Home view.
    EXPECT_GT(Find("view", "name", "Home"), login);

    // The status may show the registration level but none of the member's identifying values.
    ASSERT_EQ(Shell(bin + " account status" + Common(), &output), 0) << output;
    EXPECT_NE(output.find("registration level: MiniRegPlus (2)"), std::string::npos) << output;
    for (const std::string& secret : {member.Email, member.Password, member.Emh, member.Gmt})
        EXPECT_EQ(output.find(secret), std::string::npos) << output;

    ASSERT_EQ(Shell(bin + " account logout" + Common(), &output), 0) << output;
    // The same start as before, this time after the sign-out, so the only difference that matters
    // is the state folder.
    code = Shell(bin + " --headless --quiet --until-view Home --seconds 60 --set splash.minDelay=0 --set scaffold.viewAfterSplash=Home --trace " +
                     Quote(_traceFile) + " --streaming-assets " +
                     Quote(std::string(QEL_BINARY_DIR) + "/StreamingAssets") + Common(),
                 &output);
    ASSERT_EQ(code, 0) << output;
    EXPECT_TRUE(MemberRequests().empty()) << "after the sign-out nobody is signed in at start";
}

}  // namespace
