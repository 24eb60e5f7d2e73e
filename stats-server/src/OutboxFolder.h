#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MailOutbox.h"

// The server's mail when no mail server is configured (or a message could not be handed to
// it): one file per message in a folder beside the database, readable by its owner only, for
// the operator to read on the /outbox/ page or with any text viewer.
class OutboxFolder final : public MailOutbox {
public:
    static constexpr const char* kOperatorFrom =
        "Kestrovin statistics server <kestrovin-stats-server@localhost>";

    struct Entry {
        std::string name;  // the file's name, also the message's address on the page
        std::string to;
        std::string subject;
        std::string date;
        std::int64_t storedAt = 0;  // seconds since 1970
    };

    // `from`: the sender its messages name.
    explicit OutboxFolder(std::filesystem::path folder, std::string from = kOperatorFrom)
        : folder_(std::move(folder)), from_(std::move(from)) {}

    // The folder a database's outbox is kept in: "NAME-outbox" beside "NAME.sqlite".
    static std::filesystem::path BesideDatabase(const std::filesystem::path& database);

    // Writes the message; on failure says why on standard error.
    bool Send(const std::string& to, const std::string& subject, const std::string& body) override;

    // Stores the message and returns its file name, or nothing with the reason in `error`.
    std::optional<std::string> Store(const std::string& to, const std::string& subject,
                                     const std::string& body, std::string& error);
    // The stored messages, newest first.
    std::vector<Entry> List() const;
    // One stored message as it was written; nothing for a name that is not one of them.
    std::optional<std::string> Read(std::string_view name) const;
    // Deletes one stored message; false with the reason in `error`.
    bool Remove(std::string_view name, std::string& error);
    // Moves one stored message into `other` (a folder on the same file system), under the
    // same name.
    bool MoveTo(std::string_view name, OutboxFolder& other, std::string& error);

    const std::filesystem::path& Folder() const { return folder_; }

private:
    bool MakeFolder(std::string& error) const;

    std::filesystem::path folder_;
    std::string from_;
    std::mutex mutex_;
};
