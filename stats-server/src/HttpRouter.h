#pragma once

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "HttpReply.h"
#include "HttpRequest.h"

// Picks the handler of a request by its method and path: a route's pattern must match the
// whole path, and its groups reach the handler. HEAD is served as GET (the body is not sent).
class HttpRouter {
public:
    using Handler = std::function<HttpReply(const HttpRequest&, const std::smatch&)>;

    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);

    // The reply of the first route that fits; nothing when none does.
    std::optional<HttpReply> Route(const HttpRequest& request) const;

private:
    struct Entry {
        std::string method;
        std::regex pattern;
        Handler handler;
    };
    std::vector<Entry> routes_;
};
