#pragma once

#include <chrono>
#include <cstddef>

// What one client may ask of the HTTP side, and what it has to serve everyone.
struct HttpLimits {
    std::size_t maxBodyBytes = 1 << 20;
    // What the bodies of all requests held at once (read, or waiting for their handler) may
    // take beyond the first `smallBodyBytes` of each: a request that would go over it is
    // refused with 503, so that many clients together cannot exhaust memory either, while the
    // small requests of the protocol never meet it.
    std::size_t smallBodyBytes = 32 * 1024;
    std::size_t largeBodiesBytes = 16 << 20;
    // The request line and headers together: they live in each connection's own memory,
    // which is also its read and write buffer.
    std::size_t connectionMemoryBytes = 16 * 1024;
    std::size_t maxHeaders = 100;
    // From a connection's start (or its previous reply) until its request is whole.
    std::chrono::milliseconds requestDeadline = std::chrono::seconds(10);
    // Silence allowed while a request is read or a kept-alive connection waits for the next.
    unsigned idleSeconds = 5;
    unsigned connectionsPerAddress = 128;  // 0: no limit
    unsigned maxConnections = 4096;
    // Handlers mostly wait for the database or the network, not the processor.
    std::size_t handlerThreads = 32;
};
