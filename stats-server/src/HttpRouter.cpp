/*
 * Routes are kept in registration order and Route tries them in that order, so an earlier pattern
 * shadows a later one that matches the same path.
 */
#include "HttpRouter.h"

void HttpRouter::Get(const std::string& pattern, Handler handler) {
    routes_.push_back({"GET", std::regex(pattern), std::move(handler)});
}

void HttpRouter::Post(const std::string& pattern, Handler handler) {
    routes_.push_back({"POST", std::regex(pattern), std::move(handler)});
}

std::optional<HttpReply> HttpRouter::Route(const HttpRequest& request) const {
    const std::string& method = request.method == "HEAD" ? "GET" : request.method;
    for (const auto& route : routes_) {
        std::smatch groups;
        // The groups refer into request.path, so they hold for the handler while the request
        // lives.
        if (route.method == method && std::regex_match(request.path, groups, route.pattern)) {
            return route.handler(request, groups);
        }
    }
    return std::nullopt;
}
