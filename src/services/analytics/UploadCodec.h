#pragma once
// How an upload body is packed and signed for the collector.
#include <optional>
#include <string>
#include <string_view>

namespace bl::svc::UploadCodec {

// gzip framing (what Content-Encoding: gzip means); nothing on failure.
std::optional<std::string> Gzip(std::string_view data);
// The inverse, refusing to inflate beyond `maxBytes` (for tests and diagnostics).
std::optional<std::string> Gunzip(std::string_view data, std::size_t maxBytes);
// base64(HMAC-SHA256(key, data)): the Authorization header of a request.
std::string Signature(std::string_view key, std::string_view data);

} // namespace bl::svc::UploadCodec
