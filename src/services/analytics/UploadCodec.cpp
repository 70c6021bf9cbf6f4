/*
 * Compresses and restores gzip data with zlib, and turns a key and a text into a printable MAC.
 * Gzip and Gunzip each set up and release their own zlib stream, and report failure as an empty
 * optional rather than partial output. Signature chains HmacSha256, whose body is picked at
 * compile time, into Base64. No state is kept between calls.
 */
#include "services/analytics/UploadCodec.h"

#include <array>
#include <cstdint>

#include <zlib.h>

// The HMAC comes from the platform's crypto library: OpenSSL's libcrypto on the
// desktop, mbedtls in the browser build (which has no OpenSSL).
#ifdef __EMSCRIPTEN__
#include <mbedtls/md.h>
#else
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

namespace bl::svc::UploadCodec {

std::optional<std::string> Gzip(std::string_view data) {
    z_stream zs{};
    // 15 window bits + 16 selects the gzip wrapper rather than raw zlib.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives the worst-case size for this stream's settings, wrapper included, so one
    // deflate call with Z_FINISH can complete. Anything but Z_STREAM_END below therefore counts as
    // failure, and the spare bytes are cut off at the end.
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

std::optional<std::string> Gunzip(std::string_view data, std::size_t maxBytes) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    // Each pass refills buf and appends only the part inflate wrote. Empty or truncated input ends
    // in Z_BUF_ERROR once inflate can make no progress, so the loop stops and the result is
    // nothing.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof buf - zs.avail_out);
        // Checked after every block, so out passes maxBytes by at most one buffer before the data
        // is refused. Exactly maxBytes is still accepted. Setting rc makes the shared exit below
        // release the stream and return nothing.
        if (out.size() > maxBytes) {
            rc = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

namespace {

using Mac = std::array<unsigned char, 32>; // HMAC-SHA256

#ifdef __EMSCRIPTEN__
Mac HmacSha256(std::string_view key, std::string_view data) {
    Mac mac{};
    mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256),
                    reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                    reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data());
    return mac;
}
#else
Mac HmacSha256(std::string_view key, std::string_view data) {
    Mac mac{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data(), &length);
    return mac;
}
#endif

// Standard base64 with padding; written here so both platforms frame the MAC alike.
std::string Base64(const unsigned char* bytes, std::size_t size) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes becomes four characters: the 32-byte MAC gives 4 * (34 /
    // 3) = 44.
    out.reserve(4 * ((size + 2) / 3));
    for (std::size_t i = 0; i < size; i += 3) {
        // Packs up to three bytes into 24 bits, first byte highest, with absent ones as zero. The
        // single byte 0x4D gives 0x4D0000, whose sextets 19 and 16 print as "TQ", followed by "=="
        // for the two absent bytes.
        const std::uint32_t n = (std::uint32_t(bytes[i]) << 16) |
                                (i + 1 < size ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                (i + 2 < size ? std::uint32_t(bytes[i + 2]) : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < size ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < size ? digits[n & 63] : '=';
    }
    return out;
}

} // namespace

std::string Signature(std::string_view key, std::string_view data) {
    const Mac mac = HmacSha256(key, data);
    return Base64(mac.data(), mac.size());
}

} // namespace bl::svc::UploadCodec
