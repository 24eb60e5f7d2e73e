/*
 * Queues mail as files in a queue folder and sends it from one background thread. Send stores a
 * message, counts it in queued_ and sets untried_. Run waits for that flag and lets DeliverQueued
 * walk the folder oldest first; after a failure it waits a pause from RetrySchedule before the
 * next round. Messages refused for good, or still unsent after giveUpAfter, are moved to the
 * outbox folder for the operator. mutex_ guards queued_ and untried_ and pairs with wake_, and
 * delivery itself runs without the lock.
 */
#include "SmtpMailOutbox.h"

#include <algorithm>
#include <ctime>
#include <iostream>

namespace {

constexpr const char* kProgram = "kestrovin-stats-server: ";

}  // namespace

SmtpMailOutbox::SmtpMailOutbox(SmtpSettings settings, OutboxFolder& outbox, std::size_t maxQueued,
                               std::chrono::seconds giveUpAfter)
    : settings_(std::move(settings)),
      outbox_(outbox),
      queue_(outbox.Folder() / "queue", settings_.from),
      maxQueued_(maxQueued),
      giveUpAfter_(giveUpAfter),
      delivery_(settings_, stop_) {
    // Messages left from an earlier run are counted and sent at once. The thread starts last, when
    // every member it uses is set.
    queued_ = queue_.List().size();
    untried_ = queued_ > 0;
    sender_ = std::thread([this] { Run(); });
}

bool SmtpMailOutbox::Send(const std::string& to, const std::string& subject,
                          const std::string& body) {
    std::scoped_lock lock(mutex_);
    // New mail is refused once maxQueued_ messages wait, which bounds the queue folder while the
    // mail server is unreachable.
    if (queued_ >= maxQueued_) {
        std::cerr << kProgram << "the message to " << to << " is refused: " << queued_
                  << " messages already wait for the mail server" << std::endl;
        return false;
    }
    std::string error;
    if (!queue_.Store(to, subject, body, error)) {
        std::cerr << kProgram << "the message to " << to << " could not be queued in "
                  << queue_.Folder().string() << ": " << error << std::endl;
        return false;
    }
    ++queued_;
    untried_ = true;
    wake_.notify_one();
    return true;
}

void SmtpMailOutbox::Stop() {
    {
        std::scoped_lock lock(mutex_);
        // Setting the flag under the lock means the sender cannot check it and then start waiting
        // after the notify has already passed.
        stop_ = true;
        wake_.notify_one();
    }
    if (sender_.joinable()) {
        sender_.join();
    }
}

void SmtpMailOutbox::Run() {
    int failures = 0;
    auto pauseEnds = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // Waits out the pause after a failure, which is none at first since pauseEnds starts as
        // now; only a stop ends it early.
        wake_.wait_until(lock, pauseEnds, [this] { return stop_.load(); });
        wake_.wait(lock, [this] { return stop_ || untried_; });
        if (stop_) {
            break;
        }
        untried_ = false;
        // The lock is let go while delivering, so Send is not held up by a slow mail server.
        lock.unlock();
        const bool reached = DeliverQueued();
        lock.lock();
        if (reached) {
            failures = 0;
        } else {
            pauseEnds = std::chrono::steady_clock::now() + RetrySchedule::DelayAfter(++failures);
            // The queue is tried again after the pause even when no new message arrives.
            untried_ = true;
        }
    }
}

bool SmtpMailOutbox::DeliverQueued() {
    std::vector<OutboxFolder::Entry> messages = queue_.List();
    std::reverse(messages.begin(), messages.end());  // oldest first
    for (const auto& message : messages) {
        if (stop_) {
            return true;
        }
        // Delivered messages whose file could not be removed are skipped, so none is sent twice;
        // they were already counted out.
        if (delivered_.contains(message.name)) {
            continue;
        }
        const auto text = queue_.Read(message.name);
        if (!text) {
            Dequeued();  // gone meanwhile, by the operator's hand
            continue;
        }
        std::string error;
        switch (delivery_.Deliver(message.to, *text, error)) {
            case SmtpDelivery::Outcome::Delivered:
                if (!queue_.Remove(message.name, error)) {
                    std::cerr << kProgram << "the delivered message " << message.name
                              << " stays in " << queue_.Folder().string() << ": " << error
                              << std::endl;
                    delivered_.insert(message.name);
                }
                Dequeued();
                break;
            case SmtpDelivery::Outcome::Refused:
                KeepForOperator(message, "the mail server refused it (" + error + ")");
                break;
            case SmtpDelivery::Outcome::Stopped:
                return true;
            case SmtpDelivery::Outcome::Failed:
                std::cerr << kProgram << "the mail server could not take the message to "
                          << message.to << " (" << error << "); the queue is tried again later"
                          << std::endl;
                // Example: with giveUpAfter at 24 hours, KeepForOperator is tried on each message
                // stored 86400 seconds or more ago, before the pause.
                GiveUpOlderThan(std::time(nullptr) - giveUpAfter_.count());
                return false;
        }
    }
    return true;
}

void SmtpMailOutbox::Dequeued() {
    std::scoped_lock lock(mutex_);
    // A file that cannot be read is counted out again at every round.
    if (queued_ > 0) {
        --queued_;
    }
}

void SmtpMailOutbox::GiveUpOlderThan(std::int64_t storedBefore) {
    for (const auto& message : queue_.List()) {
        if (message.storedAt <= storedBefore && !delivered_.contains(message.name)) {
            KeepForOperator(message, "it could not be delivered for too long");
        }
    }
}

void SmtpMailOutbox::KeepForOperator(const OutboxFolder::Entry& message, const std::string& why) {
    std::string error;
    // If the move fails, the message stays in the queue and is tried again in later rounds.
    if (queue_.MoveTo(message.name, outbox_, error)) {
        std::cerr << kProgram << "the message to " << message.to << " is not sent: " << why
                  << "; it is kept in " << outbox_.Folder().string() << std::endl;
        Dequeued();
    } else {
        std::cerr << kProgram << "the message to " << message.to << " is not sent: " << why
                  << "; it stays in " << queue_.Folder().string() << " (" << error << ")"
                  << std::endl;
    }
}
