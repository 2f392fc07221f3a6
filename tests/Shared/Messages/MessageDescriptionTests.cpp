/*
 * Fixes the text that description() gives for requests and responses of both services. Cases
 * without values show only their name, and captures and window lists are cut down to counts, while
 * logging values and PIDs are written out.
 */
#include "MessageSamples.h"

#include "Shared/Messages/CorvinRequest.h"
#include "Shared/Messages/CorvinResponse.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

TEST(MessageDescriptionTest, NamesTheCaseAndAShortFormOfItsPayload) {
    // The interval is a floating-point number and prints as 86400.0, while the whole-number fields
    // have no decimal point.
    const std::string policy =
        "RotationPolicy(maxFileSizeBytes: 10485760, rotationInterval: 86400.0, retentionDays: 2, maxFileCount: 50)";
    // The noun follows the count, as in "3 windows" but "1 frame", and absent values read nil. A
    // capture answer shows its request ID 7 but leaves out the instance ID 99.
    const struct {
        std::string description;
        std::string expected;
    } cases[] = {
        {Corvin::Request::start().description(), "start"},
        {Corvin::Request::recycle().description(), "recycle"},
        {Corvin::Request::configureLogging("/x.log", kPolicy).description(),
         "configureLogging(filePath: /x.log, rotationPolicy: " + policy + ")"},
        {Pellis::Request::configureLogging(std::nullopt, std::nullopt).description(),
         "configureLogging(filePath: nil, rotationPolicy: nil)"},
        {Corvin::Request::captureBatch({7, {120, 121, 122}, 9, 2}).description(),
         "captureBatch(requestID: 7, 3 windows)"},
        {Corvin::Response::captureBatch({7, 99, {sampleFrame()}}).description(), "captureBatch(requestID: 7, 1 frame)"},
        {Corvin::Response::configureLogging().description(), "configureLogging"},
        {Pellis::Request::sourcePIDs({kClockWindow, kUntitledWindow}).description(), "sourcePIDs(2 windows)"},
        {Pellis::Response::sourcePIDs({123, std::nullopt, 456}).description(), "sourcePIDs([123, nil, 456])"},
        {Pellis::Response::sourcePIDs({}).description(), "sourcePIDs([])"},
        {Pellis::Response::start().description(), "start"},
    };
    for (const auto& testCase : cases) {
        // Needs no row name, since a failure prints both texts.
        EXPECT_EQ(testCase.description, testCase.expected);
    }
}

}  // namespace
}  // namespace vell::test
