/*
 * Checks RetrySchedule::DelayAfter against a table of failure counts and the pause in seconds each
 * must give; zero failures expects the same 10 seconds as one.
 */
#include "RetrySchedule.h"

#include <gtest/gtest.h>

namespace {

TEST(RetryScheduleTest, PausesGrowWithTheFailuresAndStopAtAQuarterHour) {
    const struct {
        int failures;
        int seconds;
    } cases[] = {
        {1, 10},  {2, 30},  {3, 60},  {4, 120},   {5, 300},
        {6, 600}, {7, 900}, {8, 900}, {100, 900}, {0, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RetrySchedule::DelayAfter(c.failures).count(), c.seconds) << c.failures;
    }
}

}  // namespace
