#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

// Slows down one guesser: failed logins counted per key (an account from one client address).
// The first few failures cost nothing, so that a mistyped password is retried at once; after
// each further one the next check waits twice as long as the last; after `maxFailures` the key
// is refused until it has had no failure for `forgetAfter`. Checks that are refused are not
// failures, so waiting it out is the only way on. A limit of zero refuses nothing.
class FailedLoginBackoff {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFreeFailures = 3;
    static constexpr Clock::duration kFirstWait = std::chrono::seconds(1);
    static constexpr Clock::duration kLongestWait = std::chrono::minutes(1);

    explicit FailedLoginBackoff(int maxFailures = 10,
                                Clock::duration forgetAfter = std::chrono::minutes(15))
        : maxFailures_(maxFailures), forgetAfter_(forgetAfter) {}

    bool Allows(std::string_view key, Clock::time_point now);
    // Whether the key has a failure not yet forgotten.
    bool HasFailed(std::string_view key, Clock::time_point now);
    void RecordFailure(std::string_view key, Clock::time_point now);

    // How long a key with `failures` failures waits after its last one before the next check.
    static Clock::duration WaitAfter(int failures);

private:
    struct Record {
        Clock::time_point last;
        int failures = 0;
    };

    void Sweep(Clock::time_point now);

    int maxFailures_;
    Clock::duration forgetAfter_;
    std::mutex mutex_;
    std::unordered_map<std::string, Record> records_;
};
