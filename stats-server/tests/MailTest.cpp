/*
 * Tests that password-reset messages reach a scripted SMTP server, that they are kept in an outbox
 * folder when the mail server refuses them or none is configured, and that the outbox page is
 * shown only to loopback peers and host names. Each fixture test starts a server with a mail
 * sender, registers accounts and asks for a reset. It then follows the confirmation link in the
 * message and checks that the new password works. The two loopback tests call the static checks of
 * StatsServer directly with tables of addresses and Host values.
 */
#include <sys/stat.h>

#include <string>
#include <thread>

#include "OutboxFolder.h"
#include "ScriptedSmtpServer.h"
#include "ServerFixture.h"
#include "SmtpMailOutbox.h"

namespace {

class MailTest : public ServerFixture {
protected:
    std::string AskForNewPassword(const std::string& userId, const std::string& password) {
        return Reply(
            {{"action", "reset_password"}, {"userid", userId}, {"new_password", password}});
    }
    // Returns the text from "/confirm-password/" up to the next CR or LF, or to the end of the
    // text if none follows. It returns an empty string when there is no link, so a message without
    // one fails the following ASSERT_FALSE.
    static std::string LinkPath(const std::string& text) {
        const std::size_t start = text.find("/confirm-password/");
        return start == std::string::npos
                   ? ""
                   : text.substr(start, text.find_first_of("\r\n", start) - start);
    }

    // The folder each test creates its outbox under.
    TempFolder mailFolder_;
};

TEST_F(MailTest, APasswordResetIsMailedThroughTheMailServerAndItsLinkWorks) {
    ScriptedSmtpServer mailServer;
    OutboxFolder outbox(mailFolder_ / "outbox");
    SmtpMailOutbox smtp({mailServer.Url(), "stats@example.org", "", ""}, outbox);
    StartServer(ServerSettings{}, &smtp);
    const auto account = Register("alice", "secret", "desk", "alice@example.org");

    EXPECT_EQ(AskForNewPassword(account.userId, "fresh"), "100 OK");
    const auto messages = mailServer.WaitFor(1);
    ASSERT_EQ(messages.size(), 1u);
    const auto received = messages[0];
    EXPECT_EQ(received.from, "<stats@example.org>");
    EXPECT_EQ(received.to, "<alice@example.org>");
    // The data must hold each header line with a bare line feed right after the address, since a
    // CR before it would not match.
    EXPECT_NE(received.data.find("From: stats@example.org\n"), std::string::npos) << received.data;
    EXPECT_NE(received.data.find("To: alice@example.org\n"), std::string::npos) << received.data;
    EXPECT_NE(received.data.find("Subject: Confirm your new Kestrovin password\n"),
              std::string::npos);
    // A delivered message leaves nothing behind in the outbox.
    EXPECT_TRUE(outbox.List().empty());

    const std::string link = LinkPath(received.data);
    ASSERT_FALSE(link.empty()) << received.data;
    // An empty POST to the link confirms the reset; afterwards Skeld passes with "fresh" while the
    // account's token stays the same.
    EXPECT_EQ(PostWebForm(link, "").status, 200);
    EXPECT_TRUE(
        Skeld(account.userId, account.token, 1, 1, "0.000", "fresh").starts_with("100 P OK"));
    server_.reset();
}

TEST_F(MailTest, AMessageTheMailServerRefusesIsKeptInTheOutbox) {
    ScriptedSmtpServer mailServer(ScriptedSmtpServer::Mode::Refusing);
    OutboxFolder outbox(mailFolder_ / "outbox");
    SmtpMailOutbox smtp({mailServer.Url(), "stats@example.org", "", ""}, outbox);
    StartServer(ServerSettings{}, &smtp);
    const auto account = Register("alice", "secret", "desk", "alice@example.org");
    EXPECT_EQ(AskForNewPassword(account.userId, "fresh"), "100 OK");
    // The reset may be answered "100 OK" before the refused message lands in the outbox, so this
    // polls up to 1200 × 50 ms = 60 s; it is a hang guard, not a measure.
    for (int i = 0; i < 1200 && outbox.List().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto kept = outbox.List();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].to, "alice@example.org");
    EXPECT_TRUE(mailServer.Messages().empty());
    server_.reset();
}

