/*
 * Checks the coded shape of the Corvin and Pellis messages and that they survive the trip between
 * processes. The first test compares encoded() with shapes written out by hand, and the later ones
 * pass the coded message through throughWire() and mostly decode it again. Together they hold both
 * halves to one format, since a round trip alone would still pass if encoder and decoder changed
 * in the same way.
 */
#include "MessageSamples.h"

#include "Platform/Coding/Json.h"
#include "Shared/Diagnostics/RotationPolicy+Coding.h"
#include "Shared/Messages/CorvinRequest.h"
#include "Shared/Messages/CorvinResponse.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"
#include "Shared/WindowServer/WindowInfo+Coding.h"

#include <gtest/gtest.h>

#include <limits>

namespace vell::test {
namespace {

// 2^64 - 1 fits neither a signed 64-bit integer nor a double exactly, so a detour through either
// type would show up as a changed ID.
constexpr auto kLargestID = std::numeric_limits<std::uint64_t>::max();

TEST(MessageCodedFormTest, EachCaseIsOneKeyHoldingItsPayloadContainer) {
    const Corvin::CaptureBatchRequest batch{.requestID = 7, .windowIDs = {120, 121}, .optionRawValue = 9,
                                            .expectedScale = 2};
    // A case without values holds an empty object, and a single unnamed payload value sits under
    // "_0". An absent filePath or rotationPolicy leaves its key out, but an absent PID stays in
    // its list as null: {123, nullopt, 456} becomes [123, null, 456].
    const struct {
        const char* name;
        XPCMessage coded;
        XPCMessage expected;
    } cases[] = {
        {"start", Corvin::Request::start().encoded(), {{"start", XPCMessage::object()}}},
        {"recycle", Corvin::Request::recycle().encoded(), {{"recycle", XPCMessage::object()}}},
        {"answer to configureLogging", Corvin::Response::configureLogging().encoded(),
         {{"configureLogging", XPCMessage::object()}}},
        {"configureLogging with neither value", Corvin::Request::configureLogging(std::nullopt, std::nullopt).encoded(),
         {{"configureLogging", XPCMessage::object()}}},
        {"configureLogging with a policy only", Pellis::Request::configureLogging(std::nullopt, kPolicy).encoded(),
         {{"configureLogging", {{"rotationPolicy", kPolicy}}}}},
        {"configureLogging with a path only", Pellis::Request::configureLogging("/x.log", std::nullopt).encoded(),
         {{"configureLogging", {{"filePath", "/x.log"}}}}},
        {"captureBatch", Corvin::Request::captureBatch(batch).encoded(),
         {{"captureBatch",
           {{"_0", {{"requestID", 7}, {"windowIDs", {120, 121}}, {"optionRawValue", 9}, {"expectedScale", 2.0}}}}}}},
        {"sourcePIDs answer", Pellis::Response::sourcePIDs({123, std::nullopt, 456}).encoded(),
         {{"sourcePIDs", {{"_0", {123, nullptr, 456}}}}}},
        {"sourcePIDs request", Pellis::Request::sourcePIDs({kClockWindow}).encoded(),
         {{"sourcePIDs", {{"_0", {kClockWindow}}}}}},
    };
    for (const auto& testCase : cases) {
        // Whole messages are compared, so an extra key fails a row just as a missing one does.
        EXPECT_EQ(testCase.coded, testCase.expected) << testCase.name;
    }
}

TEST(MessageCodedFormTest, FramePixelsTravelAsBytesAndIntegersKeepTheirSign) {
    const auto coded = throughWire(Corvin::Response::captureBatch({1, 2, {sampleFrame()}}).encoded());
    const auto& frame = coded.at(XPCMessage::json_pointer("/captureBatch/_0/frames/0"));
    // Stops the test here if the pixels came back as something else, because get_binary() throws
    // on any other type.
    ASSERT_TRUE(frame.at("pixels").is_binary());
    // Building a plain vector drops the binary subtype, leaving only the bytes to compare.
    EXPECT_EQ(std::vector<std::uint8_t>(frame.at("pixels").get_binary()), sampleFrame().pixels);
    // JSON equality treats a signed and an unsigned 120 as the same number, so the stored type has
    // to be asked for directly.
    EXPECT_TRUE(frame.at("windowID").is_number_unsigned());
}

TEST(MessageRoundTripTest, CapturePayloadsComeBackEqual) {
    // The rows cover the optional logging values present and absent, the largest request and
    // window IDs, a fractional scale and a default-built batch.
    const Corvin::Request requests[] = {
        Corvin::Request::start(),
        Corvin::Request::configureLogging("/var/log/Vell/Vell.log", kPolicy),
        Corvin::Request::configureLogging(std::nullopt, kPolicy),
        Corvin::Request::configureLogging(std::nullopt, std::nullopt),
        Corvin::Request::captureBatch({.requestID = kLargestID, .windowIDs = {1, 0xffffffff}, .optionRawValue = 9,
                                       .expectedScale = 1.5}),
        Corvin::Request::captureBatch({}),
        Corvin::Request::recycle(),
    };
    for (const auto& request : requests) {
        EXPECT_EQ(Corvin::Request::decode(throughWire(request.encoded())), request) << request.description();
    }

    // Takes the signed 64-bit fields to both ends of their range and leaves the pixels empty,
    // which must come back as an empty byte string and not as a missing value.
    auto edgeFrame = sampleFrame();
    edgeFrame.windowID = 0xffffffff;
    edgeFrame.width = std::numeric_limits<std::int64_t>::max();
    edgeFrame.height = std::numeric_limits<std::int64_t>::min();
    edgeFrame.pixels.clear();
    const Corvin::Response responses[] = {
        Corvin::Response::start(),
        Corvin::Response::configureLogging(),
        Corvin::Response::captureBatch({.requestID = kLargestID, .instanceID = kLargestID,
                                        .frames = {sampleFrame(), edgeFrame}}),
        Corvin::Response::captureBatch({.requestID = 3, .instanceID = 4, .frames = {}}),
        Corvin::Response::recycle(),
    };
    for (const auto& response : responses) {
        EXPECT_EQ(Corvin::Response::decode(throughWire(response.encoded())), response) << response.description();
    }
}

TEST(MessageRoundTripTest, ItemServicePayloadsComeBackUnchanged) {
    const auto start = Pellis::Request::decode(throughWire(Pellis::Request::start().encoded()));
    // The payload is a variant, so this checks which case was decoded; start carries nothing else
    // to compare.
    EXPECT_TRUE(std::holds_alternative<Pellis::Request::Start>(start.payload));

    const auto logging =
        Pellis::Request::decode(throughWire(Pellis::Request::configureLogging("/x.log", kPolicy).encoded()));
    // Refers into `logging`, which must stay alive while the fields are read. std::get throws if
    // another case was decoded.
    const auto& configuration = std::get<Pellis::Request::ConfigureLogging>(logging.payload);
    EXPECT_EQ(configuration.filePath, "/x.log");
    EXPECT_EQ(configuration.rotationPolicy, kPolicy);

    const auto windows =
        Pellis::Request::decode(throughWire(Pellis::Request::sourcePIDs({kClockWindow, kUntitledWindow}).encoded()));
    // The second window has no value in its two optional texts, so absence inside a window record
    // is covered as well.
    EXPECT_EQ(std::get<Pellis::Request::SourcePIDs>(windows.payload).windows,
              (std::vector<WindowInfo>{kClockWindow, kUntitledWindow}));

    for (const auto& response : {Pellis::Response::start(), Pellis::Response::configureLogging()}) {
        // These two answers carry no values, so the same variant index means the same answer.
        EXPECT_EQ(Pellis::Response::decode(throughWire(response.encoded())).payload.index(), response.payload.index());
    }
}

TEST(MessageRoundTripTest, AbsentSourcePIDsKeepTheirPositions) {
    // Absent entries stand first, in the middle and last. If the coding dropped them, six entries
    // would shrink to three and the remaining PIDs would move to other positions. -1 and
    // 2147483647 check the sign and the upper 32-bit limit.
    const std::vector<std::optional<ProcessID>> pids{std::nullopt, 123, std::nullopt, -1, 2147483647, std::nullopt};
    const auto answer = Pellis::Response::decode(throughWire(Pellis::Response::sourcePIDs(pids).encoded()));
    EXPECT_EQ(std::get<Pellis::Response::SourcePIDs>(answer.payload).pids, pids);
}

}  // namespace
}  // namespace vell::test
