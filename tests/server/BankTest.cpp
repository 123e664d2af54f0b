// The token bank as a ledger: credits, debits that never go below zero, and concurrent updates.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/server/LocalService.h"

using namespace QelServerTest;

namespace {

// A service of test runs, where members may credit and debit their own bank.
class BankTest : public ::testing::Test {
protected:
    // One service lasts for the whole suite. The tests stay apart by signing up members of their
    // own, whose banks start at 0.
    static void SetUpTestSuite() { _service = new LocalService({"bank.clientCredit=true"}); }
    static void TearDownTestSuite() {
        delete _service;
        _service = nullptr;
    }
    // Usable only between SetUpTestSuite and TearDownTestSuite, as the pointer is null outside
    // them.
    static LocalService& Service() { return *_service; }
    static inline LocalService* _service = nullptr;

    // Fills every identifier from the session, so the request is valid as built; a test of a
    // refusal then overwrites a single one. T may be any request type with these fields.
    template <class T>
    static T Request(const Session& pSession, int32_t pAmount) {
        T request;
        request.Emh = pSession.Emh;
        request.Gmt = pSession.Gmt;
        request.OnlineAccountToken = pSession.Oat;
        request.UserId = pSession.CustId;
        request.Amount = pAmount;
        request.Text1 = "test";
        return request;
    }
    // Returns the raw reply because callers expect different statuses. Threads may call it side by
    // side: the request is local, and only the service is shared.
    static Reply Credit(const Session& pSession, int32_t pAmount) {
        return Service().Call("POST", Wire::Endpoints::TOKEN_CREDIT,
                              Request<Wire::TokenCreditRequest>(pSession, pAmount));
    }
    static Reply Debit(const Session& pSession, int32_t pAmount) {
        return Service().Call("POST", Wire::Endpoints::TOKEN_DEBIT,
                              Request<Wire::TokenDebitRequest>(pSession, pAmount));
    }
};

}  // namespace

TEST_F(BankTest, CreditsAndDebitsAreBooked) {
    Session s = Service().SignUp(UniqueEmail("ledger"));
    struct Step {
        const char* Name;
        bool IsCredit;
        int32_t Amount;
        int Status;
        int32_t Balance, Earned;
    };
    // The rows build on each other, so their order matters. After 100 - 30 = 70, a debit of 80 is
    // refused with 409 and leaves 70, and a debit of 70 then empties the bank. Earned grows with
    // credits alone: 100, then 105. Status 409 means that the balance is too small, 400 that the
    // amount itself is not allowed.
    const Step steps[] = {
        {"credit 100", true, 100, 200, 100, 100},
        {"debit 30", false, 30, 200, 70, 100},
        {"debit more than the balance", false, 80, 409, 70, 100},
        {"debit the rest", false, 70, 200, 0, 100},
        {"debit from an empty bank", false, 1, 409, 0, 100},
        {"credit 5", true, 5, 200, 5, 105},
        {"credit nothing", true, 0, 400, 5, 105},
        {"negative debit", false, -10, 400, 5, 105},
        {"credit above the limit", true, 1001, 400, 5, 105},
    };
    for (const auto& step : steps) {
        Reply reply = step.IsCredit ? Credit(s, step.Amount) : Debit(s, step.Amount);
        EXPECT_EQ(reply.Status, step.Status) << step.Name << ": " << reply.Body;
        // The balance is read back after refused steps too, so a refusal that still booked
        // something would show.
        Wire::TokenBalanceRequest balance;
        balance.Emh = s.Emh;
        balance.Gmt = s.Gmt;
        auto now = Parse<Wire::TokenBalanceResponse>(
            Service().Call("POST", Wire::Endpoints::TOKEN_BALANCE, balance));
        EXPECT_EQ(now.balance, step.Balance) << step.Name;
        EXPECT_EQ(now.earned_alltime, step.Earned) << step.Name;
    }
    auto credit = Parse<Wire::TokenCreditResponse>(Credit(s, 1));
    EXPECT_TRUE(credit.submitted);
    EXPECT_EQ(credit.balance, 6);
}

