/*
 * Keeps one record per key (time of last failure and a count) in a mutex-guarded map.
 * RecordFailure adds to it, Allows turns it into a decision through WaitAfter and the limit, and
 * HasFailed only reads it. Forgotten records are dropped lazily, either when Allows meets one or
 * when a sweep runs as the map grows.
 */
#include "FailedLoginBackoff.h"

#include <algorithm>

namespace {

// Guessers from many addresses leave a record each; past this many the forgotten ones are
// dropped, and past the second also those not yet slowed down (they lose only free tries).
constexpr std::size_t kSweepAbove = 100'000;
constexpr std::size_t kMostRecords = 400'000;

}  // namespace

FailedLoginBackoff::Clock::duration FailedLoginBackoff::WaitAfter(int failures) {
    if (failures < kFreeFailures) {
        return Clock::duration::zero();
    }
    // The count past the free ones is capped at 16 so the shift stays small. With a 1 s first
    // wait, 3 failures wait 1 s, 5 wait 4 s, and 9 would wait 64 s but get the 60 s cap.
    const int doublings = std::min(failures - kFreeFailures, 16);
    return std::min<Clock::duration>(kFirstWait * (1 << doublings), kLongestWait);
}

bool FailedLoginBackoff::Allows(std::string_view key, Clock::time_point now) {
    if (maxFailures_ <= 0) {
        return true;
    }
    const std::lock_guard lock(mutex_);
    const auto found = records_.find(std::string(key));
    if (found == records_.end()) {
        return true;
    }
    const Record& record = found->second;
    if (now - record.last >= forgetAfter_) {
        records_.erase(found);
        return true;
    }
    return record.failures < maxFailures_ && now - record.last >= WaitAfter(record.failures);
}

bool FailedLoginBackoff::HasFailed(std::string_view key, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    const auto found = records_.find(std::string(key));
    return found != records_.end() && now - found->second.last < forgetAfter_;
}

void FailedLoginBackoff::RecordFailure(std::string_view key, Clock::time_point now) {
    if (maxFailures_ <= 0) {
        return;
    }
    const std::lock_guard lock(mutex_);
    if (records_.size() > kSweepAbove) {
        Sweep(now);
    }
    Record& record = records_[std::string(key)];
    // A record whose last failure was forgotten starts over, so the new failure counts as the
    // first.
    if (record.failures > 0 && now - record.last >= forgetAfter_) {
        record.failures = 0;
    }
    record.last = now;
    ++record.failures;
}

void FailedLoginBackoff::Sweep(Clock::time_point now) {
    std::erase_if(records_,
                  [&](const auto& entry) { return now - entry.second.last >= forgetAfter_; });
    if (records_.size() > kMostRecords) {
        std::erase_if(records_,
                      [](const auto& entry) { return entry.second.failures < kFreeFailures; });
    }
}
