/*
 * Loads the outbox page's token from its file. When the file is missing or holds anything but 32
 * lowercase hex digits, it makes a new token and writes it there.
 */
#include "OutboxToken.h"

#include <sys/stat.h>

#include <algorithm>

#include "RandomToken.h"
#include "files/FileIo.h"

namespace {

constexpr std::size_t kTokenBytes = 16;

bool IsToken(const std::string& text) {
    return text.size() == 2 * kTokenBytes && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

std::filesystem::path OutboxToken::FileFor(const std::filesystem::path& outboxFolder) {
    std::filesystem::path file = outboxFolder;
    // Appends to the whole path rather than replacing an extension: "/data/stats-outbox" gives
    // "/data/stats-outbox.token".
    return file += ".token";
}

std::optional<std::string> OutboxToken::LoadOrCreate(const std::filesystem::path& file,
                                                     std::string& error) {
    const FileRead read = ReadDataFile(file);
    if (read.Result == FileRead::Status::Read) {
        std::string kept = read.Bytes;
        // Trailing line ends are dropped, so a token saved with "\n" or edited to end in CRLF
        // reads back unchanged.
        while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) {
            kept.pop_back();
        }
        if (IsToken(kept)) {
            ::chmod(file.c_str(), 0600);  // a copy left readable by others is tightened
            return kept;
        }
    }
    const auto token = RandomToken::Hex(kTokenBytes);
    if (!token) {
        error = "no random bytes for the outbox token";
        return std::nullopt;
    }
    // A newly written token changes the outbox page's address from then on.
    if (!WriteFileAtomically(file, *token + "\n", 0600, &error)) {
        return std::nullopt;
    }
    return token;
}
