#include "CommandLine.h"

#include "NumberText.h"

namespace {

constexpr std::int64_t kMaxThrottleSeconds = 366LL * 24 * 3600;
constexpr std::int64_t kMaxFailedLogins = 1'000'000;
constexpr std::int64_t kMaxConnectionsPerAddress = 1'000'000;

bool HasControlCharacter(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace

CommandLine::Result CommandLine::Parse(const std::vector<std::string>& arguments) {
    CommandLineOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        if (const std::size_t equals = name.find('=');
            name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--stop-with-parent") {
            options.stopWithParent = true;
            continue;
        }
        if (name != "--db" && name != "--port" && name != "--host" && name != "--newest-version" &&
            name != "--throttle-seconds" && name != "--public-url" && name != "--smtp-url" &&
            name != "--mail-from" && name != "--smtp-user" && name != "--smtp-password" &&
            name != "--failed-logins-per-account" && name != "--failed-logins-per-address" &&
            name != "--credential-cache-seconds" && name != "--connections-per-address") {
            return {std::nullopt, "unknown option " + name};
        }
        if (!value) {
            if (i + 1 == arguments.size()) {
                return {std::nullopt, name + " needs a value"};
            }
            value = arguments[++i];
        }
        if (name == "--db") {
            if (value->empty()) {
                return {std::nullopt, "--db needs a file name or a postgresql:// URL"};
            }
            options.database = *value;
        } else if (name == "--port") {
            const auto port = NumberText::ParseInteger(*value);
            if (!port || *port < 0 || *port > 65535) {
                return {std::nullopt, "--port needs a number from 0 to 65535"};
            }
            options.port = static_cast<int>(*port);
        } else if (name == "--host") {
            if (value->empty()) {
                return {std::nullopt, "--host needs an address"};
            }
            options.host = *value;
        } else if (name == "--newest-version") {
            if (value->empty() || HasControlCharacter(*value)) {
                return {std::nullopt, "--newest-version needs a version such as 1.7.1"};
            }
            options.settings.newestVersion = *value;
        } else if (name == "--throttle-seconds") {
            const auto seconds = NumberText::ParseInteger(*value);
            if (!seconds || *seconds < 0 || *seconds > kMaxThrottleSeconds) {
                return {std::nullopt, "--throttle-seconds needs a number of seconds (0 = off)"};
            }
            options.settings.throttleSeconds = *seconds;
        } else if (name == "--failed-logins-per-account" || name == "--failed-logins-per-address") {
            const auto count = NumberText::ParseInteger(*value);
            if (!count || *count < 0 || *count > kMaxFailedLogins) {
                return {std::nullopt, name + " needs a number of failures a minute (0 = no limit)"};
            }
            (name == "--failed-logins-per-account" ? options.settings.logins.failuresPerAccount
                                                   : options.settings.logins.failuresPerAddress) =
                static_cast<int>(*count);
        } else if (name == "--connections-per-address") {
            const auto count = NumberText::ParseInteger(*value);
            if (!count || *count < 0 || *count > kMaxConnectionsPerAddress) {
                return {std::nullopt, "--connections-per-address needs a number (0 = no limit)"};
            }
            options.settings.http.connectionsPerAddress = static_cast<unsigned>(*count);
        } else if (name == "--credential-cache-seconds") {
            const auto seconds = NumberText::ParseInteger(*value);
            if (!seconds || *seconds < 0 || *seconds > kMaxThrottleSeconds) {
                return {std::nullopt,
                        "--credential-cache-seconds needs a number of seconds (0 = off)"};
            }
            options.settings.logins.cacheLifetime = std::chrono::seconds(*seconds);
        } else if (name == "--smtp-url") {
            if ((!value->starts_with("smtp://") && !value->starts_with("smtps://")) ||
                HasControlCharacter(*value)) {
                return {std::nullopt,
                        "--smtp-url needs an address starting with smtp:// or smtps://"};
            }
            options.smtp.url = *value;
        } else if (name == "--mail-from") {
            if (value->find('@') == std::string::npos || HasControlCharacter(*value) ||
                value->find_first_of(" <>") != std::string::npos) {
                return {std::nullopt, "--mail-from needs an e-mail address"};
            }
            options.smtp.from = *value;
        } else if (name == "--smtp-user") {
            options.smtp.user = *value;
        } else if (name == "--smtp-password") {
            options.smtp.password = *value;
        } else {
            if (!value->starts_with("http://") && !value->starts_with("https://")) {
                return {std::nullopt, "--public-url needs an address starting with http://"};
            }
            while (value->ends_with("/")) {
                value->pop_back();
            }
            options.settings.publicUrl = *value;
        }
    }
    if (options.smtp.url.empty() != options.smtp.from.empty()) {
        return {std::nullopt, "--smtp-url and --mail-from go together"};
    }
    if (options.smtp.url.empty() &&
        (!options.smtp.user.empty() || !options.smtp.password.empty())) {
        return {std::nullopt, "--smtp-user and --smtp-password need --smtp-url"};
    }
    options.settings.sendsMail = !options.smtp.url.empty();
    return {options, ""};
}

std::string CommandLine::Usage() {
    return "Usage: kestrovin-stats-server [options]\n"
           "\n"
           "The Kestrovin statistics server: answers the client's requests at /server.php and\n"
           "serves the statistics web pages.\n"
           "\n"
           "Options:\n"
           "  --db PATH|URL            the SQLite database file, created when missing\n"
           "                           (default: kestrovin-stats.sqlite in the current folder),\n"
           "                           or a PostgreSQL database to share with other server\n"
           "                           processes: postgresql://USER[:PASSWORD]@HOST[:PORT]/NAME\n"
           "  --port N                 the port to listen on; 0 picks a free one (default: 80)\n"
           "  --host ADDRESS           the address to listen on (default: 127.0.0.1;\n"
           "                           0.0.0.0 for every address)\n"
           "  --newest-version TEXT    the newest released client version, answered to\n"
           "                           version checks (default: 1.7.1)\n"
           "  --throttle-seconds N     the least time between two skelds of one computer;\n"
           "                           sooner ones are refused (default: 0, no limit)\n"
           "  --failed-logins-per-account N\n"
           "                           wrong passwords for an account from one client\n"
           "                           address after which they are no longer checked from\n"
           "                           there until 15 minutes pass without one; from the third\n"
           "                           on each delays the next check (1 s, 2 s, ... 1 min).\n"
           "                           Other addresses are not affected; remembered passwords\n"
           "                           still pass (default: 10; 0: no limit)\n"
           "  --failed-logins-per-address N\n"
           "                           wrong passwords a minute from one client address or\n"
           "                           IPv6 /64 network, for any accounts, after which none\n"
           "                           is checked until the minute ends (default: 30; 0: no\n"
           "                           limit)\n"
           "  --credential-cache-seconds N\n"
           "                           how long a verified password is remembered (as a keyed\n"
           "                           hash, in memory) so that it is checked without PBKDF2\n"
           "                           (default: 900; 0: never)\n"
           "  --connections-per-address N\n"
           "                           connections one client address may hold at once; more\n"
           "                           are closed at once (default: 128; 0: no limit)\n"
           "  --public-url URL         how users reach this server, for the links in its\n"
           "                           mail (default: http://HOST:PORT)\n"
           "  --smtp-url URL           send mail through this mail server: smtp://HOST[:PORT]\n"
           "                           (TLS through STARTTLS when offered, required with a\n"
           "                           log-in) or smtps://HOST[:PORT] (TLS from the start)\n"
           "  --mail-from ADDRESS      the sender of that mail (needed with --smtp-url)\n"
           "  --smtp-user NAME         log in to the mail server as NAME\n"
           "  --smtp-password TEXT     with this password\n"
           "  --stop-with-parent       stop when the process that started it ends (for a\n"
           "                           server started with the desktop session)\n"
           "  --help                   show this text\n"
           "\n"
           "On start it prints \"Listening on HOST:PORT\". It stops on SIGTERM or SIGINT.\n"
           "Without --smtp-url it sends no mail: each message (a password-reset confirmation)\n"
           "is kept as a file in the folder NAME-outbox beside the database NAME.sqlite and\n"
           "listed at http://HOST:PORT/outbox/TOKEN/ for browsers on this machine (TOKEN is\n"
           "kept in NAME-outbox.token and printed on start). Messages the mail server refuses\n"
           "are kept there too.\n";
}
