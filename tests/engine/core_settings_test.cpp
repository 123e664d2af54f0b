/*
 * Checks how Settings takes text values for declared keys: each key has a kind and optionally
 * bounds, and a value that does not fit is refused with a message. The first test goes through
 * key=value assignments, the second through numbers at and beyond the limits. Both use local
 * Settings objects, so nothing carries over between them.
 */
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
    // The split is at the first equals sign, so a.text=x=y stores x=y, and a.text= is a valid
    // empty text. An assignment with no equals sign is refused.
    struct Case {
        const char* assignment;
        bool ok;
    } cases[] = {
        {"a.text=", true},     {"a.text=x=y", true},      {"a.flag=true", true},  {"a.flag=maybe", false},
        {"a.count=12", true},  {"a.count=1.5", false},    {"a.delay=0.25", true}, {"a.delay=soon", false},
        {"a.view=Home", true}, {"a.view=Nowhere", false}, {"b.unknown=1", false}, {"novalue", false},
    };
    // All cases run against the same object in order, so the values read afterwards are those of
    // the last accepted assignment for each key.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(settings.ApplyAssignment(c.assignment, &error), c.ok) << c.assignment;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.assignment;
        }
    }
    EXPECT_EQ(settings.Text("a.text"), "x=y");
    // The refused 1.5 came after 12, so reading 12 also shows that a refusal keeps the stored
    // value.
    EXPECT_EQ(settings.IntOr("a.count", 0), 12);
    EXPECT_DOUBLE_EQ(settings.FloatOr("a.delay", 0), 0.25);
    EXPECT_EQ(settings.TextOr("missing.key", "default"), "default");
}

// Numbers that strtod or strtol would take but that are no sensible setting: each is refused with
// the key and the value in the message, and the setting keeps its earlier value.
TEST(SettingsTest, NumbersOutsideTheirKindOrBoundsAreRefused) {
    Settings settings;
    settings.Declare("a.count", Settings::Kind::Int, "");
    settings.Declare("a.delay", Settings::Kind::Float, "").AtLeast(0);
    settings.Declare("a.memoryMB", Settings::Kind::Int, "").Between(256, 65536);
    settings.Declare("a.volume", Settings::Kind::Float, "").AtMost(1);
    // Each key gets a good value first, so the checks after the loop can tell a kept value from a
    // default.
    ASSERT_TRUE(settings.Set("a.count", "7", nullptr));
    ASSERT_TRUE(settings.Set("a.delay", "0.5", nullptr));
    ASSERT_TRUE(settings.Set("a.memoryMB", "512", nullptr));
    ASSERT_TRUE(settings.Set("a.volume", "0.5", nullptr));

    // For an int without bounds, a value too large, such as 1e30, is answered with the int range,
    // while text that is not taken as a whole number, such as 1e3 or a leading space, gets the
    // short form. For a float the finite check wins over the bounds: -1e999 is reported as not
    // finite, although it also lies below the minimum of 0.
    struct Case {
        const char* key;
        const char* value;
        const char* expected;  // the end of the message
    } cases[] = {
        {"a.count", "99999999999999999999", "a whole number from -2147483648 to 2147483647"},
        {"a.count", "2147483648", "a whole number from -2147483648 to 2147483647"},
        {"a.count", "-2147483649", "a whole number from -2147483648 to 2147483647"},
        {"a.count", "1e30", "a whole number from -2147483648 to 2147483647"},
        {"a.count", "1e3", "a whole number"},
        {"a.count", "nan", "a whole number"},
        {"a.count", " 5", "a whole number"},
        {"a.count", "", "a whole number"},
        {"a.delay", "nan", "a finite number"},
        {"a.delay", "-NaN", "a finite number"},
        {"a.delay", "inf", "a finite number"},
        {"a.delay", "-infinity", "a finite number"},
        {"a.delay", "1e999", "a finite number"},
        {"a.delay", "-0.001", "a number at least 0"},
        {"a.delay", "-1e999", "a finite number"},
        {"a.memoryMB", "255", "a whole number from 256 to 65536"},
        {"a.memoryMB", "65537", "a whole number from 256 to 65536"},
        {"a.memoryMB", "-1", "a whole number from 256 to 65536"},
        {"a.volume", "1.5", "a number at most 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::string error;
        EXPECT_FALSE(settings.Set(c.key, c.value, &error));
        // The whole message is compared, not just its end: 255 for a.memoryMB must give "bad value
        // '255' for setting 'a.memoryMB': expected a whole number from 256 to 65536".
        EXPECT_EQ(error, "bad value '" + std::string(c.value) + "' for setting '" + c.key + "': expected " +
                             c.expected);
    }
    EXPECT_EQ(settings.Int("a.count"), 7);
    EXPECT_EQ(settings.Float("a.delay"), 0.5);
    EXPECT_EQ(settings.Int("a.memoryMB"), 512);
    EXPECT_EQ(settings.Float("a.volume"), 0.5);

    // The bounds themselves and the extremes of an int are allowed.
    for (const char* assignment : {"a.delay=0", "a.memoryMB=256", "a.memoryMB=65536", "a.volume=1",
                                   "a.volume=-1e300", "a.count=2147483647", "a.count=-2147483648"}) {
        std::string error;
        EXPECT_TRUE(settings.ApplyAssignment(assignment, &error)) << assignment << ": " << error;
    }
    // The smallest int was the last assignment to a.count in the loop. The LL suffix keeps the
    // literal in a 64-bit type, as 2147483648 does not fit an int before the minus is applied.
    EXPECT_EQ(settings.Int("a.count"), -2147483648LL);
    EXPECT_EQ(settings.Declarations().at("a.memoryMB").RangeText(), "from 256 to 65536");
    // Empty because no bounds were declared, although the limits of an int still apply to the key.
    EXPECT_EQ(settings.Declarations().at("a.count").RangeText(), "");

    // A key declared again starts without the bounds of its earlier declaration.
    settings.Declare("a.delay", Settings::Kind::Float, "");
    // The first declaration had a minimum of 0, which would have refused -1.
    EXPECT_TRUE(settings.Set("a.delay", "-1", nullptr));
}
