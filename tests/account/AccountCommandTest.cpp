// `qelworld account login|status|logout` against the real service, run in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/launch/AccountCommand.h"
#include "app/launch/AccountRuntime.h"
#include "app/api/EncryptedPlayerPref.h"
#include "app/api/SessionKeys.h"
#include "app/api/StoredCredentials.h"
#include "tests/support/ServiceProcess.h"
#include "tests/support/AppProcess.h"

using namespace Obrin::QELWorld;

namespace {

// One run's exit code and both of its streams. The -1 is none of the codes expected here (0, 1 and
// 2), so a code that was not filled in cannot pass for a result.
struct CommandRun {
    int code = -1;
    std::string out, err;
};

// Each test has its own folder, its own running service and a freshly signed-up member. Commands
// run one after another share the state folder, which is how a status run sees what an earlier
// login stored.
class AccountCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = QelTest::MakeTempFolder("qel_account");
        _service = std::make_unique<QelApiTest::ServiceProcess>(_dir + "/service");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can count on
        // a running service and a signed-in member.
        ASSERT_TRUE(_service->Running()) << _service->StartError();
        _member = _service->SignUp(QelApiTest::UniqueEmail("cli"), "Cli#Secret9");
        ASSERT_FALSE(_member.Ticket.empty());
    }
    void TearDown() override {
        // The service goes first, because its data lies inside the folder removed next. After a
        // failure the folder stays, so that its state can be looked at.
        _service.reset();
        if (!HasFailure()) std::filesystem::remove_all(_dir);
    }
    std::vector<std::string> Common() const {
        std::vector<std::string> args = {
            "--state",   _dir + "/state", "--data",         std::string(QEL_SOURCE_DIR) + "/data",
            "--service", _service->Url(), "--service-data", _service->DataDir()};
        return args;
    }
    CommandRun Account(std::vector<std::string> pArgs) {
        // The shared options go behind the given ones, which keeps the subcommand in first place.
        for (const auto& arg : Common()) pArgs.push_back(arg);
        std::ostringstream out, err;
        CommandRun run;
        run.code = RunAccountCommand(pArgs, out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }
    // The stored state as the app reads it at start.
    template <class F>
    void WithState(F pRead) {
        // Starts a runtime of its own on the same state folder, so pRead sees what was really
        // stored and not what the command still had in memory. The runtime ends with this
        // function, before the next command opens the folder. If the start fails, the assertion
        // returns early and pRead is not run.
        AccountRuntime runtime;
        AccountRuntimeOptions options;
        options.dataDir = std::string(QEL_SOURCE_DIR) + "/data";
        options.stateDir = _dir + "/state";
        std::string error;
        ASSERT_TRUE(runtime.Start(options, &error)) << error;
        pRead();
    }
    // Looks for the member's password, address, identifiers and ticket in both streams. An empty
    // secret would be found at position 0 of any text, so every one of these fields has to be
    // filled by the sign-up.
    void ExpectNoSecret(const CommandRun& pRun) {
        for (const std::string& secret :
             {_member.Password, _member.Email, _member.Emh, _member.Gmt, _member.Ticket}) {
            EXPECT_EQ(pRun.out.find(secret), std::string::npos) << pRun.out;
            EXPECT_EQ(pRun.err.find(secret), std::string::npos) << pRun.err;
        }
    }

    std::string _dir;
    std::unique_ptr<QelApiTest::ServiceProcess> _service;
    QelApiTest::Member _member;
};

