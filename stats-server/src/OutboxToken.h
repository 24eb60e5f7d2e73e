#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The secret part of the outbox page's address (/outbox/TOKEN/): the messages there confirm
// password changes, and being on the server's machine is not enough to read them. It is kept
// in a file of the owner's beside the outbox folder, so the address stays the same from one
// start to the next.
class OutboxToken {
public:
    // "NAME-outbox.token" beside the folder "NAME-outbox".
    static std::filesystem::path FileFor(const std::filesystem::path& outboxFolder);
    // The token kept in `file`, or a new one written there (0600); nothing, with the reason in
    // `error`, when neither can be had.
    static std::optional<std::string> LoadOrCreate(const std::filesystem::path& file,
                                                   std::string& error);
};
