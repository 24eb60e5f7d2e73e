#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// One TCP connection to the server over which the test writes whatever bytes it likes, as a
// broken or hostile client would, and reads the replies as they come.
class RawConnection {
public:
    struct Reply {
        int status = 0;  // 0: the connection ended (or timed out) before a whole reply
        std::string head;
        std::string body;
    };

    // From `source`, any address of 127/8: the server counts connections per address.
    explicit RawConnection(int port, const char* source = "127.0.0.1")
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        sockaddr_in server = {};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }

    // False once the server no longer takes bytes (it closed or reset the connection).
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // The next whole reply (its body as long as Content-Length says), waiting up to `limit`.
    Reply Read(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        Reply reply;
        std::size_t headEnd;
        while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill(until)) {
                return reply;
            }
        }
        const std::string head = buffer_.substr(0, headEnd + 2);
        std::size_t length = 0;
        for (const char* name : {"\r\nContent-Length: ", "\r\ncontent-length: "}) {
            if (const std::size_t at = head.find(name); at != std::string::npos) {
                length = std::stoul(head.substr(at + std::string_view(name).size()));
            }
        }
        while (buffer_.size() < headEnd + 4 + length) {
            if (!Fill(until)) {
                return reply;
            }
        }
        reply.status = head.starts_with("HTTP/1.1 ") ? std::stoi(head.substr(9, 3)) : -1;
        reply.head = head;
        reply.body = buffer_.substr(headEnd + 4, length);
        buffer_.erase(0, headEnd + 4 + length);
        return reply;
    }

    // Whether the server ends the connection within `limit`; what it sends is dropped.
    bool ClosedWithin(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (Fill(until)) {
            buffer_.clear();
        }
        return closed_;
    }

private:
    // Reads what there is; false at the end of the connection or of the time.
    bool Fill(std::chrono::steady_clock::time_point until) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd readable = {fd_, POLLIN, 0};
        if (left.count() < 0 || ::poll(&readable, 1, static_cast<int>(left.count())) != 1) {
            return false;
        }
        char chunk[16384];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) {
            closed_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int fd_;
    bool connected_ = false;
    bool closed_ = false;
    std::string buffer_;
};