// Follows one member through login, status and logout. Each step is a separate run, so status can
// know of the login through the stored state alone.
TEST_F(AccountCommandTest, LoginWithRememberStoresWhatTheSignInPageStoresAndStatusShowsIt) {
    CommandRun login =
        Account({"login", "--email", _member.Email, "--password", _member.Password, "--remember"});
    ASSERT_EQ(login.code, 0) << login.err;
    EXPECT_NE(login.out.find("registration level MiniRegPlus (2)"), std::string::npos) << login.out;
    EXPECT_NE(login.out.find("credentials stored: yes"), std::string::npos) << login.out;
    // The output says that the credentials are stored; this checks that the app would read the
    // same values back.
    WithState([&] {
        EXPECT_TRUE(StoredCredentials::SignInAtStart());
        EXPECT_EQ(StoredCredentials::Email(), _member.Email);
        EXPECT_EQ(StoredCredentials::Password(), _member.Password);
        EXPECT_EQ(EncryptedPlayerPref::GetValue(SessionKeys::AUTO_LOGIN_GMT_KEY), _member.Gmt);
    });

    CommandRun status = Account({"status"});
    ASSERT_EQ(status.code, 0) << status.err;
    EXPECT_NE(status.out.find("member identifiers stored: yes"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("registration level: MiniRegPlus (2)"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("stored credentials: e-mail and password (sign-in at start: on)"),
              std::string::npos)
        << status.out;
    ExpectNoSecret(login);
    ExpectNoSecret(status);

    CommandRun logout = Account({"logout"});
    ASSERT_EQ(logout.code, 0) << logout.err;
    // A second status run shows what the logout left behind: no identifiers, the level back at
    // none (-1) and the sign-in at start off.
    CommandRun after = Account({"status"});
    EXPECT_NE(after.out.find("member identifiers stored: no"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("registration level: none (-1)"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("sign-in at start: off"), std::string::npos) << after.out;
    ExpectNoSecret(after);
}

// Without --remember the two kinds of stored data part: the identifiers of the member are there,
// but no e-mail and password, and nothing signs in at start.
TEST_F(AccountCommandTest, LoginWithoutRememberKeepsOnlyTheMemberIdentifiers) {
    CommandRun login = Account({"login", "--email", _member.Email, "--password", _member.Password});
    ASSERT_EQ(login.code, 0) << login.err;
    EXPECT_NE(login.out.find("credentials stored: no"), std::string::npos) << login.out;
    WithState([&] {
        EXPECT_FALSE(StoredCredentials::HasCredentials());
        EXPECT_FALSE(StoredCredentials::SignInAtStart());
        EXPECT_EQ(EncryptedPlayerPref::GetValue(SessionKeys::AUTO_LOGIN_EMH_KEY), _member.Emh);
    });
    CommandRun status = Account({"status"});
    EXPECT_NE(status.out.find("stored credentials: none"), std::string::npos) << status.out;
}

TEST_F(AccountCommandTest, ARefusedLoginTurnsTheSignInAtStartOff) {
    // The successful login comes first to turn the sign-in at start on. Otherwise the final check
    // would also hold for a state folder that had never been used.
    ASSERT_EQ(Account({"login", "--email", _member.Email, "--password", _member.Password, "--remember"}).code,
              0);
    CommandRun refused =
        Account({"login", "--email", _member.Email, "--password", "wrong-one", "--remember"});
    // A refusal by the service ends with 1; mistakes in the arguments end with 2, as the last test
    // shows.
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("sign-in refused"), std::string::npos) << refused.err;
    // The mistyped password is not one of the member's fields, so ExpectNoSecret would not look
    // for it.
    EXPECT_EQ(refused.err.find("wrong-one"), std::string::npos);
    WithState([&] { EXPECT_FALSE(StoredCredentials::SignInAtStart()); });
}

TEST_F(AccountCommandTest, AServiceThatIsNotThereIsReportedAsSuch) {
    // Stopped after the sign-up in SetUp, so the account and the address are real and the missing
    // answer is the one thing wrong.
    _service->Stop();
    CommandRun login = Account({"login", "--email", _member.Email, "--password", _member.Password});
    EXPECT_EQ(login.code, 1);
    EXPECT_NE(login.err.find("sign-in failed"), std::string::npos) << login.err;
    // The path is joined to the address without a slash between them, so Url() has to end with
    // one.
    EXPECT_NE(login.err.find("no answer from " + _service->Url() + "v8/auth/login"), std::string::npos) << login.err;
}

TEST_F(AccountCommandTest, AServiceWhoseCertificateIsNotTrustedIsNamed) {
    // Another service's CA signs nothing of this one's.
    QelApiTest::ServiceProcess other(_dir + "/other");
    ASSERT_TRUE(other.Running()) << other.StartError();
    // Only the CA file is swapped: Account still adds the address of the fixture's service. The
    // connection thus reaches a live service, whose certificate the other CA cannot vouch for.
    CommandRun login = Account({"login", "--email", _member.Email, "--password", _member.Password, "--set",
                                "api.caFile=" + other.DataDir() + "/ca.pem"});
    EXPECT_EQ(login.code, 1);
    EXPECT_NE(login.err.find("the service's certificate is not trusted (CA file " + other.DataDir() + "/ca.pem)"),
              std::string::npos)
        << login.err;
    ExpectNoSecret(login);
}

TEST_F(AccountCommandTest, PlainHttpToAnotherHostIsRefusedBeforeAnythingIsSent) {
    std::ostringstream out, err;
    // Called directly, because Account would add a second --service after this one. The name lies
    // under .example, which is reserved, so no real host is meant.
    int code = RunAccountCommand({"login", "--email", _member.Email, "--password", _member.Password, "--state",
                                  _dir + "/state", "--service", "http://members.example/", "--service-data",
                                  _service->DataDir()},
                                 out, err);
    // The address is turned down like a faulty argument, with 2, and not like a sign-in that was
    // tried and failed, with 1.
    EXPECT_EQ(code, 2) << err.str();
    EXPECT_NE(err.str().find("plain-HTTP address on 'members.example'"), std::string::npos) << err.str();
}

TEST_F(AccountCommandTest, UsageErrorsExitWithTwo) {
    // Covers a missing and an unknown command, a login with half of its credentials, options that
    // belong to another command, an unknown option, --set without a value and a setting that does
    // not exist. None of them uses the fixture's folders or service.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"fly"},
        {"login", "--email", "a@example.org"},
        {"login", "--password", "x"},
        {"status", "--email", "a@example.org"},
        {"logout", "--remember"},
        {"status", "--colour"},
        {"status", "--set"},
        {"status", "--set", "no.such.setting=1"},
    };
    for (const auto& args : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunAccountCommand(args, out, err), 2) << (args.empty() ? "(none)" : args[0]);
        // The exit code alone would not tell the user what was wrong, so each case must also print
        // something on the error stream.
        EXPECT_FALSE(err.str().empty());
    }
    std::ostringstream out, err;
    // Asking for help is no mistake: it ends with 0 and writes to the normal output. Here the word
    // "account" stands in front, where the cases above begin with the subcommand.
    EXPECT_EQ(RunAccountCommand({"account", "--help"}, out, err), 0);
    EXPECT_NE(out.str().find("qelworld account login"), std::string::npos);
}

}  // namespace
