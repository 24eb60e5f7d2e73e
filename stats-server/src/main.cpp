#include <curl/curl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "AccountDatabase.h"
#include "CommandLine.h"
#include "ListeningSocket.h"
#include "OutboxFolder.h"
#include "OutboxToken.h"
#include "PasswordHasher.h"
#include "SmtpMailOutbox.h"
#include "SocketActivation.h"
#include "StatsServer.h"
#include "ports/Clock.h"

namespace {

// Room for every connection the server takes besides its own files: the usual soft limit of
// 1,024 open files is below that.
void RaiseOpenFileLimit(rlim_t wanted) {
    rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Messages an earlier run queued for a mail server that is no longer configured: the
// operator finds them with the rest.
void MoveQueueToOutbox(OutboxFolder& outbox) {
    OutboxFolder queue(outbox.Folder() / "queue");
    for (const auto& message : queue.List()) {
        std::string error;
        if (!queue.MoveTo(message.name, outbox, error)) {
            std::cerr << "kestrovin-stats-server: the queued message " << message.name
                      << " stays in " << queue.Folder().string() << ": " << error << "\n";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* passwordVariable = std::getenv("KESTROVIN_SMTP_PASSWORD");
    const CommandLine::Result parsed = CommandLine::Parse(
        std::vector<std::string>(argv + 1, argv + argc),
        passwordVariable != nullptr ? std::optional<std::string>(passwordVariable) : std::nullopt);
    if (!parsed.options) {
        std::cerr << "kestrovin-stats-server: " << parsed.error << "\n"
                  << "Try kestrovin-stats-server --help.\n";
        return 2;
    }
    const CommandLineOptions& options = *parsed.options;
    if (options.help) {
        std::cout << CommandLine::Usage();
        return 0;
    }
    for (const auto& warning : parsed.warnings) {
        std::cerr << "kestrovin-stats-server: " << warning << "\n";
    }

    // Taken first: its variables must not reach anything the server starts.
    std::string activationError;
    const std::optional<int> inherited = SocketActivation::InheritedSocket(activationError);
    if (inherited && *inherited < 0) {
        std::cerr << "kestrovin-stats-server: " << activationError << "\n";
        return 1;
    }

    RaiseOpenFileLimit(options.settings.http.maxConnections + 256);
    // Before any thread: libcurl's set-up for the mail server is not thread-safe everywhere.
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // The stop signals are taken by sigwait below, never by a handler: blocked here, before
    // any thread starts, they stay blocked in every thread the server creates.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    if (options.stopWithParent) {
        // The desktop session's manager started it: its end is the session's, and a server
        // left behind would keep the port and the database after the user logged out.
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            return 0;  // the parent ended before the request took hold
        }
    }

    AccountDatabase database;
    std::string error;
    const bool postgres = AccountDatabase::IsPostgresUrl(options.database.string());
    if (!database.Open(options.database, error)) {
        // A database URL may hold a password: it is not repeated.
        std::cerr << "kestrovin-stats-server: cannot open the database "
                  << (postgres ? std::string("at the given URL") : options.database.string())
                  << ": " << error << "\n";
        return 1;
    }
    const PasswordHasher hasher;
    // Beside a database file, or in the current folder for a database elsewhere.
    OutboxFolder outbox(
        postgres ? std::filesystem::absolute("kestrovin-stats-outbox")
                 : OutboxFolder::BesideDatabase(std::filesystem::absolute(options.database)));
    std::optional<SmtpMailOutbox> smtp;
    if (options.smtp.url.empty()) {
        MoveQueueToOutbox(outbox);
    } else {
        smtp.emplace(options.smtp, outbox);
    }
    MailOutbox& mail = smtp ? static_cast<MailOutbox&>(*smtp) : outbox;
    StatsServer server(database, hasher, SystemClock::Instance(), mail, options.settings);
    const auto outboxToken =
        OutboxToken::LoadOrCreate(OutboxToken::FileFor(outbox.Folder()), error);
    if (outboxToken) {
        server.ShowOutbox(outbox, *outboxToken);
    } else {
        std::cerr << "kestrovin-stats-server: the outbox page stays off: " << error << "\n";
    }
    // A socket systemd listens on wins over --host and --port.
    const bool started = inherited ? server.StartOn(*inherited, error)
                                   : server.Start(options.host, options.port, error);
    if (!started) {
        std::cerr << "kestrovin-stats-server: " << error << "\n";
        return 1;
    }
    if (inherited) {
        std::cout << "Listening on " << ListeningSocket::HostOf(*inherited) << ":" << server.Port()
                  << " (the socket systemd handed over)\n";
    } else {
        std::cout << "Listening on " << options.host << ":" << server.Port() << "\n";
    }
    if (options.smtp.url.empty()) {
        std::cout << "Sends no mail: messages are kept in " << outbox.Folder().string()
                  << (outboxToken ? " (on this machine also at /outbox/" + *outboxToken + "/)" : "")
                  << std::endl;
    } else {
        std::cout << "Sends mail through " << options.smtp.url << ", queued in "
                  << smtp->QueueFolder().string() << "; messages it refuses are kept in "
                  << outbox.Folder().string() << std::endl;
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    if (smtp) {
        smtp->Stop();
    }
    std::cout << "Stopped." << std::endl;
    return 0;
}
