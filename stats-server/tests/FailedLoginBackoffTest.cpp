#include "FailedLoginBackoff.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Clock = FailedLoginBackoff::Clock;

TEST(FailedLoginBackoffTest, WaitsGrowFromTheThirdFailureUpToAMinute) {
    const std::vector<std::pair<int, Clock::duration>> cases = {
        {0, 0s}, {2, 0s}, {3, 1s}, {4, 2s}, {5, 4s}, {8, 32s}, {9, 60s}, {40, 60s}};
    for (const auto& [failures, wait] : cases) {
        EXPECT_EQ(FailedLoginBackoff::WaitAfter(failures), wait) << failures;
    }
}

TEST(FailedLoginBackoffTest, AGuesserWaitsThenIsRefusedUntilForgotten) {
    FailedLoginBackoff backoff(5, 15min);
    auto now = Clock::time_point{} + 1h;
    for (int failure = 1; failure <= 5; ++failure) {
        ASSERT_TRUE(backoff.Allows("1 a", now)) << failure;
        backoff.RecordFailure("1 a", now);
        const Clock::duration wait = FailedLoginBackoff::WaitAfter(failure);
        if (wait > 0s) {
            EXPECT_FALSE(backoff.Allows("1 a", now + wait - 1ms)) << failure;
        }
        now += wait;
    }
    EXPECT_TRUE(backoff.Allows("1 b", now));  // another address for the same account
    // Used up: refused however long it waits, until a quiet quarter of an hour has passed.
    EXPECT_FALSE(backoff.Allows("1 a", now + 14min));
    EXPECT_TRUE(backoff.HasFailed("1 a", now + 14min));
    EXPECT_TRUE(backoff.Allows("1 a", now + 15min));
    EXPECT_FALSE(backoff.HasFailed("1 a", now + 15min));
    backoff.RecordFailure("1 a", now + 16min);  // counted afresh
    EXPECT_TRUE(backoff.Allows("1 a", now + 16min));
}

TEST(FailedLoginBackoffTest, ALimitOfZeroRefusesNothing) {
    FailedLoginBackoff backoff(0);
    const auto now = Clock::time_point{} + 1h;
    for (int i = 0; i < 20; ++i) {
        backoff.RecordFailure("1 a", now);
    }
    EXPECT_TRUE(backoff.Allows("1 a", now));
}

}  // namespace
