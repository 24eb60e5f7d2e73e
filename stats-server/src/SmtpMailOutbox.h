#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "MailOutbox.h"
#include "OutboxFolder.h"
#include "RetrySchedule.h"
#include "SmtpDelivery.h"

// Sends the server's mail through a mail server off the request path: Send only writes the
// message into the queue folder (`queue` inside the operator's outbox), and a thread of its
// own hands the queue to the mail server, oldest first. While the mail server cannot be
// reached it tries again after a growing pause; a message it refuses, or one it could not be
// given for a day, goes to the outbox for the operator, as standard error says. What is still
// queued at a stop goes out after the next start; a delivered message leaves the queue, so it
// goes out once.
class SmtpMailOutbox final : public MailOutbox {
public:
    // Past this many queued messages new ones are refused, so that a flood of requests
    // cannot fill the disk while the mail server is away.
    static constexpr std::size_t kMaxQueued = 1000;

    // Starts sending what an earlier run left in the queue. `outbox` must outlive it.
    SmtpMailOutbox(SmtpSettings settings, OutboxFolder& outbox, std::size_t maxQueued = kMaxQueued,
                   std::chrono::seconds giveUpAfter = RetrySchedule::kGiveUpAfter);
    ~SmtpMailOutbox() override { Stop(); }
    SmtpMailOutbox(const SmtpMailOutbox&) = delete;
    SmtpMailOutbox& operator=(const SmtpMailOutbox&) = delete;

    bool Send(const std::string& to, const std::string& subject, const std::string& body) override;
    // Ends the sender, also in the middle of a delivery; the queue stays. Safe to call twice.
    void Stop();

    const std::filesystem::path& QueueFolder() const { return queue_.Folder(); }

private:
    void Run();
    // Hands the queue over; false when the mail server could not be reached.
    bool DeliverQueued();
    void Dequeued();
    void GiveUpOlderThan(std::int64_t storedBefore);
    void KeepForOperator(const OutboxFolder::Entry& message, const std::string& why);

    SmtpSettings settings_;
    OutboxFolder& outbox_;
    OutboxFolder queue_;
    std::size_t maxQueued_;
    std::chrono::seconds giveUpAfter_;
    std::atomic<bool> stop_ = false;
    SmtpDelivery delivery_;
    std::set<std::string> delivered_;  // sent, but their files would not go

    std::mutex mutex_;
    std::condition_variable wake_;
    std::size_t queued_ = 0;
    bool untried_ = false;  // messages queued since the last round
    std::thread sender_;    // last: it starts once the rest is ready
};
