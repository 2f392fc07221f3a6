/*
 * Checks what the Corvin and Pellis decoders accept and how they report what they refuse.
 * Well-formed sample messages are damaged in one place with changed(), decoded, and the
 * MessageDecodingError is compared by kind and coding path. A path lists the keys and list
 * positions from the outermost container inwards, and nested records add theirs to the place where
 * they were found. The last tests fix the wording of the error texts and the paths of a record
 * decoded without a surrounding message.
 */
#include "MessageSamples.h"

#include "Platform/Coding/Json.h"
#include "Shared/Diagnostics/RotationPolicy+Coding.h"
#include "Shared/Messages/CorvinRequest.h"
#include "Shared/Messages/CorvinResponse.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"
#include "Shared/WindowServer/WindowInfo+Coding.h"

#include <gtest/gtest.h>

#include <functional>

namespace vell::test {
namespace {

using Kind = MessageDecodingError::Kind;
using Path = std::vector<std::string>;

// Used for both debugDescription() and what(), so the two are held to the same wording.
constexpr const char* kWrongKeyCount = "Invalid number of keys found, expected one.";

// Spelled out by hand, so the request rows start from a fixed shape that does not depend on the
// encoder.
const XPCMessage kBatchRequest{
    {"captureBatch",
     {{"_0", {{"requestID", 7}, {"windowIDs", {120, 121}}, {"optionRawValue", 9}, {"expectedScale", 2.0}}}}}};

// Holds two frames so that a failure can be placed in the second one, at position "1".
const XPCMessage kBatchResponse = Corvin::Response::captureBatch({7, 99, {sampleFrame(), sampleFrame()}}).encoded();

// The second window is the one that gets damaged, which shows that the reported position is
// counted and not fixed at "0".
const XPCMessage kSourcePIDsRequest = Pellis::Request::sourcePIDs({kClockWindow, kUntitledWindow}).encoded();

TEST(MessageDecodingTest, OnlyCaseKeysCountAndPayloadsIgnoreOtherKeys) {
    // Only keys that name a case count towards the one expected, so "stop" beside "start" does no
    // harm. Unknown keys inside a payload are passed over, null means the same as an absent
    // optional, and the whole number 2 is accepted for the scale 2.0.
    const struct {
        const char* name;
        XPCMessage message;
        Corvin::Request expected;
    } cases[] = {
        {"start", {{"start", XPCMessage::object()}}, Corvin::Request::start()},
        {"recycle", {{"recycle", XPCMessage::object()}}, Corvin::Request::recycle()},
        {"start holding another key", {{"start", {{"note", 1}}}}, Corvin::Request::start()},
        {"start beside a key that names no case",
         {{"start", XPCMessage::object()}, {"stop", XPCMessage::object()}},
         Corvin::Request::start()},
        {"configureLogging with neither value", {{"configureLogging", XPCMessage::object()}},
         Corvin::Request::configureLogging(std::nullopt, std::nullopt)},
        {"configureLogging with null values",
         {{"configureLogging", {{"filePath", nullptr}, {"rotationPolicy", nullptr}}}},
         Corvin::Request::configureLogging(std::nullopt, std::nullopt)},
        {"configureLogging with a path only", {{"configureLogging", {{"filePath", "/x.log"}}}},
         Corvin::Request::configureLogging("/x.log", std::nullopt)},
        {"configureLogging with a policy only", {{"configureLogging", {{"rotationPolicy", kPolicy}}}},
         Corvin::Request::configureLogging(std::nullopt, kPolicy)},
        {"captureBatch with extra keys at every level",
         changed(changed(kBatchRequest, "/captureBatch/_1", true), "/captureBatch/_0/extra", "x"),
         Corvin::Request::captureBatch({7, {120, 121}, 9, 2.0})},
        {"captureBatch with a whole-number scale", changed(kBatchRequest, "/captureBatch/_0/expectedScale", 2),
         Corvin::Request::captureBatch({7, {120, 121}, 9, 2.0})},
    };
    for (const auto& testCase : cases) {
        // An exception from decode() would end the whole test, so a refused row also keeps the
        // later rows from running.
        EXPECT_EQ(Corvin::Request::decode(testCase.message), testCase.expected) << testCase.name;
    }
}

// Every decoding failure of every record: its kind and where in the message it was found.
TEST(MessageDecodingTest, FailuresNameTheirKindAndPlace) {
    using Decode = std::function<void(const XPCMessage&)>;
    // Wrapping the four decoders gives them one signature, so a single table can serve requests
    // and responses of both services. The decoded value is dropped because only the exception
    // matters.
    const Decode captureRequest = [](const XPCMessage& message) { Corvin::Request::decode(message); };
    const Decode captureResponse = [](const XPCMessage& message) { Corvin::Response::decode(message); };
    const Decode itemRequest = [](const XPCMessage& message) { Pellis::Request::decode(message); };
    const Decode itemResponse = [](const XPCMessage& message) { Pellis::Response::decode(message); };
    const Path batch{"captureBatch", "_0"};
    // Takes the path by value, so `batch` stays unchanged for the next row: in(batch,
    // {"requestID"}) gives captureBatch, _0, requestID.
    const auto in = [](Path path, std::initializer_list<std::string> keys) {
        path.insert(path.end(), keys);
        return path;
    };
    RotationPolicy policyWithoutCount;
    // Coded first and then stripped of one key, so the policy is complete except for the missing
    // maxFileCount.
    XPCMessage codedPolicyWithoutCount = policyWithoutCount;
    codedPolicyWithoutCount.erase("maxFileCount");

    // A missing key is reported as keyNotFound and its path includes that key; a value of the
    // wrong type or out of range is a typeMismatch at the value. The limits are tried one step
    // outside: 4294967296 is 2^32, 2147483648 is 2^31 and 9223372036854775808 is 2^63. A policy or
    // window record lacking a field is different: it gives dataCorrupted, and the path stops at
    // the record without naming the field.
    const struct {
        const char* name;
        // Refers to one of the functions above, which therefore have to outlive the table.
        const Decode& decode;
        XPCMessage message;
        Kind kind;
        // List positions appear as decimal text. The path is empty when the choice of case itself
        // fails, because no key has been entered yet.
        Path codingPath;
    } cases[] = {
        {"no key", captureRequest, XPCMessage::object(), Kind::typeMismatch, {}},
        {"two case keys",
         captureRequest,
         {{"start", XPCMessage::object()}, {"recycle", XPCMessage::object()}},
         Kind::typeMismatch,
         {}},
        {"only a key that names no case", captureRequest, {{"stop", XPCMessage::object()}}, Kind::typeMismatch, {}},
        {"the other service's case", captureRequest, {{"sourcePIDs", {{"_0", XPCMessage::array()}}}},
         Kind::typeMismatch, {}},
        {"not a keyed container", captureRequest, XPCMessage::array({"start"}), Kind::typeMismatch, {}},
        {"case value not keyed", captureRequest, {{"start", 1}}, Kind::typeMismatch, {"start"}},
        {"case value null", captureResponse, {{"recycle", nullptr}}, Kind::typeMismatch, {"recycle"}},
        {"no _0", captureRequest, {{"captureBatch", XPCMessage::object()}}, Kind::keyNotFound, batch},
        {"_0 not keyed", captureRequest, changed(kBatchRequest, "/captureBatch/_0", {1, 2}), Kind::typeMismatch,
         batch},
        {"no requestID", captureRequest, changed(kBatchRequest, "/captureBatch/_0/requestID", kRemoved),
         Kind::keyNotFound, in(batch, {"requestID"})},
        {"negative requestID", captureRequest, changed(kBatchRequest, "/captureBatch/_0/requestID", -1),
         Kind::typeMismatch, in(batch, {"requestID"})},
        {"requestID as text", captureRequest, changed(kBatchRequest, "/captureBatch/_0/requestID", "7"),
         Kind::typeMismatch, in(batch, {"requestID"})},
        {"fractional requestID", captureRequest, changed(kBatchRequest, "/captureBatch/_0/requestID", 7.5),
         Kind::typeMismatch, in(batch, {"requestID"})},
        {"windowIDs not a list", captureRequest, changed(kBatchRequest, "/captureBatch/_0/windowIDs", 120),
         Kind::typeMismatch, in(batch, {"windowIDs"})},
        {"negative windowID", captureRequest, changed(kBatchRequest, "/captureBatch/_0/windowIDs/1", -1),
         Kind::typeMismatch, in(batch, {"windowIDs", "1"})},
        {"windowID beyond 32 bits", captureRequest,
         changed(kBatchRequest, "/captureBatch/_0/windowIDs/0", 4294967296), Kind::typeMismatch,
         in(batch, {"windowIDs", "0"})},
        {"optionRawValue beyond 32 bits", captureRequest,
         changed(kBatchRequest, "/captureBatch/_0/optionRawValue", 4294967296), Kind::typeMismatch,
         in(batch, {"optionRawValue"})},
        {"no expectedScale", captureRequest, changed(kBatchRequest, "/captureBatch/_0/expectedScale", kRemoved),
         Kind::keyNotFound, in(batch, {"expectedScale"})},
        {"expectedScale as text", captureRequest, changed(kBatchRequest, "/captureBatch/_0/expectedScale", "2"),
         Kind::typeMismatch, in(batch, {"expectedScale"})},
        {"filePath not text", captureRequest, {{"configureLogging", {{"filePath", 5}}}}, Kind::typeMismatch,
         {"configureLogging", "filePath"}},
        {"rotationPolicy not keyed", itemRequest, {{"configureLogging", {{"rotationPolicy", "daily"}}}},
         Kind::typeMismatch, {"configureLogging", "rotationPolicy"}},
        {"rotationPolicy lacking a field", itemRequest,
         {{"configureLogging", {{"rotationPolicy", codedPolicyWithoutCount}}}}, Kind::dataCorrupted,
         {"configureLogging", "rotationPolicy"}},
        {"no instanceID", captureResponse, changed(kBatchResponse, "/captureBatch/_0/instanceID", kRemoved),
         Kind::keyNotFound, in(batch, {"instanceID"})},
        {"frames not a list", captureResponse, changed(kBatchResponse, "/captureBatch/_0/frames", XPCMessage::object()),
         Kind::typeMismatch, in(batch, {"frames"})},
        {"a frame without scale", captureResponse,
         changed(kBatchResponse, "/captureBatch/_0/frames/1/scale", kRemoved), Kind::keyNotFound,
         in(batch, {"frames", "1", "scale"})},
        {"a frame with pixels as a list", captureResponse,
         changed(kBatchResponse, "/captureBatch/_0/frames/0/pixels", {1, 2, 3}), Kind::typeMismatch,
         in(batch, {"frames", "0", "pixels"})},
        {"a frame wider than 64 signed bits", captureResponse,
         changed(kBatchResponse, "/captureBatch/_0/frames/0/width", 9223372036854775808u), Kind::typeMismatch,
         in(batch, {"frames", "0", "width"})},
        {"a frame that is not keyed", captureResponse, changed(kBatchResponse, "/captureBatch/_0/frames/0", 1),
         Kind::typeMismatch, in(batch, {"frames", "0"})},
        {"sourcePIDs request without _0", itemRequest, {{"sourcePIDs", XPCMessage::object()}}, Kind::keyNotFound,
         {"sourcePIDs", "_0"}},
        {"a window record that is not keyed", itemRequest, changed(kSourcePIDsRequest, "/sourcePIDs/_0/1", 121),
         Kind::typeMismatch, {"sourcePIDs", "_0", "1"}},
        {"a window record lacking its number", itemRequest,
         changed(kSourcePIDsRequest, "/sourcePIDs/_0/1/windowID", kRemoved), Kind::dataCorrupted,
         {"sourcePIDs", "_0", "1"}},
        {"a source PID as text", itemResponse, {{"sourcePIDs", {{"_0", {1, nullptr, "3"}}}}}, Kind::typeMismatch,
         {"sourcePIDs", "_0", "2"}},
        {"a source PID beyond 32 bits", itemResponse, {{"sourcePIDs", {{"_0", {2147483648}}}}}, Kind::typeMismatch,
         {"sourcePIDs", "_0", "0"}},
    };
    for (const auto& testCase : cases) {
        try {
            testCase.decode(testCase.message);
            // Reached only when decoding did not throw. ADD_FAILURE records the failure without
            // leaving the test, so the remaining rows still run.
            ADD_FAILURE() << testCase.name << ": decoded";
        } catch (const MessageDecodingError& error) {
            // what() is printed along with the row's name, since it shows the kind and place
            // actually reported. Exceptions of other types are not caught here and fail the test.
            EXPECT_EQ(error.kind(), testCase.kind) << testCase.name << ": " << error.what();
            EXPECT_EQ(error.codingPath(), testCase.codingPath) << testCase.name << ": " << error.what();
        }
    }
}

TEST(MessageDecodingTest, AWrongNumberOfCaseKeysSaysSo) {
    try {
        // Two of the three keys name cases. "other" names none, so the message is refused for
        // having two cases and not for the unknown key.
        Pellis::Response::decode(
            {{"start", XPCMessage::object()}, {"configureLogging", XPCMessage::object()}, {"other", 1}});
        FAIL() << "decoded";
    } catch (const MessageDecodingError& error) {
        EXPECT_EQ(error.debugDescription(), kWrongKeyCount);
        // With an empty path the text goes straight from the kind to the description, without an
        // "at" part.
        EXPECT_EQ(std::string(error.what()), std::string("typeMismatch: ") + kWrongKeyCount);
    }
}

TEST(MessageDecodingTest, ANestedFailureTellsItsPlaceInTheLogText) {
    try {
        // "2x" is text, so it is refused by its type; it is not parsed for a leading number.
        Corvin::Response::decode(changed(kBatchResponse, "/captureBatch/_0/frames/0/scale", "2x"));
        FAIL() << "decoded";
    } catch (const MessageDecodingError& error) {
        // The full form is kind, "at", the path joined with dots, then the description. The
        // frame's position appears as a path part of its own, here the 0 before scale.
        EXPECT_STREQ(error.what(), "typeMismatch at captureBatch._0.frames.0.scale: Expected a number but found text.");
    }
}

// Decoded on its own, outside a message, a record places its failures relative to itself.
TEST(MessageDecodingTest, ARecordDecodedAloneReportsPathsFromItself) {
    // Converting the frame gives just its own container, without the captureBatch, _0 and frames
    // levels around it.
    XPCMessage frame = sampleFrame();
    frame.erase("pixels");
    try {
        // Goes through the JSON conversion directly instead of Response::decode(), so no outer
        // path exists to be put in front.
        frame.get<Corvin::Frame>();
        FAIL() << "decoded";
    } catch (const MessageDecodingError& error) {
        EXPECT_EQ(error.kind(), Kind::keyNotFound);
        // Inside a message, the same failure in the first frame would read captureBatch, _0,
        // frames, 0, pixels.
        EXPECT_EQ(error.codingPath(), Path{"pixels"});
    }
}

}  // namespace
}  // namespace vell::test
