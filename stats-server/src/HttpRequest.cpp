/*
 * Lookups over the fields of an HttpRequest: headers match by name in any case and query fields
 * match exactly. FormValue falls back from the query to a form-encoded body, which it scans and
 * unescapes on each call.
 */
#include "HttpRequest.h"

#include <microhttpd.h>
#include <strings.h>

#include <algorithm>

namespace {

bool SameName(std::string_view a, std::string_view b) {
    // Sizes are compared first, so strncasecmp reads only as many bytes as both names have.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

const HttpRequest::Fields::value_type* Find(const HttpRequest::Fields& fields,
                                            std::string_view name, bool anyCase) {
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const auto& field) {
        return anyCase ? SameName(field.first, name) : field.first == name;
    });
    return found == fields.end() ? nullptr : &*found;
}

// "+" is a space and "%HH" a byte, in names and values alike.
std::string Unescape(std::string_view text) {
    std::string clear(text);
    std::replace(clear.begin(), clear.end(), '+', ' ');
    clear.resize(MHD_http_unescape(clear.data()));
    return clear;
}

}  // namespace

std::string_view HttpRequest::Header(std::string_view name) const {
    const auto* header = Find(headers, name, true);
    return header != nullptr ? std::string_view(header->second) : std::string_view();
}

bool HttpRequest::HasHeader(std::string_view name) const {
    return Find(headers, name, true) != nullptr;
}

std::string HttpRequest::FormValue(std::string_view name) const {
    if (const auto* field = Find(query, name, false)) {
        return field->second;
    }
    const std::string_view type = Header("Content-Type");
    // Parameters after ';' are ignored and case does not matter, so
    // "Application/x-www-form-urlencoded; charset=utf-8" still matches.
    if (!SameName(type.substr(0, type.find(';')), "application/x-www-form-urlencoded")) {
        return {};
    }
    std::string_view rest = body;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        // min keeps the last pair, which has no '&' after it, from stepping past the end.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::size_t equals = pair.find('=');
        if (Unescape(pair.substr(0, equals)) == name) {
            // A pair with no '=', such as "b" in "a=1&b", names the field with an empty value; the
            // first matching pair wins.
            return equals == std::string_view::npos ? std::string()
                                                    : Unescape(pair.substr(equals + 1));
        }
    }
    return {};
}
