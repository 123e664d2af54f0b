/*
 * Checks the value holder that carries notification contents: which kind each C++ argument
 * becomes, what text it gives and what can be read back out. A parameterised table covers
 * construction and demands that only the accessor of the matching kind answers. The separate tests
 * then cover unchanged values, casts of shared objects, lists of enums and equality.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mvc/Body.h"

namespace {

class Token : public Mvc::Object {
public:
    std::string ToString() const override { return "token"; }
};

// A second class derived from the same base, so that a cast to the wrong class can be tried on a
// real object.
class OtherToken : public Mvc::Object {};

enum class Colour { Red = 1, Green = 2, Blue = 3 };

struct KindCase {
    const char* label;
    // The body is built by a function so that each row picks its own constructor overload and the
    // construction runs inside the test.
    std::function<Mvc::Body()> make;
    const char* kind;
    const char* text;
};

class BodyKinds : public testing::TestWithParam<KindCase> {};

// Every accessor is asked for every row. Exactly one may answer, or none when the kind is "none",
// so a value that converts quietly to a second kind is caught.
TEST_P(BodyKinds, KindTextAndOnlyTheMatchingAccessor) {
    const KindCase& c = GetParam();
    Mvc::Body body = c.make();
    const std::string kind = c.kind;
    EXPECT_EQ(body.Kind(), kind);
    EXPECT_EQ(body.ToString(), c.text);
    EXPECT_EQ(body.IsNone(), kind == "none");
    EXPECT_EQ(body.AsBool() != nullptr, kind == "bool");
    EXPECT_EQ(body.AsInt() != nullptr, kind == "int");
    EXPECT_EQ(body.AsFloat() != nullptr, kind == "float");
    EXPECT_EQ(body.AsString() != nullptr, kind == "string");
    EXPECT_EQ(body.AsList() != nullptr, kind == "list");
    EXPECT_EQ(body.As<Mvc::Object>() != nullptr, kind == "object");
}

// Both nullptr and an empty shared pointer count as no body, not as an object. Enums and longs are
// held as int, and floats share a kind with doubles.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, BodyKinds,
    testing::Values(KindCase{"none", [] { return Mvc::Body(); }, "none", ""},
                    KindCase{"nullptr", [] { return Mvc::Body(nullptr); }, "none", ""},
                    KindCase{"emptyObject", [] { return Mvc::Body(std::shared_ptr<Token>()); }, "none", ""},
                    KindCase{"boolTrue", [] { return Mvc::Body(true); }, "bool", "true"},
                    KindCase{"boolFalse", [] { return Mvc::Body(false); }, "bool", "false"},
                    KindCase{"int", [] { return Mvc::Body(42); }, "int", "42"},
                    KindCase{"long", [] { return Mvc::Body(7L); }, "int", "7"},
                    KindCase{"enum", [] { return Mvc::Body(Colour::Blue); }, "int", "3"},
                    KindCase{"double", [] { return Mvc::Body(0.5); }, "float", "0.5"},
                    KindCase{"float", [] { return Mvc::Body(0.25f); }, "float", "0.25"},
                    // A literal must become text, never a bool through pointer conversion.
                    KindCase{"literal", [] { return Mvc::Body("abc"); }, "string", "abc"},
                    KindCase{"string", [] { return Mvc::Body(std::string("xyz")); }, "string", "xyz"},
                    KindCase{"emptyList", [] { return Mvc::Body(std::vector<int>{}); }, "list", "[]"},
                    KindCase{"list", [] { return Mvc::Body(std::vector<int>{1, 2, 3}); }, "list", "[1,2,3]"},
                    KindCase{"object", [] { return Mvc::Body(std::make_shared<Token>()); }, "object", "token"}),
    [](const testing::TestParamInfo<KindCase>& pInfo) { return std::string(pInfo.param.label); });

TEST(Body, ValuesReadBackUnchanged) {
    // Each temporary body lives until the end of its statement, so the value is read before its
    // holder goes away.
    EXPECT_TRUE(*Mvc::Body(true).AsBool());
    EXPECT_EQ(*Mvc::Body(-3).AsInt(), -3);
    EXPECT_DOUBLE_EQ(*Mvc::Body(1.75).AsFloat(), 1.75);
    EXPECT_EQ(*Mvc::Body("hello").AsString(), "hello");
    EXPECT_EQ(*Mvc::Body(std::vector<int>{4, 5}).AsList(), (std::vector<int>{4, 5}));
}

TEST(Body, ObjectKeepsIdentityAndCastsByClass) {
    auto token = std::make_shared<Token>();
    Mvc::Body body(token);
    EXPECT_EQ(body.As<Token>(), token);
    EXPECT_EQ(body.As<Mvc::Object>(), token);
    EXPECT_EQ(body.As<OtherToken>(), nullptr);
    // The expected text is the readable class name with its namespace, in the form GCC and Clang
    // give an unnamed one.
    EXPECT_EQ(body.ObjectTypeName(), "(anonymous namespace)::Token");
    EXPECT_EQ(Mvc::Body(3).ObjectTypeName(), "");
    EXPECT_EQ(Mvc::Body(3).As<Token>(), nullptr);
}

TEST(Body, EnumListsTravelAsIntLists) {
    Mvc::Body body = Mvc::Body::FromList(std::vector<Colour>{Colour::Green, Colour::Red});
    EXPECT_EQ(body.Kind(), "list");
    EXPECT_EQ(*body.AsList(), (std::vector<int>{2, 1}));
    // The enum type is not stored with the list; the caller names it again when reading.
    EXPECT_EQ(body.AsList<Colour>(), (std::vector<Colour>{Colour::Green, Colour::Red}));
    // The typed form returns a list by value, so a body of another kind gives an empty one.
    // Callers can't tell that apart from a list that was empty.
    EXPECT_TRUE(Mvc::Body("x").AsList<Colour>().empty());
}

TEST(Body, EqualityComparesValuesAndObjectIdentity) {
    auto token = std::make_shared<Token>();
    EXPECT_EQ(Mvc::Body(token), Mvc::Body(token));
    EXPECT_NE(Mvc::Body(token), Mvc::Body(std::make_shared<Token>()));
    EXPECT_EQ(Mvc::Body(2), Mvc::Body(2));
    // Equality compares the kind as well as the value, so int 2 differs from float 2.0, and 1 from
    // true.
    EXPECT_NE(Mvc::Body(2), Mvc::Body(2.0));
    EXPECT_NE(Mvc::Body(1), Mvc::Body(true));
}

}  // namespace
