// The upload's signature against the published HMAC-SHA256 test vectors (RFC 4231),
// so the collector's check holds whichever crypto library a platform signs with;
// and the gzip framing both ways.
#include "services/analytics/UploadCodec.h"

#include <string>

#include <gtest/gtest.h>

using namespace bl::svc;

namespace {

TEST(UploadCodec, SignatureIsBase64OfHmacSha256) {
    struct Case {
        std::string key, data, signature;
    };
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "sDRMYdjbOFNcqK/OrwvxK4gdwgDJgz2nJuk3bC4yz/c="},
        {"Jefe", "what do ya want for nothing?", "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM="},
        // A key longer than the hash's block is hashed first.
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "YOQxWR7gtn8Niiaqy/W3f44LxiE3KMUUBUYEDw7jf1Q="},
        {"", "", "thNnmggU2ex3L5XXeMNfxf8Wl8STcVZTxscSFEKSxa0="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(UploadCodec::Signature(c.key, c.data), c.signature);
    }
}

TEST(UploadCodec, GzipRoundTripsAndInflatingStopsAtTheLimit) {
    std::string json = "[";
    for (int i = 0; i < 500; ++i)
        json += "{\"event_id\":\"e" + std::to_string(i) + "\"},";
    json.back() = ']';
    auto packed = UploadCodec::Gzip(json);
    ASSERT_TRUE(packed.has_value());
    ASSERT_GE(packed->size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x1f) << "gzip framing, not raw zlib";
    EXPECT_EQ(static_cast<unsigned char>((*packed)[1]), 0x8b);
    EXPECT_LT(packed->size(), json.size());
    EXPECT_EQ(UploadCodec::Gunzip(*packed, json.size()), json);
    EXPECT_FALSE(UploadCodec::Gunzip(*packed, json.size() - 1).has_value());
    EXPECT_FALSE(UploadCodec::Gunzip("not gzip at all", 1 << 20).has_value());
}

} // namespace