TEST_F(BankTest, OnlyTheMembersOwnIdsAreAccepted) {
    Session s = Service().SignUp(UniqueEmail("ids"));
    Session other = Service().SignUp(UniqueEmail("ids-other"));
    // The request is built again before each variation, so exactly one foreign identifier is
    // tested at a time.
    auto request = Request<Wire::TokenCreditRequest>(s, 10);
    request.UserId = other.CustId;
    EXPECT_EQ(Service().Call("POST", Wire::Endpoints::TOKEN_CREDIT, request).Status, 403);
    request = Request<Wire::TokenCreditRequest>(s, 10);
    request.OnlineAccountToken = other.Oat;
    EXPECT_EQ(Service().Call("POST", Wire::Endpoints::TOKEN_CREDIT, request).Status, 403);
    request = Request<Wire::TokenCreditRequest>(s, 10);
    request.OnlineAccountToken = s.Gmt;  // the world map sends the GMT here
    // A UserId of 0 is let through, while another member's number is refused above.
    request.UserId = 0;
    EXPECT_EQ(Service().Call("POST", Wire::Endpoints::TOKEN_CREDIT, request).Status, 200);
    // Just one of the three credits was accepted; had a refused one been booked as well, this
    // would be 20 or 30.
    EXPECT_EQ(Service().Balance(s), 10);
    EXPECT_EQ(Service().Balance(other), 0);
}

// Eight threads book 20 credits of 7 each on one member, so the balance must be 8 * 20 * 7 = 1120.
// An update lost between reading and writing would leave it short by a multiple of 7.
TEST_F(BankTest, ConcurrentCreditsAddUpExactly) {
    Session s = Service().SignUp(UniqueEmail("concurrent"));
    constexpr int THREADS = 8, EACH = 20, AMOUNT = 7;
    // Failures are counted in the threads and checked once after the join.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < EACH; ++i)
                if (Credit(s, AMOUNT).Status != 200) ++failures;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Service().Balance(s), THREADS * EACH * AMOUNT);
}

// The 100 tokens cover exactly 10 of the 30 debits of 10, so 20 must be refused, whichever threads
// come first. A status other than 200 or 409 is counted in neither total, so the sums would no
// longer fit.
TEST_F(BankTest, ConcurrentDebitsNeverGoBelowZero) {
    Session s = Service().SignUp(UniqueEmail("overdraw"));
    ASSERT_EQ(Credit(s, 100).Status, 200);
    constexpr int THREADS = 10, EACH = 3;
    std::atomic<int> accepted{0}, refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < EACH; ++i) {
                int status = Debit(s, 10).Status;
                if (status == 200)
                    ++accepted;
                else if (status == 409)
                    ++refused;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 10);
    EXPECT_EQ(refused.load(), THREADS * EACH - 10);
    EXPECT_EQ(Service().Balance(s), 0);
}

// Starts a service without the setting of the suite. The requests go through live.Call, because
// the Credit and Debit helpers reach the suite's service.
TEST_F(BankTest, AServiceNotInTestModeRefusesMembersCreditsAndDebits) {
    LocalService live;
    Session s = live.SignUp(UniqueEmail("live"));
    const Reply replies[] = {
        live.Call("POST", Wire::Endpoints::TOKEN_CREDIT, Request<Wire::TokenCreditRequest>(s, 10)),
        live.Call("POST", Wire::Endpoints::TOKEN_DEBIT, Request<Wire::TokenDebitRequest>(s, 10)),
    };
    for (const Reply& reply : replies) {
        EXPECT_EQ(reply.Status, 403) << reply.Body;
        // The error body has to repeat the HTTP status in its own code field.
        EXPECT_EQ(Parse<Wire::ErrorResponse>(reply).code, 403) << reply.Body;
    }
    EXPECT_EQ(live.Balance(s), 0);
}
