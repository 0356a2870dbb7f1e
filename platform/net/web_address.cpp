/*
 * Checks and splits the text of web addresses and reads the wait a server asks for, without
 * touching the network. An address passes through in order: scheme, then authority and path cut at
 * the first slash, then host and port checked by character. A breach at any step gives nullopt,
 * and Exchange turns that into an error before it makes a client.
 */
#include <algorithm>
#include <cctype>

#include "platform/net/http.hpp"

namespace kb {

namespace {

bool HostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

bool PathChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-' ||
           c == '_' || c == '~';
}

}  // namespace

std::optional<WebAddress> ParseWebAddress(const std::string& text) {
    size_t at = 0;
    if (text.rfind("http://", 0) == 0)
        at = 7;
    else if (text.rfind("https://", 0) == 0)
        at = 8;
    else
        return std::nullopt;
    const size_t slash = text.find('/', at);
    const std::string authority = text.substr(at, slash == std::string::npos ? slash : slash - at);
    std::string path = slash == std::string::npos ? std::string() : text.substr(slash);
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    if (!std::all_of(path.begin(), path.end(), PathChar) || path.find("..") != std::string::npos)
        return std::nullopt;

    std::string host = authority, port;
    // A bracketed host holds colons of its own, so its port is looked for only after the closing
    // bracket: "[::1]:80" gives port "80".
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string::npos) return std::nullopt;
        const std::string inside = host.substr(1, close - 1);
        if (inside.empty() || !std::all_of(inside.begin(), inside.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
            }))
            return std::nullopt;
        const std::string rest = host.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
        if (!rest.empty()) port = rest.substr(1);
        host = host.substr(0, close + 1);
        if (rest.empty() == false && port.empty()) return std::nullopt;
    } else {
        const size_t colon = host.find(':');
        if (colon != std::string::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
            if (port.empty()) return std::nullopt;
        }
        if (host.empty() || !std::all_of(host.begin(), host.end(), HostChar) ||
            host.front() == '.' || host.front() == '-')
            return std::nullopt;
    }
    // The length limit must come before std::stoi, which throws on a number too big for int. An
    // empty port passes, since a colon with nothing after it was refused above.
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (!port.empty() && (std::stoi(port) < 1 || std::stoi(port) > 65535)) return std::nullopt;
    return WebAddress{text.substr(0, at) + authority, path};
}

int ParseRetryAfter(const std::string& value) {
    if (value.empty() || value.size() > 9 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    // Nine digits at most fit an int; "100000" is cut to a day, 86400.
    return std::min(std::stoi(value), 24 * 60 * 60);
}

}  // namespace kb
