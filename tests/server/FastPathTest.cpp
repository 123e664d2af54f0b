// Replies answered on the socket thread (cached game loads, /health), the security headers on
// every reply and the server certificate's lifetime and renewal.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

#include "server/DataDir.h"
#include "server/GameLoadCache.h"
#include "server/Service.h"
#include "server/Util.h"
#include "server/WatchedStorage.h"
#include "tests/server/CacheOnStorage.h"
#include "tests/server/LocalService.h"
#include "tests/support/TempFolder.h"

using namespace QelServerTest;

namespace {

// Returns null when the file cannot be opened and also when it holds no readable certificate, so
// callers test the result. Only the first certificate is read, which is the leaf in a file that
// holds the leaf followed by its CA.
std::shared_ptr<X509> FastPathReadCert(const std::string& pPath) {
    FILE* f = std::fopen(pPath.c_str(), "r");
    if (!f) return nullptr;
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return std::shared_ptr<X509>(cert, &X509_free);
}

// Counts whole days and drops the seconds left over. OpenSSL takes a null time as the present
// moment, which the last check of CertificateTest uses.
int FastPathDays(const ASN1_TIME* pFrom, const ASN1_TIME* pTo) {
    int days = 0, seconds = 0;
    EXPECT_EQ(ASN1_TIME_diff(&days, &seconds, pFrom, pTo), 1);
    return days;
}

}  // namespace

// The reply made ahead for a member is the very one Reply gives, and only while it would give it.
TEST(GameLoadReadyTest, ReadyIsTheReplyOfThisSecondForTheSameMemberOnly) {
    namespace Q = QelServer;
    CacheOnStorage fixture;
    ASSERT_NO_FATAL_FAILURE(fixture.Open("ready@example.org", 'b', "22222222-2222-3333-4444-555555555555"));
    auto& cache = fixture.Cache;
    auto& store = fixture.Store;
    auto& member = fixture.Member;

    Q::GameLoadInput in = fixture.Input();
    // Who is not set yet: Ready finds its member by the Gmt and the e-mail hash passed to it.
    EXPECT_EQ(cache.Ready(in, member.Gmt, member.EmailHash), nullptr) << "nothing made yet";
    // Points at the fixture's member, which has to outlive the input and its copies below.
    in.Who = &member;
    auto reply = cache.Reply(in, *store);
    // Compares pointers, so the very same object must come back and not an equal copy.
    EXPECT_EQ(cache.Ready(in, member.Gmt, member.EmailHash), reply);
    EXPECT_FALSE(reply->GzipReady());
    // The compressed form is made on the first request for it and kept with the reply, so
    // GzipReady changes from false to true here.
    reply->Gzip();
    EXPECT_TRUE(reply->GzipReady());
    EXPECT_EQ(cache.Ready(in, member.Gmt, std::string(64, 'c')), nullptr) << "another member's e-mail hash";
    EXPECT_EQ(cache.Ready(in, "33333333-2222-3333-4444-555555555555", member.EmailHash), nullptr);
    Q::GameLoadInput later = in;
    // The moment ends in 123 ms, so adding 1000 lands in the following second.
    later.NowMs += 1000;
    EXPECT_EQ(cache.Ready(later, member.Gmt, member.EmailHash), nullptr) << "the next second";
    Q::GameLoadInput shared = in;
    shared.SharedStore = true;
    EXPECT_EQ(cache.Ready(shared, member.Gmt, member.EmailHash), nullptr) << "a shared database";
    // The store is the watched one, so this credit invalidates the member's entry in the cache.
    // Ready then has nothing to offer until Reply has made a new load.
    store->Credit(member.Id, 5, "credit", "", 1);
    EXPECT_EQ(cache.Ready(in, member.Gmt, member.EmailHash), nullptr) << "after a change";
    reply = cache.Reply(in, *store);
    EXPECT_EQ(cache.Ready(in, member.Gmt, member.EmailHash), reply);
}

