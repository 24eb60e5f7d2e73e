#include <httplib.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RawConnection.h"
#include "files/FileIo.h"
#include "support/ChildProcess.h"
#include "support/ClientForm.h"
#include "support/ListeningAddress.h"
#include "support/TempFolder.h"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMiB = 1 << 20;
constexpr long kMemoryLimitKiB = 64 * 1024;

// Built with a sanitizer, the server's memory is mostly the sanitizer's (its shadow memory, its
// quarantine of freed blocks) and says nothing about the server's own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryIsTheServers = false;
#else
constexpr bool kMemoryIsTheServers = true;
#endif

std::string Gzip(std::string_view data) {
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

std::string PostRequest(const std::string& path, const std::string& extraHeaders,
                        const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Clients that try to take the server down or read what is not theirs. Each test runs the
// server program itself, as it is deployed, and watches it from outside.
class HostileClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto output = folder_ / "server.out";
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{KESTROVIN_STATS_SERVER_PATH, "--db",
                                     (folder_ / "stats.sqlite").string(), "--port", "0"},
            std::vector<std::string>{"PATH=/usr/bin:/bin"}, output);
        std::optional<std::string> address;
        for (int i = 0; i < 400 && !address; ++i) {
            std::this_thread::sleep_for(25ms);
            address = ListeningAddress(output);
        }
        ASSERT_TRUE(address);
        port_ = std::stoi(address->substr(address->rfind(':') + 1));
    }

    // The server's resident memory in KiB; 0 when it cannot be read.
    long ResidentKiB() const {
        std::ifstream status("/proc/" + std::to_string(server_->Pid()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmRSS:")) {
                return std::stol(line.substr(6));
            }
        }
        return 0;
    }

    void ExpectMemoryWithinLimit(long kib, const char* when) const {
        if (kMemoryIsTheServers) {
            EXPECT_LT(kib, kMemoryLimitKiB) << when;
        }
    }

    // Waits until the server has read all that its clients sent (nothing is left in the
    // receive queues of its connections, as /proc/net/tcp shows them), for at most `limit`.
    void WaitUntilTheServerHasReadEverything(std::chrono::milliseconds limit) const {
        char localPort[8];
        std::snprintf(localPort, sizeof localPort, ":%04X ", port_);
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream table("/proc/net/tcp");
            bool unread = false;
            for (std::string line; std::getline(table, line);) {
                // "sl local rem st tx_queue:rx_queue ...": the server's side of a connection
                // (state 01, established) with bytes still queued.
                std::istringstream fields(line);
                std::string slot, local, remote, state, queues;
                fields >> slot >> local >> remote >> state >> queues;
                unread = unread || ((local + " ").ends_with(localPort) && state == "01" &&
                                    !queues.ends_with(":00000000"));
            }
            if (!unread) {
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    httplib::Client Client() const { return httplib::Client("127.0.0.1", port_); }

    std::string Reply(const Fields& fields) const {
        auto result =
            Client().Post("/server.php", EncodedBody(fields), "application/x-www-form-urlencoded");
        return result ? result->body : "no answer (" + httplib::to_string(result.error()) + ")";
    }

    std::string SkeldBody(const std::string& userId, const std::string& token, int keys) const {
        return EncodedBody({{"action", "skeld"},
                            {"ostype", "1"},
                            {"userid", userId},
                            {"password", "secret"},
                            {"computer", "desk"},
                            {"token", token},
                            {"keycount", std::to_string(keys)},
                            {"clickcount", "1"},
                            {"miles", "0.000"}});
    }

    // "userid token" of a new account.
    std::pair<std::string, std::string> Register(const std::string& name) const {
        const std::string reply = Reply({{"action", "register_account"},
                                         {"username", name},
                                         {"password", "secret"},
                                         {"computer", "desk"},
                                         {"email", "someone@example.org"}});
        EXPECT_TRUE(reply.starts_with("100 OK ")) << reply;
        const std::string payload = reply.size() > 7 ? reply.substr(7) : "";
        return {payload.substr(0, payload.find(' ')), payload.substr(payload.find(' ') + 1)};
    }

    TempFolder folder_;
    std::unique_ptr<ChildProcess> server_;
    int port_ = 0;
};

// Bodies far over the limit (chunked, so that no declared length gives them away), a
// compressed body that unpacks to 64 MiB, and a request with 64 MiB of headers, 16 at once:
// each is refused, and the server never holds much more than its own working set.
TEST_F(HostileClientTest, MemoryStaysBoundedUnderHugeBodiesAndHeaderFloods) {
    constexpr int kAttackers = 16;
    const std::string bomb = Gzip(std::string(64 * kMiB, '\0'));
    std::atomic<bool> attacking = true;
    std::atomic<long> peakKiB = 0;
    std::jthread sampler([&] {
        while (attacking) {
            peakKiB = std::max(peakKiB.load(), ResidentKiB());
            std::this_thread::sleep_for(10ms);
        }
    });
    std::vector<int> statuses(kAttackers);
    {
        std::vector<std::jthread> attackers;
        for (int i = 0; i < kAttackers; ++i) {
            attackers.emplace_back([&, i] {
                RawConnection connection(port_);
                if (i % 4 < 2) {
                    connection.Send(std::string("POST ") +
                                    (i % 4 == 0 ? "/nothing-here" : "/server.php") +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: "
                                    "chunked\r\n\r\n");
                    const std::string chunk = "100000\r\n" + std::string(kMiB, 'a') + "\r\n";
                    for (int n = 0; n < 64 && connection.Send(chunk); ++n) {
                    }
                    connection.Send("0\r\n\r\n");
                } else if (i % 4 == 2) {
                    connection.Send(PostRequest("/server.php", "Content-Encoding: gzip\r\n", bomb));
                } else {
                    connection.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
                    const std::string line = "X-Filler: " + std::string(1014, 'b') + "\r\n";
                    for (int n = 0; n < 64 * 1024 && connection.Send(line); ++n) {
                    }
                    connection.Send("\r\n");
                }
                statuses[i] = connection.Read().status;
            });
        }
    }
    attacking = false;
    sampler.join();
    ExpectMemoryWithinLimit(peakKiB, "at the peak");
    ExpectMemoryWithinLimit(ResidentKiB(), "after");
    for (int i = 0; i < kAttackers; ++i) {
        switch (i % 4) {
            case 0:
            case 1:
                EXPECT_EQ(statuses[i], 413) << "chunked body " << i;
                break;
            case 2:
                EXPECT_EQ(statuses[i], 415) << "gzip body " << i;
                break;
            default:  // the server may close before the client reads its answer
                EXPECT_NE(statuses[i], 200) << "header flood " << i;
        }
    }
    std::cout << "[ figures  ] " << kAttackers << " hostile requests at once: the server's "
              << "resident memory peaked at " << peakKiB / 1024 << " MiB" << std::endl;
    EXPECT_EQ(Reply({{"action", "check_version"}, {"os", "windows"}}), "1.7.1");
}

// Forty bodies of 1 MiB each, every one within the limit, held open before their last byte:
// together they may hold only so much memory and the rest are refused, while a small request
// is answered as before.
TEST_F(HostileClientTest, LargeBodiesTogetherHoldOnlySoMuch) {
    constexpr int kClients = 40;
    constexpr int kHeldAtMost = 16;  // 16 MiB for large bodies together
    const std::string head =
        "POST /server.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(kMiB) +
        "\r\n\r\n";
    std::latch sent(kClients);
    std::latch finish(1);
    std::vector<int> statuses(kClients);
    {
        std::vector<std::jthread> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.emplace_back([&, i] {
                RawConnection connection(port_, "127.0.0.4");
                connection.Send(head + std::string(kMiB - 1, 'a'));
                sent.count_down();
                finish.wait();
                connection.Send("a");
                statuses[i] = connection.Read().status;
            });
        }
        sent.wait();
        WaitUntilTheServerHasReadEverything(5s);
        ExpectMemoryWithinLimit(ResidentKiB(), "with the bodies held");
        EXPECT_EQ(Reply({{"action", "check_version"}, {"os", "windows"}}), "1.7.1");
        finish.count_down();
    }
    // The bodies that were held are no form: the handler refuses them.
    const auto refused = std::count(statuses.begin(), statuses.end(), 503);
    EXPECT_GE(refused, kClients - kHeldAtMost);
    EXPECT_EQ(refused + std::count(statuses.begin(), statuses.end(), 400), kClients);
}

