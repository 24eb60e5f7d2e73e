/*
 * Drives each request through libmicrohttpd's callbacks. OnRequest first builds a Request in Begin
 * and decides from the headers alone whether it is refused, then feeds body chunks to TakeBody. On
 * the final call it either queues a refusal or, in Dispatch, suspends the connection and hands the
 * request to a worker. When RunHandler resumes the connection, OnRequest is called again and
 * queues the reply, and OnCompleted frees the Request. handlersMutex_ guards the counts Stop waits
 * on, while largeBodyBytes_ is shared by all connections through LargePart.
 */
#include "HttpServer.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <optional>

#include "ListeningSocket.h"

struct HttpServer::Request {
    HttpRequest http;
    // The connection's socket, the key under which deadlines_ tracks it; -1 when libmicrohttpd
    // gives none.
    int fd = -1;
    // Set once the handler is posted, so the calls that follow do not post it again.
    bool dispatched = false;
    // The status it is refused with, once its body is over; that body is read and dropped, so
    // that a client which sends it whole before it reads gets the answer.
    int refusal = 0;
    std::optional<HttpReply> reply;  // the handler's, set on a worker thread
};

namespace {

int SocketOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info != nullptr ? info->connect_fd : -1;
}

std::string PeerAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) {
        return {};
    }
    const sockaddr* address = info->client_addr;
    const socklen_t length =
        address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) {
        return {};
    }
    return text;
}

MHD_Result AddField(void* fields, MHD_ValueKind, const char* key, std::size_t keySize,
                    const char* value, std::size_t valueSize) {
    // A field that arrives with a null value pointer is kept with an empty value.
    static_cast<HttpRequest::Fields*>(fields)->emplace_back(
        std::string(key, keySize), value != nullptr ? std::string(value, valueSize) : "");
    return MHD_YES;
}

MHD_Result Queue(MHD_Connection* connection, const HttpReply& reply) {
    // MUST_COPY gives the response its own copy of the body, so the reply may go once this
    // returns.
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) {
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    for (const auto& [name, value] : reply.headers) {
        MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    return queued;
}

// The declared body length; nothing when there is none or it is no number.
std::optional<std::uint64_t> ContentLength(const HttpRequest& request) {
    const std::string_view text = request.Header(MHD_HTTP_HEADER_CONTENT_LENGTH);
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // from_chars stops at the first non-digit, so "12abc" is rejected by the end check, and a sign
    // or space in front fails outright.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return length;
}

}  // namespace

HttpServer::HttpServer(HttpLimits limits, Handler handler, Refusal refusal)
    : limits_(limits),
      handler_(std::move(handler)),
      refusal_(std::move(refusal)),
      deadlines_(limits.requestDeadline) {}

HttpServer::~HttpServer() {
    Stop();
    workers_.reset();  // their threads end before what they use goes
}

bool HttpServer::Start(const std::string& host, int port, std::string& error,
                       const std::function<void(int port)>& onListening) {
    const int listening = ListeningSocket::Open(host, port, error);
    if (listening < 0) {
        return false;
    }
    if (!StartOn(listening, error, onListening)) {
        error = "cannot start serving on " + host + ":" + std::to_string(port);
        return false;
    }
    return true;
}

bool HttpServer::StartOn(int listening, std::string& error,
                         const std::function<void(int port)>& onListening) {
    // The port is read back from the socket, so a port of 0 given to Start is reported as the one
    // actually bound.
    port_ = ListeningSocket::PortOf(listening);
    if (onListening) {
        onListening(port_);
    }
    workers_ = std::make_unique<WorkerPool>(limits_.handlerThreads);
    // Suspend and resume must be allowed, because Dispatch parks each connection while its handler
    // runs.
    daemon_ = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
        nullptr, &HttpServer::OnRequest, this, MHD_OPTION_LISTEN_SOCKET, listening,
        MHD_OPTION_CONNECTION_LIMIT, limits_.maxConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        limits_.connectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.connectionMemoryBytes,
        MHD_OPTION_NOTIFY_COMPLETED, &HttpServer::OnCompleted, this, MHD_OPTION_NOTIFY_CONNECTION,
        &HttpServer::OnConnection, this, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        ::close(listening);
        error = "cannot start serving on the socket handed over";
        port_ = 0;
        return false;
    }
    return true;
}

