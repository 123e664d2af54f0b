// The slow-down of repeated failed sign-ins for one e-mail, with the clock passed in, and at the
// service.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "server/LoginThrottle.h"
#include "tests/server/LocalService.h"

using QelServer::LoginThrottle;
using namespace QelServerTest;

TEST(LoginThrottleTest, DelaysGrowAfterTheFreeFailures) {
    LoginThrottle throttle;
    // As the steps show, the values are the failure count that draws the first delay, that delay,
    // its upper limit and the time after which a run is forgotten, here 15 minutes.
    throttle.Configure(3, 1000, 8000, 900000);
    struct Step {
        int64_t FailAt;  // a failure at this time (ms)
        int64_t AskAt;   // then the delay asked for at this time
        int64_t Delay;
    };
    // The failures add up from row to row, so the order matters. The third, at 200, blocks until
    // 1200, which leaves 990 at 210. The fifth, at 3200, blocks for 4000 until 7200, which leaves
    // 3900 at 3300. The seventh would double to 16000 but stays at 8000.
    const Step steps[] = {
        {0, 10, 0},          // 1 failure: free
        {100, 110, 0},       // 2
        {200, 210, 990},     // 3: 1000 ms from the last failure
        {1200, 1200, 2000},  // 4: doubled
        {3200, 3300, 3900},  // 5
        {7200, 7200, 8000},  // 6: at most 8000
        {15200, 15200, 8000},
    };
    for (const auto& step : steps) {
        throttle.RecordFailure("ann@example.org", step.FailAt);
        EXPECT_EQ(throttle.DelayFor("ann@example.org", step.AskAt), step.Delay)
            << "after the failure at " << step.FailAt;
    }
    // The delay is over at its exact end, not one millisecond later.
    EXPECT_EQ(throttle.DelayFor("ann@example.org", 15200 + 8000), 0) << "waited out";
    EXPECT_EQ(throttle.DelayFor("bob@example.org", 15200), 0) << "another e-mail is not slowed down";
}

TEST(LoginThrottleTest, SuccessAndTimeForgetTheFailures) {
    LoginThrottle throttle;
    throttle.Configure(2, 500, 4000, 60000);
    for (int i = 0; i < 4; ++i) throttle.RecordFailure("ann@example.org", i * 10);
    // The fourth failure, at 30, draws 2000 ms (500, 1000, 2000), so at 40 there are still 1990 to
    // wait.
    EXPECT_GT(throttle.DelayFor("ann@example.org", 40), 0);
    throttle.RecordSuccess("ann@example.org");
    EXPECT_EQ(throttle.Failures("ann@example.org"), 0);
    EXPECT_EQ(throttle.DelayFor("ann@example.org", 50), 0);

    for (int i = 0; i < 4; ++i) throttle.RecordFailure("bob@example.org", i * 10);
    // The age counts from the last failure, at 30. No delay exceeds 4000 ms, so a 0 here would
    // come from waiting alone; the count below is what shows the forgetting.
    EXPECT_EQ(throttle.DelayFor("bob@example.org", 30 + 60000), 0)
        << "a run older than a minute is forgotten";
    throttle.RecordFailure("bob@example.org", 70000);
    // The new failure starts a run of its own; had the old one been kept, this would be 5.
    EXPECT_EQ(throttle.Failures("bob@example.org"), 1);
}

TEST(LoginThrottleTest, AnAttemptIsCountedBeforeItIsCheckedAndRefusedWhileItMustWait) {
    LoginThrottle throttle;
    throttle.Configure(3, 1000, 8000, 900000);
    struct Step {
        int64_t At;
        int64_t Wait;  // 0: admitted
        int Failures;  // counted afterwards
    };
    // An admitted attempt counts as a failure at once, and a refused one neither counts nor
    // extends the wait. The attempt admitted at 1000 is the fourth failure and blocks for 2000, so
    // 1500 is told to wait 1500 and 3000 is let in.
    const Step steps[] = {
        {0, 0, 1}, {0, 0, 2}, {0, 0, 3},  // the free ones, even at one instant
        {0, 1000, 3},                     // the 4th is refused and not counted
        {999, 1, 3},  {1000, 0, 4},       // after the wait
        {1500, 1500, 4}, {3000, 0, 5},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(throttle.Admit("ann@example.org", step.At), step.Wait) << "at " << step.At;
        EXPECT_EQ(throttle.Failures("ann@example.org"), step.Failures) << "at " << step.At;
    }
    throttle.RecordSuccess("ann@example.org");
    // Without the success, the fifth failure at 3000 would block for 4000 and this call would get
    // 3999.
    EXPECT_EQ(throttle.Admit("ann@example.org", 3001), 0) << "a success forgets the failures";
}

