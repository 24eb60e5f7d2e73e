#include "ConnectionDeadlines.h"

#include <sys/socket.h>

#include <algorithm>

ConnectionDeadlines::ConnectionDeadlines(std::chrono::milliseconds limit)
    : limit_(limit), sweeper_([this](std::stop_token stop) { Sweep(stop); }) {}

void ConnectionDeadlines::Opened(int fd) {
    std::scoped_lock lock(mutex_);
    connections_[fd] = {std::chrono::steady_clock::now(), true};
}

void ConnectionDeadlines::Received(int fd) {
    std::scoped_lock lock(mutex_);
    if (const auto found = connections_.find(fd); found != connections_.end()) {
        found->second.receiving = false;
    }
}

void ConnectionDeadlines::Answered(int fd) {
    std::scoped_lock lock(mutex_);
    if (const auto found = connections_.find(fd); found != connections_.end()) {
        found->second = {std::chrono::steady_clock::now(), true};
    }
}

void ConnectionDeadlines::Closed(int fd) {
    std::scoped_lock lock(mutex_);
    connections_.erase(fd);
}

void ConnectionDeadlines::Sweep(std::stop_token stop) {
    // A few looks per deadline: a connection is cut at most a quarter of it late.
    const auto interval = std::min<std::chrono::milliseconds>(limit_ / 4, std::chrono::seconds(1));
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        wakeUp_.wait_for(lock, stop, interval, [] { return false; });
        const auto now = std::chrono::steady_clock::now();
        for (auto& [fd, watch] : connections_) {
            if (watch.receiving && now - watch.since > limit_) {
                // The server's own loop sees the end of the connection and closes it; the
                // socket stays open until then, and Closed comes first.
                ::shutdown(fd, SHUT_RDWR);
                watch.receiving = false;
            }
        }
    }
}