// No request of the protocol is compressed, and a client sends a handful of headers.
TEST_F(HostileClientTest, CompressedBodiesAndFloodsOfHeadersAreRefused) {
    const std::string form = EncodedBody({{"action", "check_version"}, {"os", "windows"}});
    std::string manyHeaders;
    for (int i = 0; i < 200; ++i) {
        manyHeaders += "X-Extra-" + std::to_string(i) + ": 1\r\n";
    }
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"gzip", PostRequest("/server.php", "Content-Encoding: gzip\r\n", Gzip(form)), 415},
        {"deflate", PostRequest("/server.php", "Content-Encoding: deflate\r\n", form), 415},
        {"br", PostRequest("/server.php", "Content-Encoding: br\r\n", form), 415},
        {"identity then gzip",
         PostRequest("/server.php", "Content-Encoding: identity, gzip\r\n", Gzip(form)), 415},
        {"gzip to a page", PostRequest("/computers/", "Content-Encoding: gzip\r\n", "x"), 415},
        {"identity", PostRequest("/server.php", "Content-Encoding: identity\r\n", form), 200},
        {"200 headers", PostRequest("/server.php", manyHeaders, form), 431},
        {"a few headers", PostRequest("/server.php", manyHeaders.substr(0, 200), form), 200},
    };
    for (const auto& c : cases) {
        RawConnection connection(port_);
        connection.Send(c.request);
        const RawConnection::Reply reply = connection.Read();
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        if (c.status == 200) {
            EXPECT_EQ(reply.body, "1.7.1") << c.what;
        }
    }
}

