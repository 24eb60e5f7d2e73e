/*
 * Connects the account database, mailer and page builders to an HTTP server. The constructor
 * builds the shared context and hands HttpServer two callbacks: Answer for parsed requests and
 * Refuse for requests it rejects. AddRoutes fills the router that Answer consults. Client posts to
 * /server.php go to the action dispatcher, and page requests go to WebPages or PasswordPages,
 * whose replies Send turns into HTTP replies. ShowOutbox adds one more route that serves the mail
 * outbox only to loopback clients presenting the token in the path. Start or StartOn begin
 * serving, and the listening address fills the public URL when the settings left it empty.
 */
#include "StatsServer.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>
#include <strings.h>

#include <csignal>
#include <set>

#include "ListeningSocket.h"

namespace {

constexpr const char* kPlainText = "text/plain; charset=utf-8";

// Carries a page's status, content type and body over unchanged and adds no headers.
HttpReply Send(const WebReply& reply) {
    return {reply.status, reply.contentType, reply.body, {}};
}

// Permanent redirect: the Location header carries the target, and a short plain-text body names it
// for clients that do not follow it.
HttpReply Redirect(const std::string& to) {
    return {301, kPlainText, "Moved to " + to + "\n", {{"Location", to}}};
}

// Plain-text body for a refused request; a status not listed still gets one, e.g. 408 gives "Error
// 408".
std::string StatusLine(int status) {
    switch (status) {
        case 400:
            return "400 Bad Request\n";
        case 405:
            return "405 Method Not Allowed\n";
        case 413:
            return "413 Payload Too Large\n";
        case 414:
            return "414 URI Too Long\n";
        case 415:
            return "415 Unsupported Media Type\n";
        case 431:
            return "431 Request Header Fields Too Large\n";
        case 503:
            return "503 Service Unavailable\n";
        default:
            return "Error " + std::to_string(status) + "\n";
    }
}

// Lengths are compared first because CRYPTO_memcmp needs equal sizes. It then compares every byte
// in a time that does not depend on where the first difference lies, so response timing tells
// nothing about how much of a guessed token was right.
bool SameToken(std::string_view given, const std::string& token) {
    return given.size() == token.size() &&
           CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

}  // namespace

// Members are initialised in declaration order, and these initialisers rely on it: logins_ reads
// settings_, context_ holds references to settings_ and logins_, and the page builders take
// context_. Both lambdas capture this, so the object must stay where it was built; the deleted
// copy operations also suppress the implicit moves.
StatsServer::StatsServer(AccountDatabase& database, const PasswordHasher& hasher,
                         const Clock& clock, MailOutbox& mail, ServerSettings settings)
    : settings_(std::move(settings)),
      logins_(settings_.logins),
      context_{database, hasher, clock, mail, settings_, logins_},
      dispatcher_(context_),
      pages_(context_),
      passwordPages_(context_),
      http_(
          settings_.http, [this](const HttpRequest& request) { return Answer(request); },
          [this](int status, const HttpRequest& request) { return Refuse(status, request); }) {
    AddRoutes();
}

void StatsServer::AddRoutes() {
    using Groups = std::smatch;
    // The client's requests.
    routes_.Post("/server.php", [this](const HttpRequest& request, const Groups&) {
        // Under HTTP/1.1 a request with neither header has an empty body, so it is refused with
        // 400 instead of reaching the dispatcher as an empty action.
        if (!request.HasHeader("Content-Length") && !request.HasHeader("Transfer-Encoding")) {
            return HttpReply{400, kPlainText, "Incomplete request\n", {}};
        }
        // The dispatcher reads the raw body and chooses the HTTP status as well as the text; the
        // reply is always plain text.
        const ActionReply reply = dispatcher_.Handle(request.body, request.peerAddress);
        return HttpReply{reply.httpStatus, kPlainText, reply.body, {}};
    });
    // A GET on the client endpoint gets 405, with the Allow header that HTTP expects on that
    // status.
    routes_.Get("/server.php", [](const HttpRequest&, const Groups&) {
        return HttpReply{405, kPlainText, "Send requests with POST.\n", {{"Allow", "POST"}}};
    });

    routes_.Get("/", [this](const HttpRequest&, const Groups&) { return Send(pages_.Home()); });
    routes_.Get(R"(/stats/users/(\d+)/)", [this](const HttpRequest&, const Groups& groups) {
        return Send(pages_.AccountStatistics(groups[1].str()));
    });
    // A section path without its trailing slash, e.g. /wiki or /stats/users/7, gets a 301 to the
    // same path plus "/", the form the page routes match.
    routes_.Get(
        R"(/(stats/users/\d+|downloads|wiki|dynimg|rgb|forum|computers|password))",
        [](const HttpRequest& request, const Groups&) { return Redirect(request.path + "/"); });
    // Any name without a slash gets this far; KeyboardImage does the strict name check.
    routes_.Get(R"(/keyboard-images/([^/]+))", [this](const HttpRequest&, const Groups& groups) {
        return Send(pages_.KeyboardImage(groups[1].str()));
    });
    routes_.Get("/downloads/",
                [this](const HttpRequest&, const Groups&) { return Send(pages_.Downloads()); });
    routes_.Get("/wiki/",
                [this](const HttpRequest&, const Groups&) { return Send(pages_.Wiki()); });
    routes_.Get("/dynimg/",
                [this](const HttpRequest&, const Groups&) { return Send(pages_.DynamicImages()); });
    // The dot is escaped, so only digits followed by ".svg" match; e.g. /dynimg/42.svg passes
    // "42".
    routes_.Get(R"(/dynimg/(\d+)\.svg)", [this](const HttpRequest&, const Groups& groups) {
        return Send(pages_.DynamicImage(groups[1].str()));
    });
    routes_.Get("/rgb/",
                [this](const HttpRequest&, const Groups&) { return Send(pages_.RgbMap()); });
    routes_.Get("/forum/",
                [this](const HttpRequest&, const Groups&) { return Send(pages_.Forum()); });
    // Opening the mailed link only shows the new password; its button confirms it.
    routes_.Get(R"(/confirm-password/([0-9a-f]+))",
                [this](const HttpRequest&, const Groups& groups) {
                    return Send(passwordPages_.ConfirmationForm(groups[1].str()));
                });
    routes_.Post(R"(/confirm-password/([0-9a-f]+))",
                 [this](const HttpRequest&, const Groups& groups) {
                     return Send(passwordPages_.Confirm(groups[1].str()));
                 });
    routes_.Get("/password/", [this](const HttpRequest&, const Groups&) {
        return Send(passwordPages_.ChangeForm());
    });
    routes_.Post("/password/", [this](const HttpRequest& request, const Groups&) {
        return Send(
            passwordPages_.Change(request.FormValue("username"), request.FormValue("old_password"),
                                  request.FormValue("new_password"),
                                  request.FormValue("new_password_again"), request.peerAddress));
    });
    routes_.Get("/computers/", [this](const HttpRequest&, const Groups&) {
        return Send(pages_.AddComputerForm());
    });
    // The field names are those of the inputs in AddComputerForm: account, password and computer.
    routes_.Post("/computers/", [this](const HttpRequest& request, const Groups&) {
        return Send(pages_.AddComputer(request.FormValue("account"), request.FormValue("password"),
                                       request.FormValue("computer"), request.peerAddress));
    });
}

// A request the router matched is answered as its handler built it; only unmatched requests reach
// the checks below.
HttpReply StatsServer::Answer(const HttpRequest& request) const {
    if (auto reply = routes_.Route(request)) {
        return *std::move(reply);
    }
    // The transparent comparator std::less<> allows heterogeneous lookup of the method text.
    static const std::set<std::string, std::less<>> kMethods = {
        "GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"};
    // An unmatched request with a method outside the standard ones is malformed (400), while a
    // known method on an unknown path is a 404; e.g. PUT /nowhere gives 404 and BREW /nowhere
    // gives 400.
    if (!kMethods.contains(request.method)) {
        return Refuse(400, request);
    }
    HttpReply notFound = Send(pages_.NotFound());
    // The status is set here whatever NotFound's page carries, so this reply is always 404.
    notFound.status = 404;
    return notFound;
}

HttpReply StatsServer::Refuse(int status, const HttpRequest& request) const {
    // Only the client endpoint gets its own wording for an oversized body; every other refusal
    // uses StatusLine.
    if (status == 413 && request.path == "/server.php") {
        return {413, kPlainText, "Request too large\n", {}};
    }
    return {status, kPlainText, StatusLine(status), {}};
}

void StatsServer::ShowOutbox(const OutboxFolder& outbox, const std::string& token) {
    // Group 1 holds everything after /outbox; the folder is captured by reference, so it must
    // outlive the server, and the token by copy.
    routes_.Get(R"(/outbox(/.*)?)",
                [this, &outbox, token](const HttpRequest& request, const std::smatch& groups) {
                    return AnswerOutbox(outbox, token, request,
                                        std::string_view(request.path).substr(groups.position(1)));
                });
}

HttpReply StatsServer::AnswerOutbox(const OutboxFolder& outbox, const std::string& token,
                                    const HttpRequest& request, std::string_view rest) const {
    // The messages hold confirmation links: whoever reads them can change a password. A proxy
    // in front would make every visitor look local, and a page that a foreign name reaches
    // (DNS rebinding) is not opened by the operator's own browser.
    if (!IsLoopbackPeer(request.peerAddress) || !IsLoopbackHost(request.Header("Host")) ||
        request.HasHeader("Forwarded") || request.HasHeader("X-Forwarded-For")) {
        return {403, kPlainText, "The outbox is shown only on the server's own machine.\n", {}};
    }
    // rest: "/TOKEN", "/TOKEN/" or "/TOKEN/NAME".
    const std::size_t end = std::min(rest.find('/', 1), rest.size());
    // A rest shorter than two characters holds no token. A wrong token gets the same 404 page as a
    // path that does not exist, not a 403.
    if (rest.size() < 2 || !SameToken(rest.substr(1, end - 1), token)) {
        return Send(pages_.NotFound());
    }
    // The min keeps the start within rest when end already equals its size.
    const std::string_view name = rest.substr(std::min(end + 1, rest.size()));
    // No slash after the token, e.g. rest "/abc": redirect to the path plus "/". The listing's
    // links are relative and need that slash to resolve under the token.
    if (end == rest.size()) {
        return Redirect(request.path + "/");
    }
    if (name.empty()) {
        return Send(pages_.Outbox(outbox));
    }
    // Message names are single path segments; anything deeper is not a message.
    if (name.find('/') != std::string_view::npos) {
        return Send(pages_.NotFound());
    }
    return Send(pages_.OutboxMessage(outbox, name));
}

bool StatsServer::IsLoopbackPeer(std::string_view address) {
    if (address.starts_with("::ffff:")) {
        address.remove_prefix(7);
    }
    if (address == "::1") {
        return true;
    }
    in_addr ipv4 = {};
    const std::string text(address);
    return inet_pton(AF_INET, text.c_str(), &ipv4) == 1 && (ntohl(ipv4.s_addr) >> 24) == 127;
}

bool StatsServer::IsLoopbackHost(std::string_view host) {
    // A bracketed IPv6 literal, e.g. "[::1]:8080", passes only if the brackets hold exactly ::1
    // and nothing but an optional colon-led port follows.
    if (host.starts_with("[")) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && !after.starts_with(":")) {
            return false;
        }
        return host.substr(1, close - 1) == "::1";
    }
    // Without brackets, everything from the first colon on is treated as a port; e.g.
    // "LocalHost:80" leaves "LocalHost", which matches case-insensitively.
    const std::string_view name = host.substr(0, host.find(':'));
    if (name.size() == 9 && ::strncasecmp(name.data(), "localhost", 9) == 0) {
        return true;
    }
    in_addr ipv4 = {};
    const std::string text(name);
    return inet_pton(AF_INET, text.c_str(), &ipv4) == 1 && (ntohl(ipv4.s_addr) >> 24) == 127;
}

bool StatsServer::Start(const std::string& host, int port, std::string& error) {
    // A client that goes away in the middle of a reply must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // The callback receives the port actually bound, which differs from the argument when port is
    // 0.
    return http_.Start(host, port, error,
                       [this, &host](int listeningPort) { NoteListening(host, listeningPort); });
}

bool StatsServer::StartOn(int listening, std::string& error) {
    std::signal(SIGPIPE, SIG_IGN);
    // The host is read from the inherited socket itself, because no host option applies to it.
    const std::string host = ListeningSocket::HostOf(listening);
    return http_.StartOn(listening, error,
                         [this, &host](int listeningPort) { NoteListening(host, listeningPort); });
}

void StatsServer::NoteListening(const std::string& host, int port) {
    // A public URL from the settings is kept; only an empty one is derived here.
    if (!settings_.publicUrl.empty()) {
        return;
    }
    const bool anyAddress = host == "0.0.0.0" || host == "::" || host.empty();
    const std::string name = anyAddress                            ? std::string("localhost")
                             : host.find(':') != std::string::npos ? "[" + host + "]"
                                                                   : host;
    settings_.publicUrl = "http://" + name + ":" + std::to_string(port);
}
