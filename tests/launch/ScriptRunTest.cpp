// Scenario scripts driving the app as a separate process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/AppProcess.h"

using QelTest::FindLine;
using QelTest::RunApp;

namespace {

// There is one scenario.txt for each folder, and a new call replaces the text of the last. The
// temporary stream has closed before the path is returned, so the app reads a complete file.
std::string WriteScript(const std::string& pFolder, const std::string& pText) {
    std::string path = pFolder + "/scenario.txt";
    std::ofstream(path) << pText;
    return path;
}

const char* HOME = "wait-view Home 20\n";

}  // namespace

// Covers both kinds of screenshot path: an absolute one is used as it stands, a relative one lands
// under the --screenshots folder together with its own subfolder.
TEST(ScriptRun, StepsRunInOrderAndScreenshotsAreWritten) {
    std::string folder = QelTest::MakeTempFolder("qel_script");
    std::string shot = folder + "/home.png";
    std::string shots = folder + "/shots/run";  // made when the first screenshot is saved
    const std::string steps =
        "# to the home view\n"
        "wait-view Home 20\n"
        "wait 0.5\n"
        "wait-node Canvas/Views/ViewHome/Logo 1\n"
        "expect-active Canvas/Views/ViewHome/Logo\n";
    std::string script =
        WriteScript(folder, steps + "screenshot " + shot + "\nscreenshot named/relative.png\n");
    auto run =
        RunApp({"--seconds", "30", "--set", "splash.minDelay=0", "--screenshots", shots, "--script", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The script opens with a # line, yet the first step in the trace has to be wait-view, so
    // comments leave no step behind.
    int first = FindLine(run.trace, "script", "");
    ASSERT_GE(first, 0);
    EXPECT_NE(run.trace[first].raw.find("wait-view Home"), std::string::npos);
    for (const std::string& path : {shot, shots + "/named/relative.png"}) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        // Mere existence would also accept an empty file; the size asks for some content.
        EXPECT_GT(std::filesystem::file_size(path), 100u) << path;
    }
    std::filesystem::remove_all(folder);
}

// Every step here is well formed and fails only once it runs, so the exit code is 4 and not the 2
// of a script refused at the start. An unknown notification name belongs to this group as well.
TEST(ScriptRun, AFailingStepEndsTheRunWithItsLineAlsoWhenQuiet) {
    struct Case {
        const char* step;
        const char* message;
    };
    // A wait-trace can fail in two ways: a name that does not exist is reported as unknown, while
    // an existing one that is not sent runs into its own time limit of 1 second.
    const Case cases[] = {
        {"expect-text //Nowhere hello", "script line 2 (expect-text): no text at '//Nowhere'"},
        {"expect-active //Nowhere", "script line 2 (expect-active): no active node at '//Nowhere'"},
        {"expect-active Canvas/Views/ViewHome/Nowhere", "script line 2 (expect-active): no node at"},
        {"send NoSuchNotification", "script line 2 (send): unknown notification 'NoSuchNotification'"},
        {"send NoSuchNotification true", "script line 2 (send): unknown notification 'NoSuchNotification'"},
        {"wait-trace NoSuchNotification 5",
         "script line 2 (wait-trace): unknown notification 'NoSuchNotification'"},
        {"wait-trace QelPlayerLogin 1",
         "script line 2 (wait-trace): no notification QelPlayerLogin was sent in time"},
        {"send PopupManagerLoadPopup {\"class\":\"PopupToken\",\"popupName\":\"PopupModal\","
         "\"ParentRectTransform\":\"Canvas/Nowhere\"}",
         "script line 2 (send): PopupToken: 'ParentRectTransform': no node at 'Canvas/Nowhere'"},
    };
    std::string folder = QelTest::MakeTempFolder("qel_script");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        std::string script = WriteScript(folder, std::string(HOME) + c.step + "\n");
        auto run = RunApp({"--seconds", "30", "--set", "splash.minDelay=0", "--script", script});
        EXPECT_EQ(run.exitCode, 4) << run.output;
        // The reason has to be in the trace as an error too, besides the output checked next.
        EXPECT_GE(FindLine(run.trace, "log", "error", 0, c.message), 0);
        // RunApp passes --quiet: the console log is off, the reason still reaches stderr.
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    std::filesystem::remove_all(folder);
}

// A question whose YES the held pointer presses: let go over the button, the dialog is answered;
// moved off it first, nothing is. A hold out of order fails at its line.
TEST(ScriptRun, APressHeldAcrossStepsMovesAndReleasesWhereThePointerIs) {
    const std::string question =
        "send PopupManagerLoadPopup {\"popup\":\"PopupModal\",\"question\":\"Sure?\",\"positive\":\"YES\","
        "\"negative\":\"NO\"}\n"
        "wait-trace PopupManagerPopupAnimateInComplete 5\n"
        "wait 0.5\n";
    struct Case {
        const char* name;
        const char* steps;
        int exitCode;
        bool answered;
        const char* message;
    };
    const Case cases[] = {
        {"released where pressed", "press //ButtonPositive\nrelease\nwait 1\n", 0, true, ""},
        {"moved within the button", "press //ButtonPositive\nmove 20 10 3\nmove -10 0\nrelease\nwait 1\n", 0,
         true, ""},
        {"moved off the button", "press //ButtonPositive\nmove 0 600\nrelease\nwait 1\n", 0, false, ""},
        {"a second press", "press //ButtonPositive\npress //ButtonNegative\n", 4, false,
         "script line 6 (press): the pointer is already held since line 5"},
        {"a move without a press", "move 0 10\n", 4, false, "script line 5 (move): no pointer is held"},
        {"a release after the release", "press //ButtonPositive\nmove 0 600\nrelease\nrelease\n", 4, false,
         "script line 8 (release): no pointer is held"},
    };
    std::string folder = QelTest::MakeTempFolder("qel_script");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = WriteScript(folder, std::string(HOME) + question + c.steps);
        auto run = RunApp({"--seconds", "40", "--set", "splash.minDelay=0", "--script", script});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        int response = FindLine(run.trace, "response", "");
        // Compared in both directions: a case that expects no answer fails if one turns up, also
        // when the script itself ends with an error.
        EXPECT_EQ(response >= 0, c.answered);
        // The check above does not stop the test, so the index is tested again before it is used.
        if (c.answered && response >= 0) {
            EXPECT_EQ(run.trace[response].value, "Positive");
        }
        // An empty message marks the cases that succeed, which have no error text to look for.
        if (*c.message) {
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(ScriptRun, ARunThatEndsFirstNamesTheLineItWasWaitingOn) {
    std::string folder = QelTest::MakeTempFolder("qel_script");
    std::string script =
        WriteScript(folder, std::string(HOME) + "wait 0.1\nwait-trace QelPlayerLogin 60\nwait 1\n");
    auto run = RunApp({"--seconds", "3", "--set", "splash.minDelay=0", "--script", script});
    // A run that ends during a step has its own code, 3, apart from the 4 of a step that failed.
    EXPECT_EQ(run.exitCode, 3) << run.output;
    const char* message = "the time ran out at script line 3 (wait-trace QelPlayerLogin 60)";
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    EXPECT_GE(FindLine(run.trace, "log", "error", 0, message), 0);
    std::filesystem::remove_all(folder);
}

// Pins down how far back wait-trace looks: to the start of the step before it. That lets a script
// send and then wait without losing a notification that was sent at once, while an older one
// cannot satisfy the wait by accident.
TEST(ScriptRun, WaitTraceCountsWhatTheStepBeforeSentButNothingOlder) {
    struct Case {
        const char* name;
        const char* steps;
        int exitCode;
    };
    // In the last case the short wait is the step before, so the transition that ended during
    // wait-view no longer counts and the step times out with code 4.
    const Case cases[] = {
        // The request and the manager's report both come while the send step runs or after it.
        {"sent by the step before",
         "send PopupManagerClosePopupsAll\nwait-trace PopupManagerClosePopupsAll 1\n", 0},
        {"sent frames later",
         "send PopupManagerLoadPopup {\"class\":\"PopupToken\",\"popupName\":\"PopupLoading\"}\n"
         "wait-trace PopupManagerPopupAnimateInComplete 5\n",
         0},
        // The home view's transition ended during wait-view, two steps back.
        {"sent before the step before", "wait 0.1\nwait-trace ViewManagerViewTransitionComplete 1\n", 4},
    };
    std::string folder = QelTest::MakeTempFolder("qel_script");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = WriteScript(folder, std::string(HOME) + c.steps);
        auto run = RunApp({"--seconds", "30", "--set", "splash.minDelay=0", "--script", script});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    }
    std::filesystem::remove_all(folder);
}

// Mistakes visible in the text alone end with code 2: unknown steps, views and keys, wrong
// argument counts, numbers that do not parse, and bodies that do not fit their token class. A name
// looked up while running, such as a notification or a node, gives code 4 instead.
TEST(ScriptRun, BadScriptsAreRefusedBeforeTheRun) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The body cases go from the outside in: valid JSON, a known class, known field names,
    // required fields, then the type or listed value of each field. FRAMES counts from 1, so both
    // 0 and 2.5 are refused.
    const Case cases[] = {
        {"jump 3\n", "unknown step 'jump'"},
        {"wait soon\n", "not a number of seconds"},
        {"wait-trace PopupManagerAdded soon\n", "not a number of seconds"},
        {"wait-view Nowhere\n", "unknown view 'Nowhere'"},
        {"key Hyper\n", "unknown key 'Hyper'"},
        {"click\n", "needs 1 argument"},
        {"click A B\n", "too many arguments"},
        {"expect-active A B\n", "too many arguments"},
        {"drag Canvas left 3\n", "drag needs DX DY"},
        {"press\n", "needs 1 argument"},
        {"move 3\n", "needs 2 argument"},
        {"move up 3\n", "move needs DX DY"},
        {"move 0 30 0\n", "move needs FRAMES as a whole number from 1"},
        {"move 0 30 2.5\n", "move needs FRAMES as a whole number from 1"},
        {"move 0 30 4 more\n", "too many arguments"},
        {"release now\n", "too many arguments"},
        {"send PopupManagerLoadPopup {oops\n", "the body is not JSON"},
        {"send PopupManagerLoadPopup {\"class\":\"PopupWindowToken\"}\n",
         "unknown token class 'PopupWindowToken'"},
        {"send PopupManagerLoadPopup {\"popupName\":\"PopupModal\"}\n",
         "an object body names its token class"},
        {"send PopupManagerLoadPopup "
         "{\"class\":\"PopupModalToken\",\"popupName\":\"PopupModal\",\"questionLable\":\"?\"}\n",
         "PopupModalToken has no field 'questionLable'"},
        {"send PopupManagerLoadPopup {\"class\":\"PopupModalToken\",\"questionLabel\":\"?\"}\n",
         "PopupModalToken needs 'popupName'"},
        {"send PopupManagerLoadPopup "
         "{\"class\":\"PopupModalToken\",\"popupName\":\"PopupModal\",\"showCloseButton\":\"yes\"}\n",
         "PopupModalToken: 'showCloseButton' expects true or false, got \"yes\""},
        {"send PopupManagerLoadPopup {\"class\":\"PopupToken\",\"popupName\":\"PopupWindow\"}\n",
         "PopupToken: 'popupName' names no popup: \"PopupWindow\""},
        {"send PopupManagerLoadPopup "
         "{\"class\":\"PopupLiteRegToken\",\"popupName\":\"PopupLiteReg\",\"state\":\"Away\"}\n",
         "PopupLiteRegToken: 'state' has no value \"Away\""},
        {"send ViewManagerLoadView "
         "{\"class\":\"ViewToken\",\"viewName\":\"Home\",\"transitionSteps\":[\"Fly\"]}\n",
         "ViewToken: 'transitionSteps' has no value \"Fly\""},
        {"send TrackEvent {\"class\":\"AnalyticsToken\",\"Name\":\"tap\",\"Parameters\":{\"count\":3}}\n",
         "AnalyticsToken: 'Parameters' expects an object of texts"},
        // A body class of a higher library, inside a popup token.
        {"send PopupManagerLoadPopup {\"class\":\"PopupToken\",\"popupName\":\"PopupForcedUpdate\","
         "\"RequestBody\":{\"class\":\"ForcedUpdateTokenBody\",\"forceUpdate\":1}}\n",
         "PopupToken: 'RequestBody': ForcedUpdateTokenBody: 'forceUpdate' expects true or false, got 1"},
    };
    std::string folder = QelTest::MakeTempFolder("qel_script");
    for (const auto& c : cases) {
        std::string script = WriteScript(folder, c.text);
        // Five frames are enough, as the refusal does not depend on the app reaching a view; no
        // script here starts with HOME.
        auto run = RunApp({"--frames", "5", "--script", script});
        EXPECT_EQ(run.exitCode, 2) << c.text;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.text << " -> " << run.output;
    }
    // A script file that does not exist gives the same code as one that cannot be read as steps.
    auto missing = RunApp({"--frames", "5", "--script", folder + "/absent.txt"});
    EXPECT_EQ(missing.exitCode, 2);
    std::filesystem::remove_all(folder);
}

// The node does not exist, so the type step cannot finish and has to be reported. The report may
// name the line but not repeat the text, unlike the time-out message of wait-trace, which quotes
// its whole step.
TEST(ScriptRun, TypedTextNeverReachesTheTraceNorTheMessages) {
    // The step fails on its own time-out, or the run ends while it waits.
    const char* runLengths[] = {"40", "5"};
    std::string folder = QelTest::MakeTempFolder("qel_script");
    // Written once, as both runs use the same script and differ in length alone.
    std::string script = WriteScript(folder, std::string(HOME) + "type //Nowhere s3cret-passw0rd\n");
    for (const char* seconds : runLengths) {
        SCOPED_TRACE(seconds);
        auto run = RunApp({"--seconds", seconds, "--set", "splash.minDelay=0", "--script", script});
        // The two endings have different codes, so the shared check asks only for a failure.
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.output.find("script line 2"), std::string::npos) << run.output;
        // Searching for the first part of the text also catches a message that cut it short.
        for (const auto& line : run.trace) EXPECT_EQ(line.raw.find("s3cret"), std::string::npos) << line.raw;
        EXPECT_EQ(run.output.find("s3cret"), std::string::npos) << run.output;
    }
    std::filesystem::remove_all(folder);
}
