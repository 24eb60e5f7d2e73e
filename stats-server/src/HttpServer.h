#pragma once

#include <microhttpd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ConnectionDeadlines.h"
#include "HttpLimits.h"
#include "HttpReply.h"
#include "HttpRequest.h"
#include "WorkerPool.h"

// HTTP/1.1 on one listening socket, event-driven (libmicrohttpd with epoll): one thread reads
// and writes every connection, so idle and slow clients cost no more than their socket. A
// request, once whole and within the limits, goes to the handler on a worker thread while its
// connection is set aside; the reply goes out when the handler returns.
class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    // The answer to a request refused before its handler saw it (status 413, 415, 431 or
    // 503); the request has no body then.
    using Refusal = std::function<HttpReply(int status, const HttpRequest&)>;

    HttpServer(HttpLimits limits, Handler handler, Refusal refusal);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on host:port (port 0: any free one) and serves. `listening` learns the port
    // before the first request is taken. False with a reason when it cannot.
    bool Start(const std::string& host, int port, std::string& error,
               const std::function<void(int port)>& listening = {});
    // The same on a socket that already listens (handed over by systemd); the server owns it.
    bool StartOn(int listening, std::string& error,
                 const std::function<void(int port)>& onListening = {});
    int Port() const { return port_; }
    // Stops listening, finishes the requests whose handlers run and returns; safe twice.
    void Stop();

private:
    struct Request;

    static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url,
                                const char* method, const char* version, const char* upload,
                                std::size_t* uploadSize, void** state);
    static void OnCompleted(void* self, MHD_Connection* connection, void** state,
                            MHD_RequestTerminationCode why);
    static void OnConnection(void* self, MHD_Connection* connection, void** socketState,
                             MHD_ConnectionNotificationCode what);

    MHD_Result Begin(MHD_Connection* connection, const char* url, const char* method, void** state);
    // The status a request is refused with for its headers alone; 0 when none.
    int RefusalOf(const HttpRequest& request) const;
    MHD_Result TakeBody(Request& request, const char* upload, std::size_t* uploadSize);
    // What of a body of this size counts against the limit on large bodies together.
    std::size_t LargePart(std::size_t bodySize) const;
    MHD_Result Dispatch(MHD_Connection* connection, Request& request);
    void RunHandler(MHD_Connection* connection, Request& request);

    const HttpLimits limits_;
    Handler handler_;
    Refusal refusal_;
    ConnectionDeadlines deadlines_;
    std::unique_ptr<WorkerPool> workers_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::mutex handlersMutex_;
    std::condition_variable handlersDone_;
    std::atomic<std::size_t> largeBodyBytes_ = 0;  // what LargePart sums to over all requests
    int handlersRunning_ = 0;                      // handlers on a worker thread
    int inFlight_ = 0;  // requests handed to a handler whose reply is not out yet
};
