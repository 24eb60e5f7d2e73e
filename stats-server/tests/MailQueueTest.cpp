#include <algorithm>
#include <chrono>
#include <future>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "OutboxFolder.h"
#include "ScriptedSmtpServer.h"
#include "ServerFixture.h"
#include "SmtpMailOutbox.h"

namespace {

using Mode = ScriptedSmtpServer::Mode;

class MailQueueTest : public ServerFixture {
protected:
    void SetUp() override {}

    std::string AskForNewPassword(const std::string& userId) const {
        httplib::Client client = Client();
        // The reply may wait on the mail server: longer than the client's usual 5 seconds.
        client.set_read_timeout(std::chrono::seconds(120));
        auto result = client.Post(
            "/server.php",
            EncodedBody(
                {{"action", "reset_password"}, {"userid", userId}, {"new_password", "fresh"}}),
            "application/x-www-form-urlencoded");
        return result ? result->body : "no answer";
    }

    // Messages on their way to the mail server, in the folder beside the operator's outbox.
    std::size_t Queued() const {
        std::size_t count = 0;
        std::error_code ignored;
        for (const auto& item : std::filesystem::directory_iterator(QueueFolder(), ignored)) {
            count += item.path().extension() == ".eml" ? 1 : 0;
        }
        return count;
    }
    std::filesystem::path QueueFolder() const { return outbox_.Folder() / "queue"; }

