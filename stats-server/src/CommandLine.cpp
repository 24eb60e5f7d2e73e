#include "CommandLine.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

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

// The first line of a file that only its owner (and group) may read.
std::optional<std::string> ReadPasswordFile(const std::string& file, std::string& error) {
    struct stat info = {};
    if (::stat(file.c_str(), &info) != 0) {
        error = "--smtp-password-file " + file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if ((info.st_mode & S_IROTH) != 0) {
        error = "--smtp-password-file " + file +
                " is readable by every user; allow only its owner and group (chmod o-r)";
        return std::nullopt;
    }
    std::ifstream stream(file);
    std::string line;
    if (!stream || !std::getline(stream, line)) {
        error = "--smtp-password-file " + file + " cannot be read or is empty";
        return std::nullopt;
    }
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    if (line.empty()) {
        error = "--smtp-password-file " + file + " starts with an empty line";
        return std::nullopt;
    }
    return line;
}

// postgresql://USER:PASSWORD@HOST/NAME or ...?password=...
bool DatabaseUrlHoldsPassword(const std::string& url) {
    if (!url.starts_with("postgresql://") && !url.starts_with("postgres://")) {
        return false;
    }
    const std::size_t start = url.find("://") + 3;
    const std::size_t at = url.find('@', start);
    const std::size_t slash = url.find('/', start);
    if (at != std::string::npos && (slash == std::string::npos || at < slash) &&
        url.substr(start, at - start).find(':') != std::string::npos) {
        return true;
    }
    const std::size_t query = url.find('?');
    return query != std::string::npos && (url.find("?password=", query) != std::string::npos ||
                                          url.find("&password=", query) != std::string::npos);
}

}  // namespace