// Without a mail server every message is a file of its own, the owner's only, and the
// /outbox/TOKEN/ page lists and shows them to browsers on the server's machine.
TEST_F(MailTest, WithoutAMailServerMessagesAreKeptInTheOutboxFolderAndPage) {
    OutboxFolder outbox(mailFolder_ / "stats-outbox");
    // The one OutboxFolder is passed in both places, and no SMTP sender is given at all.
    StartServer(ServerSettings{}, &outbox, &outbox);
    const std::string page = std::string("/outbox/") + kOutboxToken + "/";
    EXPECT_NE(Get(page).body.find("No messages."), std::string::npos);
    const auto alice = Register("alice", "secret", "desk", "alice@example.org");
    const auto bob = Register("bob", "secret", "desk", "bob@example.org");
    EXPECT_EQ(AskForNewPassword(alice.userId, "fresh"), "100 OK");
    EXPECT_EQ(AskForNewPassword(bob.userId, "new<b>"), "100 OK");

    const auto kept = outbox.List();
    ASSERT_EQ(kept.size(), 2u);
    struct stat info = {};
    ASSERT_EQ(::stat(outbox.Folder().c_str(), &info), 0);
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits, so the folder must be
    // exactly 0700 and, below, each message file exactly 0600.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    for (const auto& message : kept) {
        ASSERT_EQ(::stat((outbox.Folder() / message.name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << message.name;
    }

    const Posted listing = Get(page);
    EXPECT_EQ(listing.status, 200);
    for (const char* to : {"alice@example.org", "bob@example.org"}) {
        EXPECT_NE(listing.body.find(to), std::string::npos) << listing.body;
    }
    for (const auto& message : kept) {
        // The listing links each message by its bare file name, relative to the page, which is why
        // page plus name opens it.
        EXPECT_NE(listing.body.find("href=\"" + message.name + "\""), std::string::npos);
        const Posted shown = Get(page + message.name);
        EXPECT_EQ(shown.status, 200);
        EXPECT_NE(shown.body.find("Subject: Confirm your new Kestrovin password"),
                  std::string::npos);
        if (message.to == "alice@example.org") {
            // Only alice's link is confirmed, so only her "fresh" is checked afterwards; bob's
            // reset stays pending.
            EXPECT_EQ(PostWebForm(LinkPath(shown.body), "").status, 200);
        }
    }
    EXPECT_TRUE(Skeld(alice.userId, alice.token, 1, 1, "0.000", "fresh").starts_with("100 P OK"));
    // A name with no message behind it, a parent reference and a file name that is no message all
    // get 404.
    for (const char* name : {"missing.eml", "..", "stats.sqlite"}) {
        EXPECT_EQ(Get(page + name).status, 404) << name;
    }
    // The help page does not promise mail this server does not send.
    const std::string help = Get("/wiki/").body;
    EXPECT_EQ(help.find("mails"), std::string::npos);
    EXPECT_NE(help.find("sends no mail"), std::string::npos);
}

TEST(OutboxAccessTest, OnlyLoopbackPeersSeeTheOutbox) {
    const struct {
        const char* address;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},        {"127.1.2.3", true},     {"::1", true},
        {"::ffff:127.0.0.1", true}, {"192.168.1.20", false}, {"10.0.0.1", false},
        {"::ffff:10.0.0.1", false}, {"2001:db8::1", false},  {"", false},
        {"128.0.0.1", false},       {"localhost", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatsServer::IsLoopbackPeer(c.address), c.loopback) << c.address;
    }
}

// The Host a browser on this machine sends, against names that only resolve here.
TEST(OutboxAccessTest, OnlyLoopbackHostNamesSeeTheOutbox) {
    const struct {
        const char* host;
        bool loopback;
    } cases[] = {
        {"localhost", true},
        {"LocalHost:8080", true},
        {"127.0.0.1:80", true},
        {"127.200.1.9", true},
        {"[::1]", true},
        {"[::1]:8080", true},
        {"", false},
        {"localhost.example", false},
        {"127.0.0.1.example", false},
        {"127.1", false},
        {"[::1", false},
        {"[::1]x", false},
        {"[::2]:80", false},
        {"10.0.0.1:80", false},
        {"example.org", false},
    };
    for (const auto& c : cases) {
        // "localhost" passes in any case and with a port, and a dotted 127/8 address passes only
        // with four parts, so "127.1" fails. "[::1]" passes only with its closing bracket and
        // nothing after it but a port, and names merely starting or ending like these fail.
        EXPECT_EQ(StatsServer::IsLoopbackHost(c.host), c.loopback) << c.host;
    }
}

}  // namespace
