/*
 * Decides whether a login attempt may reach the costly password check, and records each failure
 * under three keys at once: the account together with the client's address, the account alone, and
 * the address alone. A remembered password is accepted before any limit is looked at. Only a
 * correct password is remembered, under the account's current hash.
 */
#include "LoginGuard.h"

#include <arpa/inet.h>

#include <array>
#include <cstdio>

#include "PasswordHasher.h"

namespace {

// How many more failures an account takes a minute from all addresses together.
constexpr int kAccountWideFactor = 10;

}  // namespace

// With the default of 10 failures per account and address, the account-wide limit comes to 100.
LoginGuard::LoginGuard(const LoginLimits& limits, Now now)
    : now_(now),
      cache_(limits.cacheLifetime),
      accountFromAddress_(limits.failuresPerAccount),
      accounts_(limits.failuresPerAccount * kAccountWideFactor),
      addresses_(limits.failuresPerAddress) {}

bool LoginGuard::Verify(const Account& account, std::string_view password,
                        std::string_view clientAddress) {
    if (cache_.Matches(account.userId, account.passwordHash, password)) {
        return true;
    }
    // The stored hash (salted, so unique) is part of the account's key, so a new password
    // starts a fresh count.
    const std::string accountKey = std::to_string(account.userId) + ":" + account.passwordHash;
    const std::string addressKey = AddressKey(clientAddress);
    const std::string pairKey = accountKey + " " + addressKey;
    const Clock::time_point now = now_();
    // The address and pair limits are checked first. Only a pair that has already failed is also
    // held to the account-wide limit, so an address with no failures on this account still gets
    // through when that limit is used up.
    if (!addresses_.Allows(addressKey, now) || !accountFromAddress_.Allows(pairKey, now)) {
        return false;
    }
    if (accountFromAddress_.HasFailed(pairKey, now) && !accounts_.Allows(accountKey, now)) {
        return false;
    }
    if (!PasswordHasher::Verify(password, account.passwordHash)) {
        accountFromAddress_.RecordFailure(pairKey, now);
        accounts_.RecordFailure(accountKey, now);
        addresses_.RecordFailure(addressKey, now);
        return false;
    }
    cache_.Remember(account.userId, account.passwordHash, password);
    return true;
}

std::string LoginGuard::AddressKey(std::string_view clientAddress) {
    std::string text(clientAddress);
    if (text.starts_with("::ffff:") && text.find('.') != std::string::npos) {
        return text.substr(7);
    }
    std::array<unsigned char, 16> ipv6{};
    if (inet_pton(AF_INET6, text.c_str(), ipv6.data()) != 1) {
        return text;
    }
    char network[40] = {};
    std::snprintf(network, sizeof network, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", ipv6[0],
                  ipv6[1], ipv6[2], ipv6[3], ipv6[4], ipv6[5], ipv6[6], ipv6[7]);
    return network;
}
