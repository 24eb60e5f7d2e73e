#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One HTTP request as it arrived, its body whole.
struct HttpRequest {
    using Fields = std::vector<std::pair<std::string, std::string>>;

    std::string method;
    std::string path;  // without the query, its escapes decoded
    Fields query;      // the query's fields, decoded, in order
    Fields headers;    // in order, names as sent
    std::string body;
    std::string peerAddress;  // numeric, as "127.0.0.1" or "::1"

    // The first header of that name (in any case); empty when there is none.
    std::string_view Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
    // A field of a browser's form: from the query, else from a body sent as
    // application/x-www-form-urlencoded; empty when there is none.
    std::string FormValue(std::string_view name) const;
};
