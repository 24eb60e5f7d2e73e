#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads that run jobs in the order they were posted. The server's handlers
// run here, so that one waiting for the database holds a thread of its own and never the
// thread that reads and writes the connections.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    // Runs the jobs already posted, then ends the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Post(std::function<void()> job);

private:
    void Work(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any posted_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::jthread> threads_;
};
