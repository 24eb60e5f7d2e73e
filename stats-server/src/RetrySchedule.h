#pragma once

#include <chrono>

// When the mail sender tries a mail server again that it could not reach, and when it stops
// trying: the pause grows with the failures in a row, so that a mail server that is down for
// long is not hammered and one that is back soon is used soon.
class RetrySchedule {
public:
    static constexpr std::chrono::hours kGiveUpAfter{24};

    // The pause after `failures` failed attempts in a row (one or more): 10 s, 30 s, 1 min,
    // 2 min, 5 min, 10 min, then 15 min each time.
    static std::chrono::seconds DelayAfter(int failures);
};
