/*
 * Picks a retry pause from a fixed table by the count of failures in a row: 3 gives the third
 * entry, 60 s, and 9 or more give 900 s.
 */
#include "RetrySchedule.h"

#include <array>

std::chrono::seconds RetrySchedule::DelayAfter(int failures) {
    static constexpr std::array<int, 7> kSeconds = {10, 30, 60, 120, 300, 600, 900};
    const int index = failures < 1 ? 0
                      : failures > static_cast<int>(kSeconds.size())
                          ? static_cast<int>(kSeconds.size()) - 1
                          : failures - 1;
    return std::chrono::seconds(kSeconds[static_cast<std::size_t>(index)]);
}