void HttpServer::Stop() {
    if (daemon_ == nullptr) {
        return;
    }
    {
        // Set under the same lock that Dispatch checks it under, so no handler is counted after
        // Stop starts waiting.
        std::scoped_lock lock(handlersMutex_);
        stopping_ = true;
    }
    if (const MHD_socket listening = MHD_quiesce_daemon(daemon_); listening != MHD_INVALID_SOCKET) {
        ::close(listening);
    }
    {
        // A handler resumes its connection when it returns: every one must have, before the
        // connections go. Their replies get a moment to leave.
        std::unique_lock lock(handlersMutex_);
        handlersDone_.wait(lock, [this] { return handlersRunning_ == 0; });
        handlersDone_.wait_for(lock, std::chrono::seconds(5), [this] { return inFlight_ == 0; });
    }
    // Only after both waits is the daemon stopped; daemon_ is then cleared, so a second Stop
    // returns at once.
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

MHD_Result HttpServer::OnRequest(void* self, MHD_Connection* connection, const char* url,
                                 const char* method, const char*, const char* upload,
                                 std::size_t* uploadSize, void** state) {
    auto& server = *static_cast<HttpServer*>(self);
    // A null state marks the first call of a request, made once its headers are in.
    if (*state == nullptr) {
        return server.Begin(connection, url, method, state);
    }
    Request& request = *static_cast<Request*>(*state);
    // A nonzero size is a body chunk; the call with zero that follows means the body is over.
    if (*uploadSize > 0) {
        return server.TakeBody(request, upload, uploadSize);
    }
    // A reply exists only after RunHandler has resumed the connection, so this is the call that
    // sends it.
    if (request.reply) {
        return Queue(connection, *request.reply);
    }
    if (request.refusal != 0) {
        // A refused request never reaches Dispatch, so its receipt is reported to deadlines_ here.
        server.deadlines_.Received(request.fd);
        return Queue(connection, server.refusal_(request.refusal, request.http));
    }
    return request.dispatched ? MHD_YES : server.Dispatch(connection, request);
}

MHD_Result HttpServer::Begin(MHD_Connection* connection, const char* url, const char* method,
                             void** state) {
    auto* request = new Request;  // OnCompleted deletes it
    *state = request;
    request->fd = SocketOf(connection);
    HttpRequest& http = request->http;
    http.method = method;
    http.path = url;
    http.peerAddress = PeerAddress(connection);
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, AddField, &http.headers);
    MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, AddField, &http.query);
    // Deciding the refusal before any body arrives lets TakeBody drop the body instead of storing
    // it.
    request->refusal = RefusalOf(http);
    return MHD_YES;
}

int HttpServer::RefusalOf(const HttpRequest& request) const {
    // The checks run in this order, so a request that breaks several limits gets the first status.
    // A missing or unreadable Content-Length passes the last check, and the body is measured by
    // TakeBody instead.
    if (request.headers.size() > limits_.maxHeaders) {
        return MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE;
    }
    const std::string_view encoding = request.Header(MHD_HTTP_HEADER_CONTENT_ENCODING);
    // Only "identity", in any case, passes; a header that is present but empty is refused too.
    if (request.HasHeader(MHD_HTTP_HEADER_CONTENT_ENCODING) &&
        !(encoding.size() == 8 && ::strncasecmp(encoding.data(), "identity", 8) == 0)) {
        // No request of this server needs a compressed body, and a small one can unpack to
        // far more than the body limit.
        return MHD_HTTP_UNSUPPORTED_MEDIA_TYPE;
    }
    if (ContentLength(request).value_or(0) > limits_.maxBodyBytes) {
        return MHD_HTTP_CONTENT_TOO_LARGE;
    }
    return 0;
}

