/*
 * Pins down the encoded form of the rotation policy: key order, accepted number types and refused
 * input. Decoding checks presence and type and keeps most odd values as they are; bringing them
 * into range is left to clamped(), which the receiver calls afterwards.
 */
#include "Platform/Coding/Json.h"
#include "Shared/Diagnostics/RotationPolicy+Coding.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using nlohmann::json;

TEST(RotationPolicyCodingTest, WritesTheFourKeysInOrder) {
    const RotationPolicy policy{.maxFileSizeBytes = 10'485'760, .rotationInterval = 86'400.5, .retentionDays = 7, .maxFileCount = 20};
    // ordered_json keeps the order of insertion, whereas plain json sorts its keys, so the order
    // can be seen only here. The round trips below compare values, through CBOR as well.
    EXPECT_EQ(nlohmann::ordered_json(policy).dump(),
              R"({"maxFileSizeBytes":10485760,"rotationInterval":86400.5,"retentionDays":7,"maxFileCount":20})");
    EXPECT_EQ(json(policy).get<RotationPolicy>(), policy);
    EXPECT_EQ(json::from_cbor(json::to_cbor(json(policy))).get<RotationPolicy>(), policy);
}

TEST(RotationPolicyCodingTest, DecodesAnyNumberAsTheIntervalAndIgnoresOtherKeys) {
    const auto decoded =
        json::parse(R"({"maxFileSizeBytes":0,"rotationInterval":3600,"retentionDays":-3,"maxFileCount":0,"extra":true})")
            .get<RotationPolicy>();
    EXPECT_EQ(decoded, (RotationPolicy{0, 3600, -3, 0})) << "clamping is the receiver's job";
    // Zero stays for the size and the interval, where it means no limit, while the days and the
    // file count are raised to at least 1.
    EXPECT_EQ(decoded.clamped(), (RotationPolicy{0, 3600, 1, 1}));
}

TEST(RotationPolicyCodingTest, RefusesMissingKeysAndOtherTypes) {
    // The integer fields refuse any floating-point number, even 2.0, while the interval takes both
    // kinds. A negative size is refused outright, unlike negative days, which decode and are
    // clamped later. The last number is 2^63, one more than a signed 64-bit integer can hold.
    const char* refused[] = {
        R"([])",
        R"({"rotationInterval":0,"retentionDays":2,"maxFileCount":50})",
        R"({"maxFileSizeBytes":0,"retentionDays":2,"maxFileCount":50})",
        R"({"maxFileSizeBytes":0,"rotationInterval":0,"maxFileCount":50})",
        R"({"maxFileSizeBytes":0,"rotationInterval":0,"retentionDays":2})",
        R"({"maxFileSizeBytes":-1,"rotationInterval":0,"retentionDays":2,"maxFileCount":50})",
        R"({"maxFileSizeBytes":1.5,"rotationInterval":0,"retentionDays":2,"maxFileCount":50})",
        R"({"maxFileSizeBytes":"1","rotationInterval":0,"retentionDays":2,"maxFileCount":50})",
        R"({"maxFileSizeBytes":0,"rotationInterval":"0","retentionDays":2,"maxFileCount":50})",
        R"({"maxFileSizeBytes":0,"rotationInterval":null,"retentionDays":2,"maxFileCount":50})",
        R"({"maxFileSizeBytes":0,"rotationInterval":0,"retentionDays":2.0,"maxFileCount":50})",
        R"({"maxFileSizeBytes":0,"rotationInterval":0,"retentionDays":true,"maxFileCount":50})",
        R"({"maxFileSizeBytes":0,"rotationInterval":0,"retentionDays":2,"maxFileCount":9223372036854775808})",
    };
    for (const char* text : refused) {
        EXPECT_THROW(json::parse(text).get<RotationPolicy>(), RotationPolicyDecodingError) << text;
    }
}

}  // namespace
}  // namespace vell
