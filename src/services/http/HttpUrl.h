#pragma once
// A parsed http(s) URL: the part httplib::Client is built from and the path sent
// in the request line.
#include <optional>
#include <string>
#include <string_view>

namespace bl::svc {

struct HttpUrl {
    static constexpr std::size_t MaxLength = 2048;
    static constexpr std::size_t MaxHostLength = 253;

    std::string SchemeHostPort; // "http://127.0.0.1:8080"
    std::string Path;           // "/config.json", "/" when the URL has none
    std::string Host;

    // Accepts "http://host[:port][/path]" and "https://..."; anything else (a file
    // path, another scheme, an empty host, a bad port, a URL longer than MaxLength or
    // a host longer than MaxHostLength) gives nothing.
    static std::optional<HttpUrl> Parse(std::string_view url);
};

} // namespace bl::svc
