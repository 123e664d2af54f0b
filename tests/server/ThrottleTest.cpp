// The slow-down of repeated failed sign-ins for one e-mail, with the clock passed in.
#include <gtest/gtest.h>

#include "server/LoginThrottle.h"

using QelServer::LoginThrottle;

TEST(LoginThrottleTest, DelaysGrowAfterTheFreeFailures) {
    LoginThrottle throttle;
    throttle.Configure(3, 1000, 8000, 900000);
    struct Step {
        int64_t FailAt;  // a failure at this time (ms)
        int64_t AskAt;   // then the delay asked for at this time
        int64_t Delay;
    };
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
    EXPECT_EQ(throttle.DelayFor("ann@example.org", 15200 + 8000), 0) << "waited out";
    EXPECT_EQ(throttle.DelayFor("bob@example.org", 15200), 0) << "another e-mail is not slowed down";
}

TEST(LoginThrottleTest, SuccessAndTimeForgetTheFailures) {
    LoginThrottle throttle;
    throttle.Configure(2, 500, 4000, 60000);
    for (int i = 0; i < 4; ++i) throttle.RecordFailure("ann@example.org", i * 10);
    EXPECT_GT(throttle.DelayFor("ann@example.org", 40), 0);
    throttle.RecordSuccess("ann@example.org");
    EXPECT_EQ(throttle.Failures("ann@example.org"), 0);
    EXPECT_EQ(throttle.DelayFor("ann@example.org", 50), 0);

    for (int i = 0; i < 4; ++i) throttle.RecordFailure("bob@example.org", i * 10);
    EXPECT_EQ(throttle.DelayFor("bob@example.org", 30 + 60000), 0)
        << "a run older than a minute is forgotten";
    throttle.RecordFailure("bob@example.org", 70000);
    EXPECT_EQ(throttle.Failures("bob@example.org"), 1);
}
