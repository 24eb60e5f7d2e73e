#pragma once

#include <string>

// Where the server's e-mail goes (password-reset confirmations).
class MailOutbox {
public:
    virtual ~MailOutbox() = default;
    // False when the message was not taken (the reason is on standard error): the request
    // that made it is then answered as failed.
    virtual bool Send(const std::string& to, const std::string& subject,
                      const std::string& body) = 0;
};