    // Until the queue is empty; a hang guard, not a measure.
    bool WaitUntilQueueEmpty() const {
        for (int i = 0; i < 1200 && Queued() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Queued() == 0;
    }

    static std::multiset<std::string> Recipients(
        const std::vector<ScriptedSmtpServer::Received>& messages) {
        std::multiset<std::string> recipients;
        for (const auto& message : messages) {
            recipients.insert(message.to);
        }
        return recipients;
    }

    TempFolder mailFolder_;
    OutboxFolder outbox_{mailFolder_ / "outbox"};
};

// A mail server that takes connections and never answers must hold up no request: the resets
// are answered and the home page keeps answering; once it answers, each message arrives once.
TEST_F(MailQueueTest, ASilentMailServerHoldsUpNoPageAndGetsEveryMessageOnceItAnswers) {
    ScriptedSmtpServer mailServer(Mode::Silent);
    SmtpMailOutbox smtp({mailServer.Url(), "stats@example.org", "", ""}, outbox_);
    StartServer(ServerSettings{}, &smtp);
    constexpr int kAccounts = 100;
    std::vector<std::string> userIds;
    std::multiset<std::string> expected;
    for (int i = 0; i < kAccounts; ++i) {
        const std::string email = "user" + std::to_string(i) + "@example.org";
        userIds.push_back(Register("user" + std::to_string(i), "secret", "desk", email).userId);
        expected.insert("<" + email + ">");
    }

    std::vector<std::future<std::string>> resets;
    for (const auto& userId : userIds) {
        resets.push_back(
            std::async(std::launch::async, [this, userId] { return AskForNewPassword(userId); }));
    }
    // The client's usual read time-out (5 s) is what "answers" means here. The times are
    // printed for the record, not judged.
    const auto resetsAnswered = [&resets] {
        return std::all_of(resets.begin(), resets.end(), [](const auto& reset) {
            return reset.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    };
    std::vector<double> millis;
    while (millis.size() < 100 || !resetsAnswered()) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Get("/").status, 200) << "home page, try " << millis.size();
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(millis.begin(), millis.end());
    std::cout << "home page during the resets: " << millis.size() << " requests, p50 "
              << millis[millis.size() / 2] << " ms, p99 " << millis[millis.size() * 99 / 100]
              << " ms, max " << millis.back() << " ms" << std::endl;
    for (auto& reset : resets) {
        EXPECT_EQ(reset.get(), "100 OK");
    }
    EXPECT_GE(mailServer.Connections(), 1u);
    EXPECT_TRUE(mailServer.Messages().empty());

    mailServer.SetMode(Mode::Answering);
    mailServer.WaitFor(kAccounts);
    ASSERT_TRUE(WaitUntilQueueEmpty());
    EXPECT_EQ(Recipients(mailServer.Messages()), expected);
    EXPECT_TRUE(outbox_.List().empty());
    server_.reset();
}

// Whatever was queued and not yet delivered when the server stopped goes out after it starts
// again; what was delivered before does not go out again. Stopping does not wait for a mail
// server that hangs.
TEST_F(MailQueueTest, QueuedMailIsDeliveredOnceAfterARestart) {
    ScriptedSmtpServer mailServer(Mode::Answering);
    const SmtpSettings settings{mailServer.Url(), "stats@example.org", "", ""};
    auto smtp = std::make_unique<SmtpMailOutbox>(settings, outbox_);
    StartServer(ServerSettings{}, smtp.get());
    const auto alice = Register("alice", "secret", "desk", "alice@example.org");
    const auto bob = Register("bob", "secret", "desk", "bob@example.org");

    EXPECT_EQ(AskForNewPassword(alice.userId), "100 OK");
    ASSERT_EQ(mailServer.WaitFor(1).size(), 1u);
    ASSERT_TRUE(WaitUntilQueueEmpty());

    mailServer.SetMode(Mode::Silent);
    EXPECT_EQ(AskForNewPassword(bob.userId), "100 OK");
    server_->Stop();
    // A hang guard far below the mail time-out of a minute, not a measure.
    auto stopped = std::async(std::launch::async, [&smtp] { smtp.reset(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(Queued(), 1u);

    mailServer.SetMode(Mode::Answering);
    smtp = std::make_unique<SmtpMailOutbox>(settings, outbox_);
    StartServer(ServerSettings{}, smtp.get());
    const auto received = mailServer.WaitFor(2);
    ASSERT_TRUE(WaitUntilQueueEmpty());
    EXPECT_EQ(Recipients(mailServer.Messages()),
              (std::multiset<std::string>{"<alice@example.org>", "<bob@example.org>"}));
    EXPECT_TRUE(outbox_.List().empty());
    server_.reset();
}

// A flood of resets while the mail server is away fills the queue only so far: the requests
// beyond it are answered as failed, and their owners may ask again at once.
TEST_F(MailQueueTest, AFullQueueRefusesFurtherMessagesAndTheirResets) {
    ScriptedSmtpServer mailServer(Mode::Silent);
    SmtpMailOutbox smtp({mailServer.Url(), "stats@example.org", "", ""}, outbox_, 3);
    StartServer(ServerSettings{}, &smtp);
    std::vector<std::string> userIds;
    for (int i = 0; i < 5; ++i) {
        userIds.push_back(Register("user" + std::to_string(i), "secret", "desk",
                                   "user" + std::to_string(i) + "@example.org")
                              .userId);
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(AskForNewPassword(userIds[i]), i < 3 ? "100 OK" : "500 RP ERROR") << i;
    }
    EXPECT_EQ(Queued(), 3u);
    EXPECT_EQ(AskForNewPassword(userIds[4]), "500 RP ERROR");

    mailServer.SetMode(Mode::Answering);
    ASSERT_TRUE(WaitUntilQueueEmpty());
    EXPECT_EQ(AskForNewPassword(userIds[4]), "100 OK");
    const auto received = mailServer.WaitFor(4);
    EXPECT_EQ(Recipients(received),
              (std::multiset<std::string>{"<user0@example.org>", "<user1@example.org>",
                                          "<user2@example.org>", "<user4@example.org>"}));
    server_.reset();
}

// A message the mail server could not be given for long enough is left to the operator.
TEST_F(MailQueueTest, AMessageThatCannotBeDeliveredForTooLongGoesToTheOutbox) {
    int closedPort = 0;
    {
        ScriptedSmtpServer gone;
        closedPort = std::stoi(gone.Url().substr(gone.Url().rfind(':') + 1));
    }
    SmtpMailOutbox smtp(
        {"smtp://127.0.0.1:" + std::to_string(closedPort), "stats@example.org", "", ""}, outbox_,
        SmtpMailOutbox::kMaxQueued, std::chrono::seconds(0));
    StartServer(ServerSettings{}, &smtp);
    const auto alice = Register("alice", "secret", "desk", "alice@example.org");
    EXPECT_EQ(AskForNewPassword(alice.userId), "100 OK");
    ASSERT_TRUE(WaitUntilQueueEmpty());
    const auto kept = outbox_.List();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].to, "alice@example.org");
    server_.reset();
}

}  // namespace