CommandLine::Result CommandLine::Parse(const std::vector<std::string>& arguments,
                                       const std::optional<std::string>& passwordVariable) {
    CommandLineOptions options;
    std::vector<std::string> warnings;
    std::optional<std::string> passwordFile;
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
            name != "--smtp-password-file" && name != "--failed-logins-per-account" &&
            name != "--failed-logins-per-address" && name != "--credential-cache-seconds" &&
            name != "--connections-per-address") {
            return {std::nullopt, "unknown option " + name, {}};
        }
        if (!value) {
            if (i + 1 == arguments.size()) {
                return {std::nullopt, name + " needs a value", {}};
            }
            value = arguments[++i];
        }
        if (name == "--db") {
            if (value->empty()) {
                return {std::nullopt, "--db needs a file name or a postgresql:// URL", {}};
            }
            options.database = *value;
        } else if (name == "--port") {
            const auto port = NumberText::ParseInteger(*value);
            if (!port || *port < 0 || *port > 65535) {
                return {std::nullopt, "--port needs a number from 0 to 65535", {}};
            }
            options.port = static_cast<int>(*port);
        } else if (name == "--host") {
            if (value->empty()) {
                return {std::nullopt, "--host needs an address", {}};
            }
            options.host = *value;
        } else if (name == "--newest-version") {
            if (value->empty() || HasControlCharacter(*value)) {
                return {std::nullopt, "--newest-version needs a version such as 1.7.1", {}};
            }
            options.settings.newestVersion = *value;
        } else if (name == "--throttle-seconds") {
            const auto seconds = NumberText::ParseInteger(*value);
            if (!seconds || *seconds < 0 || *seconds > kMaxThrottleSeconds) {
                return {std::nullopt, "--throttle-seconds needs a number of seconds (0 = off)", {}};
            }
            options.settings.throttleSeconds = *seconds;
        } else if (name == "--failed-logins-per-account" || name == "--failed-logins-per-address") {
            const auto count = NumberText::ParseInteger(*value);
            if (!count || *count < 0 || *count > kMaxFailedLogins) {
                return {
                    std::nullopt, name + " needs a number of failures a minute (0 = no limit)", {}};
            }
            (name == "--failed-logins-per-account" ? options.settings.logins.failuresPerAccount
                                                   : options.settings.logins.failuresPerAddress) =
                static_cast<int>(*count);
        } else if (name == "--connections-per-address") {
            const auto count = NumberText::ParseInteger(*value);
            if (!count || *count < 0 || *count > kMaxConnectionsPerAddress) {
                return {
                    std::nullopt, "--connections-per-address needs a number (0 = no limit)", {}};
            }
            options.settings.http.connectionsPerAddress = static_cast<unsigned>(*count);
        } else if (name == "--credential-cache-seconds") {
            const auto seconds = NumberText::ParseInteger(*value);
            if (!seconds || *seconds < 0 || *seconds > kMaxThrottleSeconds) {
                return {std::nullopt,
                        "--credential-cache-seconds needs a number of seconds (0 = off)",
                        {}};
            }
            options.settings.logins.cacheLifetime = std::chrono::seconds(*seconds);
        } else if (name == "--smtp-url") {
            if ((!value->starts_with("smtp://") && !value->starts_with("smtps://")) ||
                HasControlCharacter(*value)) {
                return {std::nullopt,
                        "--smtp-url needs an address starting with smtp:// or smtps://",
                        {}};
            }
            options.smtp.url = *value;
        } else if (name == "--mail-from") {
            if (value->find('@') == std::string::npos || HasControlCharacter(*value) ||
                value->find_first_of(" <>") != std::string::npos) {
                return {std::nullopt, "--mail-from needs an e-mail address", {}};
            }
            options.smtp.from = *value;
        } else if (name == "--smtp-user") {
            options.smtp.user = *value;
        } else if (name == "--smtp-password") {
            options.smtp.password = *value;
            warnings.push_back(
                "--smtp-password shows in the process list; use --smtp-password-file or "
                "KESTROVIN_SMTP_PASSWORD");
        } else if (name == "--smtp-password-file") {
            if (value->empty()) {
                return {std::nullopt, "--smtp-password-file needs a file name", {}};
            }
            passwordFile = *value;
        } else {
            if (!value->starts_with("http://") && !value->starts_with("https://")) {
                return {std::nullopt, "--public-url needs an address starting with http://", {}};
            }
            while (value->ends_with("/")) {
                value->pop_back();
            }
            options.settings.publicUrl = *value;
        }
    }
    if (options.smtp.url.empty() != options.smtp.from.empty()) {
        return {std::nullopt, "--smtp-url and --mail-from go together", {}};
    }
    if (options.smtp.url.empty() &&
        (!options.smtp.user.empty() || !options.smtp.password.empty() || passwordFile)) {
        return {std::nullopt, "--smtp-user and --smtp-password need --smtp-url", {}};
    }
    if (passwordFile) {
        if (!options.smtp.password.empty()) {
            return {std::nullopt, "give --smtp-password or --smtp-password-file, not both", {}};
        }
        std::string error;
        const auto password = ReadPasswordFile(*passwordFile, error);
        if (!password) {
            return {std::nullopt, error, {}};
        }
        options.smtp.password = *password;
    } else if (options.smtp.password.empty() && !options.smtp.user.empty() && passwordVariable) {
        options.smtp.password = *passwordVariable;
    }
    if (DatabaseUrlHoldsPassword(options.database.string())) {
        warnings.push_back(
            "the database URL holds a password, which shows in the process list; leave it out "
            "and put it in PGPASSWORD or ~/.pgpass (PGPASSFILE)");
    }
    options.settings.sendsMail = !options.smtp.url.empty();
    return {options, "", warnings};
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
           "                           processes: postgresql://USER@HOST[:PORT]/NAME; its\n"
           "                           password goes in PGPASSWORD or ~/.pgpass (PGPASSFILE),\n"
           "                           not in the URL, where other users see it\n"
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
           "  --smtp-user NAME         log in to the mail server as NAME, with the password\n"
           "                           from --smtp-password-file or KESTROVIN_SMTP_PASSWORD\n"
           "  --smtp-password-file FILE\n"
           "                           the mail server's password: the file's first line\n"
           "                           (a file every user may read is refused)\n"
           "  --smtp-password TEXT     the password itself; other users see it in the process\n"
           "                           list\n"
           "  --stop-with-parent       stop when the process that started it ends (for a\n"
           "                           server started with the desktop session)\n"
           "  --help                   show this text\n"
           "\n"
           "On start it prints \"Listening on HOST:PORT\". It stops on SIGTERM or SIGINT.\n"
           "Started by a systemd socket unit (LISTEN_FDS, one TCP socket), it serves that\n"
           "socket instead of --host and --port.\n"
           "Without --smtp-url it sends no mail: each message (a password-reset confirmation)\n"
           "is kept as a file in the folder NAME-outbox beside the database NAME.sqlite and\n"
           "listed at http://HOST:PORT/outbox/TOKEN/ for browsers on this machine (TOKEN is\n"
           "kept in NAME-outbox.token and printed on start). With --smtp-url a request only\n"
           "queues its message in NAME-outbox/queue/; a thread of its own sends the queue,\n"
           "trying again after 10 s, 30 s, 1 min and longer pauses up to 15 min while the mail\n"
           "server cannot be reached. Messages it refuses, and messages it could not take for\n"
           "a day, are kept in the outbox. At most 1,000 messages wait at once; a password\n"
           "reset beyond that is answered with 500 RP ERROR.\n";
}
