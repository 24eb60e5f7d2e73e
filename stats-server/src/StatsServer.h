#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "AccountDatabase.h"
#include "ActionContext.h"
#include "ActionDispatcher.h"
#include "HttpRouter.h"
#include "HttpServer.h"
#include "MailOutbox.h"
#include "OutboxFolder.h"
#include "PasswordHasher.h"
#include "PasswordPages.h"
#include "WebPages.h"
#include "ports/Clock.h"

// The HTTP side of the server: /server.php for the client's requests and the web pages. The
// database, hasher, clock and outbox belong to the caller and must outlive the server.
class StatsServer {
public:
    static constexpr std::size_t kMaxBodyBytes = HttpLimits{}.maxBodyBytes;

    StatsServer(AccountDatabase& database, const PasswordHasher& hasher, const Clock& clock,
                MailOutbox& mail, ServerSettings settings);
    StatsServer(const StatsServer&) = delete;
    StatsServer& operator=(const StatsServer&) = delete;

    // Listens on host:port (port 0: any free port) and serves on threads of its own until
    // Stop. Returns false with a reason when the address cannot be used.
    bool Start(const std::string& host, int port, std::string& error);
    // The same on a socket that already listens (handed over by systemd); the server owns it.
    bool StartOn(int listening, std::string& error);
    // Serves the messages kept in `outbox` at /outbox/TOKEN/, to browsers on this machine
    // only. Call before Start; the folder must outlive the server.
    void ShowOutbox(const OutboxFolder& outbox, const std::string& token);
    // Whether a peer address (numeric, as the connection reports it) is this machine's
    // loopback.
    static bool IsLoopbackPeer(std::string_view address);
    // Whether a Host header names this machine's loopback: localhost, 127.x.y.z or [::1],
    // with or without a port.
    static bool IsLoopbackHost(std::string_view host);

    // The port it listens on, once started.
    int Port() const { return http_.Port(); }
    // Stops listening, lets running requests finish and returns; safe to call twice.
    void Stop() { http_.Stop(); }

private:
    // Where users reach the server, unless --public-url said so: from the address it listens on.
    void NoteListening(const std::string& host, int port);

    void AddRoutes();
    HttpReply Answer(const HttpRequest& request) const;
    HttpReply Refuse(int status, const HttpRequest& request) const;
    HttpReply AnswerOutbox(const OutboxFolder& outbox, const std::string& token,
                           const HttpRequest& request, std::string_view rest) const;

    ServerSettings settings_;
    LoginGuard logins_;
    ActionContext context_;
    ActionDispatcher dispatcher_;
    WebPages pages_;
    PasswordPages passwordPages_;
    HttpRouter routes_;
    HttpServer http_;  // last: it stops before what its handlers use goes
};
