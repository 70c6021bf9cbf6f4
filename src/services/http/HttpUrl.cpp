#include "services/http/HttpUrl.h"

#include <cctype>

namespace bl::svc {

std::optional<HttpUrl> HttpUrl::Parse(std::string_view url) {
    // The HTTP client matches the authority with a backtracking regex, which runs
    // out of stack on very long input.
    if (url.size() > MaxLength) return std::nullopt;
    std::string_view scheme;
    if (url.starts_with("http://"))
        scheme = "http://";
    else if (url.starts_with("https://"))
        scheme = "https://";
    else
        return std::nullopt;
    std::string_view rest = url.substr(scheme.size());
    size_t slash = rest.find('/');
    // Without a slash, find gives npos and substr takes the whole rest.
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    std::string_view host = authority;
    size_t colon = authority.rfind(':');
    // A bracketed IPv6 literal contains colons itself, so the last one need not introduce a port;
    // host then stays the whole authority.
    if (colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view port = authority.substr(colon + 1);
        // Five digits at most keep value within 99999, so the sum cannot overflow before the range
        // check.
        if (port.empty() || port.size() > 5) return std::nullopt;
        int value = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value <= 0 || value > 65535) return std::nullopt;
    }
    if (host.empty() || host.size() > MaxHostLength) return std::nullopt;
    for (char c : authority) {
        if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    // The path goes into the request line, where a space or line break would act as a delimiter.
    for (char c : path) {
        if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    HttpUrl out;
    out.SchemeHostPort = std::string(scheme) + std::string(authority);
    out.Path = std::string(path);
    out.Host = std::string(host);
    return out;
}

} // namespace bl::svc
