/*
 * Keeps outgoing mail as one .eml file per message in a folder. Store creates a new file
 * exclusively, List reads each file's To, Subject and Date headers for the outbox page, Read
 * returns one file's text, and Remove and MoveTo delete or move a file by name. Names that come
 * from callers go through IsMessageName first, which admits only digits, lowercase hex letters and
 * dashes before ".eml". The mutex serialises the creation of files in a folder, both by Store and
 * by moves into it.
 */
#include "OutboxFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>

#include "MailMessage.h"
#include "RandomToken.h"

namespace {

constexpr std::string_view kSuffix = ".eml";

// The names this folder gives its files: a time stamp, a random part and ".eml".
bool IsMessageName(std::string_view name) {
    // A name needs at least one character before the suffix: "abc-12.eml" passes, while ".eml",
    // "A1.eml" and "x/y.eml" do not.
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) {
        return false;
    }
    return std::all_of(name.begin(), name.end() - kSuffix.size(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
    });
}

// Scans header lines until the first empty line, or a lone CR in CRLF text. It returns the first
// header whose name matches exactly (case-sensitive), without leading spaces or a trailing CR, and
// "" when there is none.
std::string HeaderValue(const std::string& text, std::string_view name) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line) && line != "\r" && !line.empty();) {
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
            std::string value = line.substr(name.size() + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (!value.empty() && value.back() == '\r') {
                value.pop_back();
            }
            return value;
        }
    }
    return "";
}

}  // namespace

// For "/data/stats.sqlite" this gives "/data/stats-outbox".
std::filesystem::path OutboxFolder::BesideDatabase(const std::filesystem::path& database) {
    return database.parent_path() / (database.stem().string() + "-outbox");
}

bool OutboxFolder::Send(const std::string& to, const std::string& subject,
                        const std::string& body) {
    std::string error;
    if (!Store(to, subject, body, error)) {
        std::cerr << "kestrovin-stats-server: the message to " << to << " could not be stored in "
                  << folder_.string() << ": " << error << std::endl;
        return false;
    }
    return true;
}

bool OutboxFolder::MakeFolder(std::string& error) const {
    // A folder inside another outbox (the mail queue) makes that one too.
    for (const auto& folder : {folder_.parent_path(), folder_}) {
        // EEXIST counts as success, so existing folders are fine. Mode 0700 limits new folders to
        // their owner.
        if (!folder.empty() && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = std::strerror(errno);
            return false;
        }
    }
    return true;
}

std::optional<std::string> OutboxFolder::Store(const std::string& to, const std::string& subject,
                                               const std::string& body, std::string& error) {
    std::scoped_lock lock(mutex_);
    if (!MakeFolder(error)) {
        return std::nullopt;
    }
    // The name is the UTC time to the second, a dash and 4 random bytes in hex. Two messages
    // stored in the same second differ in the random part, and O_EXCL makes a repeated name fail
    // rather than overwrite a file.
    const std::time_t now = std::time(nullptr);
    std::tm utc = {};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const auto random = RandomToken::Hex(4);
    if (!random) {
        error = "no random numbers";
        return std::nullopt;
    }
    const std::string name = std::string(stamp) + "-" + *random + std::string(kSuffix);
    const std::string text = MailMessage::Text(from_, to, subject, body, now);
    const std::filesystem::path file = folder_ / name;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    // errno is saved before close can change it. A short or failed write thus reports the write's
    // reason, and either way the partial file is removed.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        error = std::strerror(written ? errno : writeErrno);
        ::unlink(file.c_str());
        return std::nullopt;
    }
    return name;
}

std::vector<OutboxFolder::Entry> OutboxFolder::List() const {
    std::vector<Entry> entries;
    std::error_code ignored;
    // An unreadable folder yields an empty list. A file whose lstat fails gets a storedAt of 0.
    for (const auto& item : std::filesystem::directory_iterator(folder_, ignored)) {
        const std::string name = item.path().filename().string();
        if (!IsMessageName(name)) {
            continue;
        }
        const std::string text = Read(name).value_or("");
        struct stat info = {};
        const std::int64_t storedAt = ::lstat(item.path().c_str(), &info) == 0 ? info.st_mtime : 0;
        entries.push_back({name, HeaderValue(text, "To"), HeaderValue(text, "Subject"),
                           HeaderValue(text, "Date"), storedAt});
    }
    // Names start with the time stamp, so sorting them in descending order lists the newest first.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name > b.name; });
    return entries;
}

std::optional<std::string> OutboxFolder::Read(std::string_view name) const {
    if (!IsMessageName(name)) {
        return std::nullopt;
    }
    const std::filesystem::path file = folder_ / std::string(name);
    // O_NOFOLLOW refuses a symbolic link under a message name, and O_NONBLOCK keeps a FIFO from
    // blocking the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    ssize_t count;
    // The size check comes after each read, so the text can end up one buffer (4096 bytes) past 1
    // MiB. A read error ends the loop and returns what was read so far.
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < (1u << 20)) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

bool OutboxFolder::Remove(std::string_view name, std::string& error) {
    if (!IsMessageName(name)) {
        error = "not a message";
        return false;
    }
    if (::unlink((folder_ / std::string(name)).c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool OutboxFolder::MoveTo(std::string_view name, OutboxFolder& other, std::string& error) {
    if (!IsMessageName(name)) {
        error = "not a message";
        return false;
    }
    // Only the target's mutex is held, which serialises the move with Stores into that folder.
    // rename keeps the name and replaces any file of that name in the target.
    std::scoped_lock lock(other.mutex_);
    if (!other.MakeFolder(error)) {
        return false;
    }
    if (::rename((folder_ / std::string(name)).c_str(),
                 (other.folder_ / std::string(name)).c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}