TEST(FastPathServiceTest, CachedLoadsAndHealthAnswerAsTheWorkersDoWithTheSecurityHeaders) {
    LocalService service;
    Session s = service.SignUp(UniqueEmail("fast"));
    Wire::GameLoadRequest request;
    request.Emh = s.Emh;
    request.Gmt = s.Gmt;
    const std::string path = std::string("/v8/") + Wire::Endpoints::GAME_LOAD;
    // Without pToken the Access-Token header is left out, and everything else stays the same.
    auto load = [&](const Wire::GameLoadRequest& pRequest, bool pToken) {
        HeaderList headers = {{"Accept-Encoding", "gzip"}};
        if (pToken) headers.emplace_back("Access-Token", service.AccessToken());
        return service.Client().Send("POST", path, pRequest.ToJson(), headers);
    };
    // Several loads in a row: the later ones of a second come from the socket thread.
    Reply first = load(request, true);
    ASSERT_EQ(first.Status, 200) << first.Body;
    // Which thread answered cannot be seen from outside, so the test asks for the same headers and
    // balance each time.
    for (int i = 0; i < 5; ++i) {
        Reply again = load(request, true);
        ASSERT_EQ(again.Status, 200);
        for (const char* header : {"Content-Encoding", "Vary", "Content-Type"})
            EXPECT_EQ(again.Header(header), first.Header(header)) << header;
        Wire::GameLoadResponse a = Parse<Wire::GameLoadResponse>(first), b = Parse<Wire::GameLoadResponse>(again);
        ASSERT_TRUE(a.rewards && b.rewards);
        EXPECT_EQ(a.rewards->balance, b.rewards->balance);
    }
    // The access check and the member check still hold on a load made ahead.
    EXPECT_EQ(load(request, false).Status, 401);
    Wire::GameLoadRequest wrong = request;
    // Keeps the length of the real hash, so it is refused for its value and not for its form.
    wrong.Emh = std::string(s.Emh.size(), '0');
    EXPECT_EQ(load(wrong, true).Status, 403);

    struct Case {
        const char* Path;
        bool Html;
    };
    // Covers a fast reply, an HTML page and an unknown path. The two headers against framing
    // belong to the page only; on the others they must be absent, which reads as an empty string.
    for (const Case& c : {Case{"/health", false}, Case{"/help", true}, Case{"/nowhere", false}}) {
        Reply r = service.Client().Get(c.Path);
        // Only asks that a reply came, since the unknown path has a status that does not matter
        // here.
        ASSERT_NE(r.Status, 0) << c.Path;
        EXPECT_EQ(r.Header("Strict-Transport-Security"), "max-age=31536000") << c.Path;
        EXPECT_EQ(r.Header("X-Content-Type-Options"), "nosniff") << c.Path;
        EXPECT_EQ(r.Header("Referrer-Policy"), "no-referrer") << c.Path;
        EXPECT_EQ(r.Header("X-Frame-Options"), c.Html ? "DENY" : "") << c.Path;
        EXPECT_EQ(r.Header("Content-Security-Policy"), c.Html ? "frame-ancestors 'none'" : "") << c.Path;
    }
    Reply loaded = load(request, true);
    EXPECT_EQ(loaded.Header("Strict-Transport-Security"), "max-age=31536000");
    EXPECT_EQ(loaded.Header("X-Frame-Options"), "");

    // The second argument turns TLS off. Strict-Transport-Security has a meaning only over HTTPS,
    // while nosniff is still expected.
    LocalService plain({}, false);
    Reply health = plain.Client().Get("/health");
    ASSERT_EQ(health.Status, 200);
    EXPECT_EQ(health.Header("Strict-Transport-Security"), "") << "no HSTS over plain HTTP";
    EXPECT_EQ(health.Header("X-Content-Type-Options"), "nosniff");
}