MHD_Result HttpServer::TakeBody(Request& request, const char* upload, std::size_t* uploadSize) {
    const std::size_t size = *uploadSize;
    *uploadSize = 0;
    if (request.refusal != 0) {
        return MHD_YES;
    }
    std::string& body = request.http.body;
    // Only the growth of the large part is charged: with 32 KiB counted as small, a 30 KiB body
    // that takes 4 KiB more charges 2 KiB.
    const std::size_t large = LargePart(body.size() + size) - LargePart(body.size());
    if (body.size() + size > limits_.maxBodyBytes) {
        // A body without a declared length (chunked) counts as it arrives.
        request.refusal = MHD_HTTP_CONTENT_TOO_LARGE;
    } else if (largeBodyBytes_.fetch_add(large) + large > limits_.largeBodiesBytes) {
        // fetch_add returned the total before this chunk; on overflow only this chunk's charge is
        // taken back.
        largeBodyBytes_ -= large;
        request.refusal = MHD_HTTP_SERVICE_UNAVAILABLE;
    } else {
        body.append(upload, size);
        return MHD_YES;
    }
    // The body's earlier charge is returned and its memory freed. Its size is then 0, so
    // OnCompleted subtracts nothing more for it.
    largeBodyBytes_ -= LargePart(body.size());
    std::string().swap(body);
    return MHD_YES;
}

std::size_t HttpServer::LargePart(std::size_t bodySize) const {
    return bodySize > limits_.smallBodyBytes ? bodySize - limits_.smallBodyBytes : 0;
}

MHD_Result HttpServer::Dispatch(MHD_Connection* connection, Request& request) {
    {
        std::scoped_lock lock(handlersMutex_);
        if (stopping_) {
            // Returning MHD_NO once stopping lets libmicrohttpd close the connection instead of
            // starting a handler.
            return MHD_NO;
        }
        ++handlersRunning_;
        ++inFlight_;
    }
    request.dispatched = true;
    deadlines_.Received(request.fd);
    // Suspending keeps libmicrohttpd from calling back for this connection until RunHandler
    // resumes it, which the posted task relies on while it holds a reference to the Request.
    MHD_suspend_connection(connection);
    workers_->Post([this, connection, &request] { RunHandler(connection, request); });
    return MHD_YES;
}

void HttpServer::RunHandler(MHD_Connection* connection, Request& request) {
    try {
        request.reply = handler_(request.http);
    } catch (...) {
        // Any exception from the handler becomes a 500 reply, so the connection is still resumed
        // and the counts still fall.
        request.reply = HttpReply{500, "text/plain; charset=utf-8", "Internal server error\n", {}};
    }
    MHD_resume_connection(connection);  // from here on the request may be gone
    // Notified under the lock: once Stop sees the count at 0, no worker touches the server.
    std::scoped_lock lock(handlersMutex_);
    --handlersRunning_;
    handlersDone_.notify_all();
}

void HttpServer::OnCompleted(void* self, MHD_Connection*, void** state,
                             MHD_RequestTerminationCode) {
    auto& server = *static_cast<HttpServer*>(self);
    // The unique_ptr deletes the Request on every path out, and the state is cleared so it is not
    // freed twice.
    const std::unique_ptr<Request> request(static_cast<Request*>(*state));
    *state = nullptr;
    if (request == nullptr) {
        return;
    }
    server.deadlines_.Answered(request->fd);
    server.largeBodyBytes_ -= server.LargePart(request->http.body.size());
    // Only dispatched requests were counted in inFlight_, so only they are taken off and Stop
    // woken.
    if (request->dispatched) {
        std::scoped_lock lock(server.handlersMutex_);
        --server.inFlight_;
        server.handlersDone_.notify_all();
    }
}

void HttpServer::OnConnection(void* self, MHD_Connection* connection, void** socketState,
                              MHD_ConnectionNotificationCode what) {
    auto& server = *static_cast<HttpServer*>(self);
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
        const int fd = SocketOf(connection);
        // A reply leaves at once: a client that delays its acknowledgements would otherwise
        // wait for them on every kept-alive request.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // The fd is also kept in the socket state, stored plus one so that socket 0 is not
        // mistaken for an unset state: fd 0 is kept as 1, and Closed gets 0 back.
        server.deadlines_.Opened(fd);
        *socketState = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
    } else if (*socketState != nullptr) {
        server.deadlines_.Closed(static_cast<int>(reinterpret_cast<std::intptr_t>(*socketState)) -
                                 1);
    }
}
