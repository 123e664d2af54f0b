// Outside values in addresses: percent-encoding, the promotion query, image paths.
#include <gtest/gtest.h>

#include "app/api/KeyHash.h"
#include "app/net/UrlText.h"

using namespace Obrin::QELWorld;

namespace {

TEST(UrlTextTest, OnlyUnreservedCharactersStandAsTheyAre) {
    // Encoding works on bytes with upper-case hex digits, so the two UTF-8 bytes C3 A9 of one
    // letter become %C3%A9. A percent sign is encoded as well, which means text that is already
    // encoded would be encoded a second time.
    const std::pair<const char*, const char*> cases[] = {
        {"Abc-09_.~", "Abc-09_.~"},   {"a b", "a%20b"},       {"a&b=c", "a%26b%3Dc"},
        {"?#/%+", "%3F%23%2F%25%2B"}, {"\xC3\xA9", "%C3%A9"}, {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(UrlText::PercentEncode(text), encoded) << text;
}

TEST(UrlTextTest, ThePromotionQueryCannotBeExtendedByItsValues) {
    EXPECT_EQ(UrlText::PromoQuery("TokensOnly", 100, "0a1b-2c"),
              "promo-key=TokensOnly&businessUnitId=100&gmt=0a1b-2c");
    // The & and = inside the key turn into %26 and %3D, so the query still has three parameters
    // and a single gmt.
    EXPECT_EQ(UrlText::PromoQuery("K&gmt=x", -7, "g h"), "promo-key=K%26gmt%3Dx&businessUnitId=-7&gmt=g%20h");
}

TEST(UrlTextTest, ImagePathsBecomeEncodedSegmentsOrAreRefused) {
    struct Case {
        const char* path;
        const char* encoded;  // nullptr: refused
    };
    // Slashes separate segments and stay, while each segment is encoded. One leading slash is
    // dropped but two are refused, as they would name a host; a ".." segment is refused where "."
    // is kept.
    const Case cases[] = {
        {"sweeps/12/header.png", "sweeps/12/header.png"},
        {"/sweeps/12/header.png", "sweeps/12/header.png"},
        {"tiles/a b.png", "tiles/a%20b.png"},
        {"tiles/a?b#c.png", "tiles/a%3Fb%23c.png"},
        {"x:y.png", nullptr},
        {"https://host/x.png", nullptr},
        {"//host/x.png", nullptr},
        {"\\\\host\\x.png", nullptr},
        {"..", nullptr},
        {"a/../b.png", nullptr},
        {"a\\..\\b.png", nullptr},
        {"./a.png", "./a.png"},
        {"", nullptr},
        {"/", nullptr},
    };
    for (const Case& c : cases) {
        std::string encoded, reason;
        bool accepted = UrlText::EncodeImagePath(c.path, &encoded, &reason);
        EXPECT_EQ(accepted, c.encoded != nullptr) << c.path << ": " << reason;
        // The EXPECT above does not stop the test, so a path accepted by mistake gets here with a
        // null c.encoded, which must not be compared as text.
        if (accepted && c.encoded) {
            EXPECT_EQ(encoded, c.encoded) << c.path;
        }
        if (!accepted) {
            EXPECT_FALSE(reason.empty()) << c.path;
        }
    }
}

TEST(KeyHashTest, IsTheSha256OfTheText) {
    // Digests are compared as text: 64 lower-case hex digits for 32 bytes.
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