// A fresh leaf lives 397 days at most; a longer one is made again at start under the same CA.
TEST(CertificateTest, TheLeafIsShortLivedAndRenewedUnderTheSameCa) {
    // Calls EnsureCertificates four times on one folder: to create the files, to keep a current
    // leaf, to replace one that lives too long, and to replace one about to end. The CA file must
    // stay the same throughout, because clients trust that certificate.
    QelTest::TempFolder folder;
    QelServer::DataDir dir;
    dir.Path = folder.Path();
    std::string error;
    ASSERT_TRUE(QelServer::EnsureCertificates(dir, "127.0.0.1", &error)) << error;
    auto leaf = FastPathReadCert(dir.CertFile());
    auto ca = FastPathReadCert(dir.CaFile());
    ASSERT_TRUE(leaf && ca);
    EXPECT_LE(FastPathDays(X509_get0_notBefore(leaf.get()), X509_get0_notAfter(leaf.get())), 397);
    EXPECT_GE(FastPathDays(X509_get0_notBefore(ca.get()), X509_get0_notAfter(ca.get())), 3000);
    const std::string caPem = QelTest::ReadText(dir.CaFile());
    const std::string leafPem = QelTest::ReadText(dir.CertFile());
    ASSERT_TRUE(QelServer::EnsureCertificates(dir, "127.0.0.1", &error)) << error;
    EXPECT_EQ(QelTest::ReadText(dir.CertFile()), leafPem) << "a current leaf is kept";

    // A leaf of ten years, as older folders have, signed by the folder's own CA.
    FILE* f = std::fopen(dir.CaKeyFile().c_str(), "r");
    ASSERT_NE(f, nullptr);
    // The CA's own key is needed so that the altered leaves below still carry a valid signature.
    std::shared_ptr<EVP_PKEY> caKey(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr), &EVP_PKEY_free);
    std::fclose(f);
    ASSERT_TRUE(caKey);
    std::shared_ptr<X509> old(X509_dup(leaf.get()), &X509_free);
    // Sets the end to 3650 days from now, given in seconds. The signature covers the dates, so the
    // certificate is signed again right after; otherwise a broken signature could be the reason
    // for its renewal.
    X509_gmtime_adj(X509_getm_notAfter(old.get()), 3650L * 86400);
    ASSERT_GT(X509_sign(old.get(), caKey.get(), EVP_sha256()), 0);
    {
        // The leaf goes first and the CA second, the order FastPathReadCert relies on. BIO_free
        // closes the file, which must happen before EnsureCertificates reads it.
        BIO* out = BIO_new_file(dir.CertFile().c_str(), "w");
        ASSERT_NE(out, nullptr);
        PEM_write_bio_X509(out, old.get());
        PEM_write_bio_X509(out, ca.get());
        BIO_free(out);
    }
    ASSERT_TRUE(QelServer::EnsureCertificates(dir, "127.0.0.1", &error)) << error;
    auto renewed = FastPathReadCert(dir.CertFile());
    ASSERT_TRUE(renewed);
    EXPECT_LE(FastPathDays(X509_get0_notBefore(renewed.get()), X509_get0_notAfter(renewed.get())), 397);
    EXPECT_EQ(QelTest::ReadText(dir.CaFile()), caPem) << "the CA the app trusts stays";
    // Checks the signature against the CA's key only; the dates were checked above.
    EXPECT_EQ(X509_verify(renewed.get(), X509_get0_pubkey(ca.get())), 1) << "signed by that CA";

    // Close to its end, the leaf is made again too.
    std::shared_ptr<X509> ending(X509_dup(renewed.get()), &X509_free);
    // With ten days left the leaf is well under the 397-day limit, so only its near end can be the
    // reason for making a new one.
    X509_gmtime_adj(X509_getm_notAfter(ending.get()), 10L * 86400);
    ASSERT_GT(X509_sign(ending.get(), caKey.get(), EVP_sha256()), 0);
    {
        BIO* out = BIO_new_file(dir.CertFile().c_str(), "w");
        ASSERT_NE(out, nullptr);
        PEM_write_bio_X509(out, ending.get());
        BIO_free(out);
    }
    ASSERT_TRUE(QelServer::EnsureCertificates(dir, "127.0.0.1", &error)) << error;
    auto fresh = FastPathReadCert(dir.CertFile());
    ASSERT_TRUE(fresh);
    // Measured from now, not from the start date: the old leaf would give about 10 days, so 390 or
    // more shows that a new one was written.
    EXPECT_GE(FastPathDays(nullptr, X509_get0_notAfter(fresh.get())), 390);
    EXPECT_EQ(QelTest::ReadText(dir.CaFile()), caPem);
}
