#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

// One deadline for the whole of each request: a client that sends its request a byte at a time
// keeps the connection open however short the idle time-out, so every open connection is
// watched from its start (or its previous reply) until its request is whole, and one that is
// not whole in time is shut down. The time the handler and the reply take is not counted.
class ConnectionDeadlines {
public:
    explicit ConnectionDeadlines(std::chrono::milliseconds limit);
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    // A connection on socket `fd` was accepted; its first request's time starts.
    void Opened(int fd);
    // Its request is whole, or already answered: no deadline until Answered.
    void Received(int fd);
    // Its reply is out; the next request's time starts.
    void Answered(int fd);
    // Call before the socket is closed, so that it is never shut down once it is reused.
    void Closed(int fd);

private:
    struct Watch {
        std::chrono::steady_clock::time_point since;
        bool receiving = true;
    };

    void Sweep(std::stop_token stop);

    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable_any wakeUp_;
    std::unordered_map<int, Watch> connections_;
    std::jthread sweeper_;  // last: it stops before what it reads goes
};
