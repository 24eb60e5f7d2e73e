#include "LoginGuard.h"

#include <gtest/gtest.h>

#include "PasswordHasher.h"
#include "RawConnection.h"
#include "ServerFixture.h"

namespace {

using namespace std::chrono_literals;

class LoginGuardTest : public ServerFixture {
protected:
    void StartWithLimits(int perAccount, int perAddress,
                         std::chrono::seconds cache = LoginLimits{}.cacheLifetime) {
        ServerSettings settings;
        settings.logins.failuresPerAccount = perAccount;
        settings.logins.failuresPerAddress = perAddress;
        settings.logins.cacheLifetime = cache;
        StartServer(settings);
    }
};

TEST_F(LoginGuardTest, AGuesserSpreadingOverAccountsFromOneAddressIsStopped) {
    StartWithLimits(100, 3);
    const NewAccount alice = Register("alice");
    const std::string remembered = Skeld(alice.userId, alice.token, 1, 1);
    ASSERT_TRUE(remembered.starts_with("100 P OK ")) << remembered;
    const std::string aliceToken = PayloadFields(remembered, "100 P OK").back();

    std::vector<NewAccount> others;
    for (const std::string name : {"bob", "carol", "dave"}) {
        others.push_back(Register(name));
        EXPECT_EQ(Skeld(others.back().userId, others.back().token, 1, 1, "0.000", "guess"),
                  "501 BAD PASSWORD");
    }
    // Each account saw one failure only, but the address has used up its three: even the
    // right password of an account not yet remembered is no longer checked from here.
    EXPECT_EQ(Skeld(others[0].userId, others[0].token, 1, 1), "501 BAD PASSWORD");
    EXPECT_EQ(Reply({{"action", "computer_list"}, {"username", "dave"}, {"password", "secret"}}),
              "501 BAD PASSWORD");
    // A password remembered before still passes from the same address.
    EXPECT_TRUE(Skeld(alice.userId, aliceToken, 1, 1).starts_with("100 P OK "));
}

TEST_F(LoginGuardTest, AGuessedAtAccountIsStoppedWhileOthersAndRememberedPasswordsPass) {
    StartWithLimits(2, 0);
    const NewAccount alice = Register("alice");
    const std::string remembered = Skeld(alice.userId, alice.token, 1, 1);
    ASSERT_TRUE(remembered.starts_with("100 P OK ")) << remembered;
    const NewAccount bob = Register("bob");

    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Skeld(alice.userId, "any", 1, 1, "0.000", "guess"), "501 BAD PASSWORD") << i;
    }
    EXPECT_EQ(Reply({{"action", "computer_list"}, {"username", "alice"}, {"password", "guess"}}),
              "501 BAD PASSWORD");
    // The remembered password passes; bob, never guessed at, is checked as always.
    EXPECT_EQ(Reply({{"action", "computer_list"}, {"username", "alice"}, {"password", "secret"}}),
              "100 OK desk");
    EXPECT_EQ(Reply({{"action", "computer_list"}, {"username", "bob"}, {"password", "secret"}}),
              "100 OK desk");
}

TEST_F(LoginGuardTest, WithoutTheCacheEveryPasswordIsCheckedAndStillPasses) {
    StartWithLimits(1, 30, 0s);
    const NewAccount alice = Register("alice");
    const std::string first = Skeld(alice.userId, alice.token, 1, 1);
    ASSERT_TRUE(first.starts_with("100 P OK ")) << first;
    EXPECT_EQ(Skeld(alice.userId, "any", 1, 1, "0.000", "guess"), "501 BAD PASSWORD");
    // Not remembered: the account's one failure now stops its right password too.
    EXPECT_EQ(Skeld(alice.userId, PayloadFields(first, "100 P OK").back(), 1, 1),
              "501 BAD PASSWORD");
}

TEST_F(LoginGuardTest, AGuesserElsewhereDoesNotLockTheOwnerOut) {
    StartWithLimits(3, 30, 0s);
    const NewAccount alice = Register("alice");
    const std::string first = Skeld(alice.userId, alice.token, 1, 1);
    ASSERT_TRUE(first.starts_with("100 P OK ")) << first;

    // Another address (any of 127/8 reaches the server) guesses well past the limit.
    const std::string guess =
        EncodedBody({{"action", "computer_list"}, {"username", "alice"}, {"password", "guess"}});
    for (int i = 0; i < 8; ++i) {
        RawConnection guesser(server_->Port(), "127.0.0.2");
        ASSERT_TRUE(
            guesser.Send("POST /server.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
                         "application/x-www-form-urlencoded\r\nContent-Length: " +
                         std::to_string(guess.size()) + "\r\n\r\n" + guess));
        EXPECT_EQ(guesser.Read().body, "501 BAD PASSWORD") << i;
    }
    // The owner, from its own address and with its password not remembered, still gets in.
    EXPECT_EQ(Reply({{"action", "computer_list"}, {"username", "alice"}, {"password", "secret"}}),
              "100 OK desk");
    EXPECT_TRUE(Skeld(alice.userId, PayloadFields(first, "100 P OK").back(), 1, 1)
                    .starts_with("100 P OK "));
}

// A guesser spread over many addresses, with the guard's time set by the test.
std::chrono::steady_clock::time_point guardTime = std::chrono::steady_clock::time_point{} + 1h;

TEST(LoginGuardSpreadTest, AnAccountGuessedAtFromManyAddressesSparesAddressesThatDidNotFail) {
    LoginLimits limits;
    limits.failuresPerAccount = 2;  // 20 a minute from all addresses together
    limits.cacheLifetime = std::chrono::seconds::zero();
    LoginGuard guard(limits, [] { return guardTime; });
    const auto hash = PasswordHasher(1000).Hash("secret");
    ASSERT_TRUE(hash);
    const Account alice{1, "alice", *hash, "", 0, 0, 0};

    for (int host = 1; host <= 20; ++host) {
        EXPECT_FALSE(guard.Verify(alice, "guess", "198.51.100." + std::to_string(host)));
    }
    // The account has used up its minute: an address that failed on it is not checked, not
    // even with the right password, but the owner's address, which never failed, is.
    EXPECT_FALSE(guard.Verify(alice, "secret", "198.51.100.1"));
    EXPECT_TRUE(guard.Verify(alice, "secret", "203.0.113.9"));
    guardTime += std::chrono::minutes(1);
    EXPECT_TRUE(guard.Verify(alice, "secret", "198.51.100.1"));
}

TEST(LoginGuardAddressTest, AddressesAreLimitedByHostOrIpv6Network) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:aaaa::1", "2001:0db8:0001:0002::/64"},
        {"2001:db8:1:2:bbbb:cccc:dddd:eeee", "2001:0db8:0001:0002::/64"},
        {"2001:db8:1:3::1", "2001:0db8:0001:0003::/64"},
        {"::1", "0000:0000:0000:0000::/64"},
    };
    for (const auto& [address, key] : cases) {
        EXPECT_EQ(LoginGuard::AddressKey(address), key) << address;
    }
}

}  // namespace
