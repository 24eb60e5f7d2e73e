/*
 * Runs posted jobs on a fixed set of threads that share one locked deque: Post appends a job and
 * wakes one worker, which runs the front job unlocked.
 */
#include "WorkerPool.h"

WorkerPool::WorkerPool(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) {
        threads_.emplace_back([this](std::stop_token stop) { Work(stop); });
    }
}

WorkerPool::~WorkerPool() {
    for (std::jthread& thread : threads_) {
        thread.request_stop();
    }
    threads_.clear();
}

void WorkerPool::Post(std::function<void()> job) {
    {
        std::scoped_lock lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    posted_.notify_one();
}

void WorkerPool::Work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (true) {
        // A stop request ends the wait, but a worker leaves only once the deque is empty.
        posted_.wait(lock, stop, [this] { return !jobs_.empty(); });
        if (jobs_.empty()) {
            return;  // asked to stop, and nothing is left to run
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}
