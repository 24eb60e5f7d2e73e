// kestrovin-skeld-load: skelds per second, latency and exact totals of the reference server
// under many concurrent clients. Without --server it starts the server itself, in this
// process, on a free loopback port with a database in a temporary folder (or --db).
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AccountDatabase.h"
#include "NumberText.h"
#include "OutboxFolder.h"
#include "PasswordHasher.h"
#include "SkeldLoad.h"
#include "StatsServer.h"
#include "ports/Clock.h"
#include "support/TempFolder.h"

namespace {

// Shown on standard output for --help or -h as the sole argument. Shown on standard error, with
// exit 2, whenever Parse rejects the arguments.
constexpr const char* kUsage =
    "Usage: kestrovin-skeld-load [--accounts N] [--clients M] [--seconds S] [--keep-alive]\n"
    "                            [--server HOST:PORT[,HOST:PORT...] |\n"
    "                             [--db LOCATION] [--no-credential-cache]]\n"
    "  --accounts N            accounts registered, at least M (default 50)\n"
    "  --clients M             concurrent clients (default 50)\n"
    "  --seconds S             how long the clients skeld (default 10)\n"
    "  --keep-alive            each client keeps its connection from skeld to skeld\n"
    "                          (default: a new connection for each, as the client makes)\n"
    "  --server HOST:PORT,...  running servers (of one database), sent to in turn; otherwise\n"
    "                          one is started in this process\n"
    "  --db LOCATION           the started server's database: a SQLite file or a\n"
    "                          postgresql:// URL (default: a file in a temporary folder)\n"
    "  --no-credential-cache   the started server checks every password with PBKDF2\n"
    "  --help                  show this text\n";

// server holds the raw --server text, which Parse splits into load.servers. database and noCache
// only configure the server started in this process.
struct Options {
    SkeldLoad::Settings load;
    std::string server;
    std::string database;
    bool noCache = false;
};

// Accepts 1 to 1,000,000. It serves for counts, seconds and ports alike, so port 0 is refused for
// a given server.
std::optional<int> PositiveNumber(const std::string& text) {
    const auto value = NumberText::ParseInteger(text);
    if (!value || *value < 1 || *value > 1'000'000) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// Value-less flags are handled first, and every other name takes the next word as its value, so
// such a name in last place fails. The number is checked before the name is looked at: --clients x
// fails as a bad number, and --bogus 5 fails as unknown. accounts ≥ clients is left to
// SkeldLoad::Run.
std::optional<Options> Parse(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--no-credential-cache") {
            options.noCache = true;
            continue;
        }
        if (name == "--keep-alive") {
            options.load.keepAlive = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (name == "--server") {
            options.server = value;
            continue;
        }
        if (name == "--db") {
            options.database = value;
            continue;
        }
        const auto number = PositiveNumber(value);
        if (!number) {
            return std::nullopt;
        }
        if (name == "--accounts") {
            options.load.accounts = *number;
        } else if (name == "--clients") {
            options.load.clients = *number;
        } else if (name == "--seconds") {
            options.load.duration = std::chrono::seconds(*number);
        } else {
            return std::nullopt;
        }
    }
    if (!options.server.empty()) {
        // --db and --no-credential-cache only describe the server this program would start, so
        // combining either with --server is refused.
        if (options.noCache || !options.database.empty()) {
            return std::nullopt;
        }
        std::size_t start = 0;
        // Splits on commas, and the <= bound makes a trailing comma produce an empty address,
        // which fails. The port follows the last colon: "h1:8080,h2:8081" gives two servers, and
        // "::1:8080" keeps "::1" as the host.
        while (start <= options.server.size()) {
            const std::size_t comma =
                std::min(options.server.find(',', start), options.server.size());
            const std::string address = options.server.substr(start, comma - start);
            const std::size_t colon = address.rfind(':');
            const auto port = colon == std::string::npos
                                  ? std::nullopt
                                  : PositiveNumber(address.substr(colon + 1));
            if (!port) {
                return std::nullopt;
            }
            options.load.servers.push_back({address.substr(0, colon), *port});
            start = comma + 1;
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (argv[1] == std::string("--help") || argv[1] == std::string("-h"))) {
        std::cout << kUsage;
        return 0;
    }
    const auto options = Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    // A copy, so that the address of the in-process server can replace the parsed list.
    SkeldLoad::Settings load = options->load;

    // The server of this run, when none was given: the same parts as the program's own.
    TempFolder folder;
    AccountDatabase database;
    const PasswordHasher hasher;
    OutboxFolder outbox(folder / "outbox");
    // Declared after the folder, database, hasher and outbox, so the server is destroyed before
    // the parts it was given.
    std::unique_ptr<StatsServer> server;
    if (options->server.empty()) {
        std::string error;
        const std::string location =
            options->database.empty() ? (folder / "stats.sqlite").string() : options->database;
        if (!database.Open(location, error)) {
            std::cerr << "kestrovin-skeld-load: cannot open the database: " << error << "\n";
            return 1;
        }
        ServerSettings settings;
        if (options->noCache) {
            // A zero lifetime turns the credential cache off, so every skeld's password is checked
            // with PBKDF2.
            settings.logins.cacheLifetime = std::chrono::seconds::zero();
        }
        server = std::make_unique<StatsServer>(database, hasher, SystemClock::Instance(), outbox,
                                               settings);
        // Port 0 lets the system pick a free loopback port. Port() then reports it as the single
        // server the load is sent to.
        if (!server->Start("127.0.0.1", 0, error)) {
            std::cerr << "kestrovin-skeld-load: cannot start the server: " << error << "\n";
            return 1;
        }
        load.servers = {{"127.0.0.1", server->Port()}};
    }

    std::cout << "Server";
    for (const SkeldLoad::Address& address : load.servers) {
        std::cout << " " << address.host << ":" << address.port;
    }
    const bool postgres = AccountDatabase::IsPostgresUrl(options->database);
    std::cout << (!options->server.empty() ? " (given"
                  : postgres               ? " (PostgreSQL, in this process"
                                           : " (SQLite, in this process")
              << (options->noCache ? ", no credential cache)" : ")") << "; " << load.accounts
              << " accounts, " << load.clients << " clients"
              << (load.keepAlive ? " keeping their connections, " : ", ") << load.duration.count()
              << " s\n";
    const SkeldLoad::Report report = SkeldLoad(load).Run();
    if (server) {
        // Stopped once the run has finished, before the report is printed.
        server->Stop();
    }
    if (!report.error.empty()) {
        std::cerr << "kestrovin-skeld-load: " << report.error << "\n";
        return 1;
    }
    // Throughput counts accepted skelds only, over the measured time, which includes the last
    // requests that ran past the deadline.
    std::printf("accepted %lld skelds in %.1f s: %.1f skelds/s\n",
                static_cast<long long>(report.accepted), report.seconds,
                static_cast<double>(report.accepted) / report.seconds);
    std::printf("latency p50 %.1f ms, p90 %.1f ms, p99 %.1f ms\n", report.p50Ms, report.p90Ms,
                report.p99Ms);
    std::printf("refused %lld, unanswered %lld; totals checked for %d accounts: %s\n",
                static_cast<long long>(report.refused), static_cast<long long>(report.unanswered),
                report.accountsChecked, report.mismatches.empty() ? "all exact" : "MISMATCH");
    if (!report.firstFailure.empty()) {
        std::printf("first skeld not accepted: \"%s\"\n", report.firstFailure.c_str());
    }
    for (const std::string& line : report.mismatches) {
        std::printf("  %s\n", line.c_str());
    }
    // Success needs exact totals and no refused or unanswered skeld at all. Anything else exits 1,
    // as setup failures do.
    return report.mismatches.empty() && report.refused == 0 && report.unanswered == 0 ? 0 : 1;
}
