// The shared records as scripts write them by class name.
#include <gtest/gtest.h>

#include "app/frame/TokenClasses.h"
#include "app/model/GameInfoTokenBody.h"
#include "app/model/ModelLibrary.h"
#include "app/model/PopupChestUnlockToken.h"

namespace Obrin::QELWorld {
namespace {

TEST(ModelTokensTest, ScriptsWriteTheChestAndGameInfoBodies) {
    // The class names have to be registered before any text is read, since the "class" entry is
    // looked up by name.
    ModelLibrary().registerTokenClasses();
    TokenContext context;
    Mvc::Body body;
    std::string error;
    // SweepAction is JSON text inside a JSON string, hence the escaped quotes. It is parsed a
    // second time into an action record with id 41.
    ASSERT_TRUE(TokenClasses::BodyFromText(
        R"({"class":"PopupChestUnlockToken","World":2,"Tokens":500,"Entries":3,"SweepAction":"{\"id\":41,\"status\":0}"})",
        context, &body, &error))
        << error;
    auto chest = body.As<PopupChestUnlockToken>();
    ASSERT_TRUE(chest);
    // The text gives no popup name. The class supplies it, and one of the bad texts below shows
    // that a different name is refused.
    EXPECT_EQ(chest->GetPopupName(), PopupName::PopupChestUnlock);
    EXPECT_EQ(chest->World, 2);
    EXPECT_EQ(chest->Tokens, 500);
    EXPECT_EQ(chest->Entries, 3);
    EXPECT_EQ(chest->SweepAction->id, 41);
    // An action the text leaves out stays empty.
    EXPECT_FALSE(chest->TokenAction);

    ASSERT_TRUE(TokenClasses::BodyFromText(
        R"({"class":"GameInfoTokenBody","ProgressData":{"class":"WorldProgressData","WorldIndex":1,"NodeIndex":2,
            "NodeData":"{\"name\":\"Cauldron Cove\",\"status\":3}"}})",
        context, &body, &error))
        << error;
    auto info = body.As<GameInfoTokenBody>();
    ASSERT_TRUE(info && info->ProgressData);
    EXPECT_EQ(info->ProgressData->WorldIndex, 1);
    EXPECT_EQ(info->ProgressData->NodeIndex, 2);
    // TokensEarned is not in the text either, so it keeps its default of -1, which differs from
    // zero tokens earned.
    EXPECT_EQ(info->ProgressData->TokensEarned, -1);
    EXPECT_EQ(info->ProgressData->CurrentGameName(), "Cauldron Cove");

    // Each text is paired with a fragment of the error it must give. World 1.5, for instance, is
    // refused and not cut down to 1.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"class":"PopupChestUnlockToken","World":1.5})", "'World' expects a whole number"},
        {R"({"class":"PopupChestUnlockToken","SweepAction":"[1,"})", "'SweepAction' is no action record"},
        {R"({"class":"PopupChestUnlockToken","popupName":"PopupModal"})", "always PopupChestUnlock"},
        {R"({"class":"GameInfoTokenBody","ProgressData":3})", "'ProgressData' expects a WorldProgressData"},
        {R"({"class":"PopupGameInfoToken","FinalView":"Nowhere"})", "'FinalView' has no value \"Nowhere\""},
    };
    for (const auto& [text, expected] : bad) {
        // The error string is shared by all rows. As the fragments differ, a message left over
        // from the row before would not match.
        EXPECT_FALSE(TokenClasses::BodyFromText(text, context, &body, &error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace Obrin::QELWorld
