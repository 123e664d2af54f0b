#include <gtest/gtest.h>

#include "engine/core/Settings.h"

using Engine::Settings;

TEST(SettingsTest, AcceptsDeclaredKeysOfTheRightKindAndRefusesTheRest) {
    Settings settings;
    settings.Declare("a.text", Settings::Kind::Text, "");
    settings.Declare("a.flag", Settings::Kind::Bool, "");
    settings.Declare("a.count", Settings::Kind::Int, "");
    settings.Declare("a.delay", Settings::Kind::Float, "");
    settings.Declare("a.view", Settings::Kind::Choice, "", {"Home", "Splash"});
    struct Case {
        const char* assignment;
        bool ok;
    } cases[] = {
        {"a.text=", true},          {"a.text=x=y", true},  {"a.flag=true", true}, {"a.flag=maybe", false},
        {"a.count=12", true},       {"a.count=1.5", false}, {"a.delay=0.25", true}, {"a.delay=soon", false},
        {"a.view=Home", true},      {"a.view=Nowhere", false}, {"b.unknown=1", false}, {"novalue", false},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(settings.ApplyAssignment(c.assignment, &error), c.ok) << c.assignment;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.assignment;
        }
    }
    EXPECT_EQ(settings.Text("a.text"), "x=y");
    EXPECT_EQ(settings.IntOr("a.count", 0), 12);
    EXPECT_DOUBLE_EQ(settings.FloatOr("a.delay", 0), 0.25);
    EXPECT_EQ(settings.TextOr("missing.key", "default"), "default");
}
