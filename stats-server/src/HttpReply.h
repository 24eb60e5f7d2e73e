#pragma once

#include <string>
#include <utility>
#include <vector>

// One HTTP answer as the server sends it; Content-Length and Date are added on the way out.
struct HttpReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
};
