/*
 * Compresses request bodies with zlib and signs them with OpenSSL. The functions share no state
 * and take their whole input at once. The signature covers the body as sent, so a body has to be
 * compressed first and the result signed.
 */
#include "services/analytics/UploadCodec.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

namespace bl::svc::UploadCodec {

std::optional<std::string> Gzip(std::string_view data) {
    z_stream zs{};
    // 15 window bits + 16 selects the gzip wrapper rather than raw zlib.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives the largest size the output can reach, so one deflate call with Z_FINISH
    // completes the stream and no loop is needed.
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    std::size_t written = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

// Inflates in 16 KiB pieces. Truncated input ends in a zlib error once no progress is possible, so
// a partial result is never returned.
std::optional<std::string> Gunzip(std::string_view data, std::size_t maxBytes) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof buf - zs.avail_out);
        if (out.size() > maxBytes) {
            // Overrides even Z_STREAM_END, so output past the limit fails the final check. Exactly
            // maxBytes is still accepted.
            rc = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

std::string Signature(std::string_view key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &macLength);
    // Base64 turns each started group of three bytes into four characters: the 32 bytes of SHA-256
    // give 4 * (34 / 3) = 44. EVP_EncodeBlock also writes a closing NUL, which lands on the
    // string's own terminator.
    std::string out(4 * ((macLength + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac, static_cast<int>(macLength));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

} // namespace bl::svc::UploadCodec