namespace {

// Sign-ins against the service with a slow-down far longer than any test: a worker that waited
// it out would never answer in time.
class SignInThrottleTest : public ::testing::Test {
protected:
    // Both values are ten minutes, so the first delay is already the longest.
    static void SetUpTestSuite() { _service = new LocalService({"login.delayMs=600000", "login.maxDelayMs=600000"}); }
    static void TearDownTestSuite() {
        delete _service;
        _service = nullptr;
    }
    static Wire::AuthResponse Attempt(const std::string& pEmail, const std::string& pPassword) {
        Wire::LoginRequest request;
        request.Em = pEmail;
        request.Password = pPassword;
        Reply reply = _service->Call("POST", Wire::Endpoints::LOGIN, request);
        // A refused sign-in also has status 200; the refusal is in the body.
        EXPECT_EQ(reply.Status, 200) << reply.Body;
        return Parse<Wire::AuthResponse>(reply);
    }
    // The message of the password field of a refusal ("" for an accepted sign-in).
    static std::string Refusal(const Wire::AuthResponse& pReply) {
        // Each level of the reply is optional, so each is tested before the next is dereferenced;
        // the order of these conditions matters.
        if (!pReply.AuthTicket.empty() || !pReply.Details || !pReply.Details->ValidationResponses) return "";
        const auto& v = *pReply.Details->ValidationResponses;
        if (v.IsValid || !v.FieldOrDatabaseValidationResponse || !v.FieldOrDatabaseValidationResponse->Responses)
            return "";
        const auto& responses = *v.FieldOrDatabaseValidationResponse->Responses;
        return responses.empty() ? "" : responses.front().Message;
    }
    static inline LocalService* _service = nullptr;
};

}  // namespace

TEST_F(SignInThrottleTest, ConcurrentWrongAttemptsAreRefusedAtOnceAndTheRightPasswordWaitsToo) {
    Session s = _service->SignUp(UniqueEmail("throttle"));
    constexpr int ATTEMPTS = 32;
    // Sized up front and not resized while the threads run, so each thread can write its own
    // element without a lock.
    std::vector<std::string> refusals(ATTEMPTS);
    std::vector<std::thread> threads;
    for (int i = 0; i < ATTEMPTS; ++i)
        threads.emplace_back([&, i] { refusals[i] = Refusal(Attempt(s.Email, "Wrong#" + std::to_string(i))); });
    // The messages may be read only after every thread has finished writing.
    for (auto& t : threads) t.join();
    int checked = 0, slowed = 0;
    for (const auto& message : refusals) {
        checked += message.find("incorrect") != std::string::npos;
        slowed += message.find("Too many attempts") != std::string::npos;
    }
    // If failures were counted after the password check, attempts running side by side could slip
    // through and raise this above 3.
    EXPECT_EQ(checked, 3) << "only the free attempts reach the password check";
    // With 3 checked and 29 slowed, all 32 attempts are accounted for, so none failed in some
    // other way.
    EXPECT_EQ(slowed, ATTEMPTS - 3);
    EXPECT_NE(Refusal(Attempt(s.Email, s.Password)).find("Too many attempts"), std::string::npos)
        << "the right password is refused too while the slow-down lasts";
    EXPECT_EQ(Refusal(Attempt(UniqueEmail("throttle-other"), "Wrong#1")).find("Too many"), std::string::npos)
        << "another e-mail is not slowed down";
}
