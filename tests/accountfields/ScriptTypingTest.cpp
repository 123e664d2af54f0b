// Scenario scripts type into the fields as a player does, and a password typed by a script
// shows nowhere in clear: not in the trace of the step, not when a check reads the field back.
#include <gtest/gtest.h>

#include <string>

#include "app/launch/ScriptRunner.h"
#include "engine/app/Trace.h"
#include "tests/accountfields/FieldsFixture.h"
#include "tests/support/TempFolder.h"

namespace AccountFieldsTest {
namespace {

const std::string SECRET = "hunter2secret";

class ScriptTyping : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        BuildPage();
        std::string error;
        ASSERT_TRUE(Engine::Trace::Open(folder.File("trace.jsonl"), &error)) << error;
    }
    void TearDown() override {
        Engine::Trace::Close();
        FieldsFixture::TearDown();
    }
    // Plays the script to its end (or its failure); the trace so far.
    std::string Play(const std::string& pScript) {
        std::string error;
        EXPECT_TRUE(runner.Parse(pScript, &error)) << error;
        for (int i = 0; i < 600 && !runner.Finished() && !runner.Failed(); ++i) {
            runner.Tick();
            Frame();
        }
        Engine::Trace::Flush();
        return QelTest::TempFolder::Read(folder.File("trace.jsonl"));
    }
    static std::string Bullets(size_t pCount) {
        std::string bullets;
        for (size_t i = 0; i < pCount; ++i) bullets += QelInputField::PASSWORD_MASK;
        return bullets;
    }

    QelTest::TempFolder folder;
    ScriptRunner runner;
};

TEST_F(ScriptTyping, TypedTextReachesTheFieldsAndAPasswordReadsBackMasked) {
    std::string trace = Play(
        "type //FirstName/Frame/Input Jo\n"
        "type //Password/Frame/Input " +
        SECRET +
        "\n"
        "expect-text //Password/Frame/Input " +
        Bullets(SECRET.size()) +
        "\n"
        "expect-text //FirstName/Frame/Input Jo\n"
        "key Enter\n");
    EXPECT_TRUE(runner.Finished()) << runner.Error();
    EXPECT_EQ(Field("FirstName")->Input(), "Jo");
    EXPECT_EQ(Field("Password")->Input(), SECRET);
    EXPECT_NE(trace.find("\"step\":\"type //Password/Frame/Input\""), std::string::npos) << trace;
    EXPECT_EQ(trace.find(SECRET), std::string::npos) << trace;
}

TEST_F(ScriptTyping, AFailedCheckOfAPasswordShowsOnlyTheMask) {
    Play("type //Password/Frame/Input " + SECRET +
         "\n"
         "expect-text //Password/Frame/Input wrong\n");
    ASSERT_TRUE(runner.Failed());
    EXPECT_NE(runner.Error().find("the text is '" + Bullets(SECRET.size()) + "'"), std::string::npos)
        << runner.Error();
    EXPECT_EQ(runner.Error().find(SECRET), std::string::npos) << runner.Error();
}

}  // namespace
}  // namespace AccountFieldsTest
