#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "AccountRecords.h"
#include "CredentialCache.h"
#include "FailedLoginBackoff.h"
#include "FailedLoginLimit.h"

// How hard the server makes guessing passwords, from its command line.
struct LoginLimits {
    // Failures for one account from one address before its checks there are refused (slowed
    // down from the third on); the account as a whole takes ten times as many a minute from
    // all addresses before those that failed on it are refused too.
    int failuresPerAccount = 10;
    int failuresPerAddress = 30;  // a minute, for one client address (IPv6: its /64 network)
    std::chrono::seconds cacheLifetime = std::chrono::minutes(15);  // zero: nothing remembered
};

// Checks a password against an account's stored hash for one server: the remembered ones in
// microseconds, the others with PBKDF2, but only while the client's address has failures left,
// and its failures on this account are neither used up nor waiting out their delay. Someone
// guessing at an account from elsewhere thus never locks its owner out; a guesser spread over
// many addresses is stopped by the account's own limit, which spares addresses that have not
// failed on it. A client whose password is remembered always passes.
class LoginGuard {
public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();

    explicit LoginGuard(const LoginLimits& limits = {}, Now now = Clock::now);

    bool Verify(const Account& account, std::string_view password, std::string_view clientAddress);

    // The key an address is limited under: IPv4 as it is, IPv6 by its /64 network (one
    // client easily has a whole one), an IPv4-mapped address as IPv4.
    static std::string AddressKey(std::string_view clientAddress);

private:
    Now now_;
    CredentialCache cache_;
    FailedLoginBackoff accountFromAddress_;
    FailedLoginLimit accounts_;
    FailedLoginLimit addresses_;
};
