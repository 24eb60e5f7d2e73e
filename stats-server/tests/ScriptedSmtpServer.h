#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A mail server on a free loopback port that speaks just enough SMTP to take messages, on as
// many connections at once as it is given, and records what it was given. While silent it
// takes connections and says nothing on them, as a mail server that hangs does; once it
// answers, connections it held silent go on too. Refusing, it turns every recipient away.
class ScriptedSmtpServer {
public:
    enum class Mode { Answering, Silent, Refusing };
    struct Received {
        std::string from, to, data;
    };

    explicit ScriptedSmtpServer(Mode mode = Mode::Answering) : mode_(mode) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 128);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~ScriptedSmtpServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        {
            std::scoped_lock lock(mutex_);
            for (const int connection : connections_) {
                ::shutdown(connection, SHUT_RDWR);
            }
        }
        for (auto& thread : sessions_) {
            thread.join();
        }
        ::close(listener_);
    }
    ScriptedSmtpServer(const ScriptedSmtpServer&) = delete;
    ScriptedSmtpServer& operator=(const ScriptedSmtpServer&) = delete;

    std::string Url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
    void SetMode(Mode mode) { mode_ = mode; }

    // The messages taken so far, once there are at least `count` (or the wait ran out: a
    // hang guard, not a measure).
    std::vector<Received> WaitFor(std::size_t count,
                                  std::chrono::seconds limit = std::chrono::seconds(120)) {
        std::unique_lock lock(mutex_);
        received_changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
        return received_;
    }
    std::vector<Received> Messages() {
        std::scoped_lock lock(mutex_);
        return received_;
    }
    // Connections taken so far, the silent ones included.
    std::size_t Connections() {
        std::scoped_lock lock(mutex_);
        return taken_;
    }

private:
    void Accept() {
        while (!stopping_) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                return;
            }
            std::scoped_lock lock(mutex_);
            connections_.push_back(connection);
            ++taken_;
            sessions_.emplace_back([this, connection] { Serve(connection); });
        }
    }

    // False when the client hung up (or the server stops) before the silence ended.
    bool WaitWhileSilent(int connection) {
        while (mode_ == Mode::Silent && !stopping_) {
            pollfd watch = {connection, POLLIN, 0};
            if (::poll(&watch, 1, 20) > 0) {
                char byte;
                if (::recv(connection, &byte, 1, MSG_PEEK) <= 0) {
                    return false;
                }
            }
        }
        return !stopping_;
    }

    void Serve(int connection) {
        if (!WaitWhileSilent(connection)) {
            Close(connection);
            return;
        }
        std::string buffer;
        const auto say = [&](const std::string& line) {
            ::send(connection, line.data(), line.size(), MSG_NOSIGNAL);
        };
        const auto readLine = [&](std::string& line) {
            char chunk[512];
            while (buffer.find("\r\n") == std::string::npos) {
                const ssize_t count = ::recv(connection, chunk, sizeof chunk, 0);
                if (count <= 0) {
                    return false;
                }
                buffer.append(chunk, static_cast<std::size_t>(count));
            }
            line = buffer.substr(0, buffer.find("\r\n"));
            buffer.erase(0, line.size() + 2);
            return true;
        };
        Received received;
        say("220 test ESMTP\r\n");
        for (std::string line; readLine(line);) {
            if (line.starts_with("EHLO") || line.starts_with("HELO")) {
                say("250 test\r\n");
            } else if (line.starts_with("MAIL FROM:")) {
                received = {line.substr(10), "", ""};
                say("250 OK\r\n");
            } else if (line.starts_with("RCPT TO:")) {
                received.to = line.substr(8);
                say(mode_ == Mode::Refusing ? "550 no such mailbox\r\n" : "250 OK\r\n");
            } else if (line == "DATA") {
                say("354 go on\r\n");
                while (readLine(line) && line != ".") {
                    received.data += line + "\n";
                }
                say("250 OK queued\r\n");
                std::scoped_lock lock(mutex_);
                received_.push_back(received);
                received_changed_.notify_all();
            } else if (line == "QUIT") {
                say("221 bye\r\n");
                break;
            } else if (line == "RSET" || line == "NOOP") {
                say("250 OK\r\n");
            } else {
                say("502 not here\r\n");
            }
        }
        Close(connection);
    }

    // Forgotten before it is closed, so that the destructor never shuts a reused number.
    void Close(int connection) {
        std::scoped_lock lock(mutex_);
        std::erase(connections_, connection);
        ::close(connection);
    }

    std::atomic<Mode> mode_;
    std::atomic<bool> stopping_ = false;
    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable received_changed_;
    std::vector<Received> received_;
    std::vector<int> connections_;  // open ones
    std::size_t taken_ = 0;
    std::vector<std::thread> sessions_;
    std::thread acceptor_;
};