// A hundred clients that send their request a byte every half second, never idle long enough
// for a time-out: an ordinary skeld is answered meanwhile, and each of them is cut off once
// its request has taken longer than a request may.
TEST_F(HostileClientTest, SlowSendersHoldNothingAndAreCutOffAtTheDeadline) {
    const auto [userId, token] = Register("alice");
    constexpr int kSlowClients = 100;
    std::latch started(kSlowClients);
    std::atomic<int> cutOff = 0;
    std::vector<std::jthread> slowClients;
    for (int i = 0; i < kSlowClients; ++i) {
        slowClients.emplace_back([&] {
            RawConnection connection(port_, "127.0.0.2");
            connection.Send("POST /server.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
            started.count_down();
            const auto until = std::chrono::steady_clock::now() + 20s;
            while (std::chrono::steady_clock::now() < until) {
                if (!connection.Send("a") || connection.ClosedWithin(500ms)) {
                    ++cutOff;
                    return;
                }
            }
        });
    }
    started.wait();
    std::this_thread::sleep_for(300ms);

    httplib::Client client = Client();
    client.set_read_timeout(5s);  // generous: it fails only when the slow clients hold it
    const auto skeld = client.Post("/server.php", SkeldBody(userId, token, 5),
                                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(skeld) << httplib::to_string(skeld.error());
    EXPECT_TRUE(skeld->body.starts_with("100 P OK 5\t1\t")) << skeld->body;

    slowClients.clear();
    EXPECT_EQ(cutOff, kSlowClients);
}

// One address may hold only so many connections; the others are closed as soon as they are
// accepted, and other addresses are served as before.
TEST_F(HostileClientTest, ConnectionsOfOneAddressBeyondItsLimitAreClosed) {
    constexpr int kLimit = 128;
    constexpr int kConnections = kLimit + 12;
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < kConnections; ++i) {
        connections.push_back(std::make_unique<RawConnection>(port_, "127.0.0.3"));
    }
    std::this_thread::sleep_for(1s);
    const auto closed = std::count_if(connections.begin(), connections.end(), [](auto& connection) {
        return connection->ClosedWithin(1ms);
    });
    EXPECT_EQ(closed, kConnections - kLimit);
    EXPECT_EQ(Reply({{"action", "check_version"}, {"os", "windows"}}), "1.7.1");
}

// A client that keeps its connection sends one skeld after the other over it, as many as it
// likes.
TEST_F(HostileClientTest, AKeptAliveConnectionCarriesSkeldAfterSkeld) {
    auto [userId, token] = Register("alice");
    RawConnection connection(port_);
    int total = 0;
    for (int keys = 1; keys <= 15; ++keys) {
        ASSERT_TRUE(connection.Send(PostRequest("/server.php", "", SkeldBody(userId, token, keys))))
            << keys;
        const RawConnection::Reply reply = connection.Read();
        total += keys;
        ASSERT_TRUE(reply.body.starts_with("100 P OK " + std::to_string(total) + "\t"))
            << "skeld " << keys << ": HTTP " << reply.status << " " << reply.body;
        token = reply.body.substr(reply.body.rfind('\t') + 1);
    }
}

// The outbox's messages confirm password changes: its page is shown only at the address with
// the token the server keeps beside them, to a browser on this machine that reached it under a
// loopback name (not a foreign name that resolves here), and never through a proxy.
TEST_F(HostileClientTest, TheOutboxIsShownOnlyWithItsTokenToLoopbackNamesWithoutProxies) {
    const auto kept = ReadWholeFile(folder_ / "stats-outbox.token");
    ASSERT_TRUE(kept);
    const std::string token = kept->substr(0, kept->find('\n'));
    ASSERT_EQ(token.size(), 32u);
    const std::string page = "/outbox/" + token + "/";
    std::string otherToken = token;
    otherToken[0] = otherToken[0] == 'a' ? 'b' : 'a';
    const struct {
        std::string path;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {page, {}, 200},
        {page, {{"Host", "localhost:" + std::to_string(port_)}}, 200},
        {page, {{"Host", "[::1]:" + std::to_string(port_)}}, 200},
        {page, {{"Host", "127.3.2.1"}}, 200},
        {page, {{"Host", "stats.example.org"}}, 403},
        {page, {{"Host", "127.0.0.1.example.org"}}, 403},
        {page, {{"Host", "localhost.example.org"}}, 403},
        {page, {{"X-Forwarded-For", "203.0.113.9"}}, 403},
        {page, {{"Forwarded", "for=203.0.113.9"}}, 403},
        {"/outbox/" + token, {}, 301},
        {"/outbox/", {}, 404},
        {"/outbox", {}, 404},
        {"/outbox/" + otherToken + "/", {}, 404},
        {"/outbox/" + token.substr(0, 31) + "/", {}, 404},
    };
    for (const auto& c : cases) {
        const auto result = Client().Get(c.path.c_str(), c.headers);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status)
            << c.path << " " << (c.headers.empty() ? "" : c.headers.begin()->second);
    }
}

}  // namespace
