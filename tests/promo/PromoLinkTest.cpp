// Launch-link data as the attribution client hands it over: the promotion path, the key, the
// member's identifiers, a business unit, and data that is not a promotion at all.
#include <gtest/gtest.h>

#include "app/promo/PromoLink.h"

using namespace Obrin::QELWorld;

namespace {

// Passed to Parse as the app's domain. Links with another host, such as the first row's, are still
// expected to count as promotions.
constexpr const char* DOMAIN = "play.qelworld.test";

struct LinkCase {
    const char* name;
    const char* data;
    bool isPromo;
    int unit;
    const char* key;
    const char* emh;
    const char* gmt;
};

// Pieces are separated by ? or &, and a piece that is a whole number sets the business unit:
// "promo?7&promo-key=K" gives 7, while "12abc" leaves 100. That 100 is the default and not read
// from the path, since garbage and empty data give it too. Without the promotion path the key
// stays empty even when the link has one, as in the help row.
const LinkCase LINK_CASES[] = {
    {"https link with key and identifiers",
     "https://127.0.0.1:8443/100/promo?promo-key=TokensOnly&gmt=G-1&emh=E-1", true, 100, "TokensOnly", "E-1",
     "G-1"},
    {"scheme link with key only", "qelworld://100/promo?promo-key=SweepsOnly", true, 100, "SweepsOnly", "",
     ""},
    {"identifiers in another order", "qelworld://100/promo?emh=E&promo-key=K&gmt=G", true, 100, "K", "E",
     "G"},
    {"flattened attribution data",
     R"({"is_first":"true","link":"https://play.qelworld.test/100/promo?promo-key=DirectToGame"})", true, 100,
     "DirectToGame", "", ""},
    {"a bare number is the business unit", "qelworld://100/promo?7&promo-key=K", true, 7, "K", "", ""},
    {"a number after a bare host piece", "play.qelworld.test/100/promo&8443&promo-key=K", true, 8443, "K", "",
     ""},
    {"a negative number", "qelworld://100/promo?-3&promo-key=K", true, -3, "K", "", ""},
    {"text after a second = is dropped", "qelworld://100/promo?promo-key=K=extra", true, 100, "K", "", ""},
    {"a key piece without = leaves the key empty", "qelworld://100/promo?promo-key", true, 100, "", "", ""},
    {"an empty key", "qelworld://100/promo?promo-key=&gmt=G&emh=E", true, 100, "", "E", "G"},
    {"empty pieces are skipped", "qelworld://100/promo??&&promo-key=K&&", true, 100, "K", "", ""},
    {"not a whole number", "qelworld://100/promo?12abc&promo-key=K", true, 100, "K", "", ""},
    {"no promotion path", "https://127.0.0.1:8443/help?promo-key=K", false, 100, "", "", ""},
    {"garbage", "\\\"{}}{&=&?=?", false, 100, "", "", ""},
    {"nothing", "", false, 100, "", "", ""},
};

}  // namespace

TEST(PromoLinkTest, ParsesTheKeyIdentifiersAndBusinessUnit) {
    // Expectations do not stop the loop, so one failing row does not hide the others; its name is
    // printed with the failure.
    for (const LinkCase& c : LINK_CASES) {
        PromoLink link = PromoLink::Parse(c.data, DOMAIN);
        EXPECT_EQ(link.isPromo, c.isPromo) << c.name;
        EXPECT_EQ(link.businessUnitId, c.unit) << c.name;
        EXPECT_EQ(link.promoKey, c.key) << c.name;
        EXPECT_EQ(link.emh, c.emh) << c.name;
        EXPECT_EQ(link.gmt, c.gmt) << c.name;
    }
}

TEST(PromoLinkTest, TheLogFormKeepsNoQuery) {
    EXPECT_EQ(PromoLink::WithoutQuery("qelworld://100/promo?promo-key=K&gmt=G&emh=E"),
              "qelworld://100/promo");
    // This form has no ?, so the first & has to end the kept part as well.
    EXPECT_EQ(PromoLink::WithoutQuery("play.qelworld.test/100/promo&gmt=G"), "play.qelworld.test/100/promo");
}
