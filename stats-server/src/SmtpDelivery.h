#pragma once

#include <atomic>
#include <chrono>
#include <string>

// Where and how the server hands its mail to a mail server.
struct SmtpSettings {
    std::string url;   // "smtp://host[:port]" (STARTTLS when offered) or "smtps://host[:port]"
    std::string from;  // the sender's address
    std::string user;  // empty: no log-in
    std::string password;
    std::chrono::seconds connectTimeout{20};
    std::chrono::seconds deliveryTimeout{60};  // for one message, its connection included
};

// Hands one stored message to the mail server with libcurl. It gives up at once when `stop`
// is set, also in the middle of waiting for a mail server that does not answer.
class SmtpDelivery {
public:
    enum class Outcome {
        Delivered,
        Refused,  // the mail server turned the message away for good (a 5xx reply)
        Failed,   // the mail server could not be reached or asked to try later
        Stopped,
    };

    SmtpDelivery(const SmtpSettings& settings, const std::atomic<bool>& stop)
        : settings_(settings), stop_(stop) {}

    // `text`: the whole message, headers included; `to`: its recipient. The reason of a
    // failure goes to `error`.
    Outcome Deliver(const std::string& to, const std::string& text, std::string& error) const;

private:
    const SmtpSettings& settings_;
    const std::atomic<bool>& stop_;
};
