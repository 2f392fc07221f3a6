/*
 * Checks the wire format in both directions: encodeFrame() turns a frame into bytes, and
 * FrameReader collects bytes through append() and hands out whole frames through next(). The sides
 * fail differently: a body too large to send is an invalidMessage, while received bytes that
 * cannot be a frame are reported as interrupted.
 */
#include "Platform/XPC/FrameReader.h"
#include "Platform/XPC/WireFrame.h"
#include "Platform/XPC/XPCError.h"

#include <gtest/gtest.h>

#include <vector>

namespace vell::xpc {
namespace {

void expectSameFrame(const WireFrame& actual, const WireFrame& expected) {
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.requestId, expected.requestId);
    EXPECT_EQ(actual.body, expected.body);
}

TEST(WireFrameTest, LayoutIsLengthKindRequestNumberAndBody) {
    // The length counts what follows it: 1 byte of kind, 8 of request number and 2 of body make
    // 11. Numbers are written lowest byte first.
    const auto bytes = encodeFrame({FrameKind::reply, 0x0102030405060708, {0xAA, 0xBB}});
    const std::vector<std::uint8_t> expected = {11, 0, 0, 0, 2, 8, 7, 6, 5, 4, 3, 2, 1, 0xAA, 0xBB};
    EXPECT_EQ(bytes, expected);
}

TEST(WireFrameTest, BodiesBeyondTheLimitAreNotSent) {
    try {
        encodeFrame({FrameKind::request, 1, std::vector<std::uint8_t>(kMaxFrameBody + 1)});
        ADD_FAILURE() << "an oversized frame was encoded";
    } catch (const XPCError& error) {
        EXPECT_EQ(error.code(), XPCError::Code::invalidMessage);
    }
}

TEST(FrameReaderTest, FramesSurviveAnySplitOfTheStream) {
    const std::vector<WireFrame> frames = {
        {FrameKind::request, 1, {1, 2, 3}},
        {FrameKind::noReply, 2, {}},
        {FrameKind::reply, UINT64_MAX, std::vector<std::uint8_t>(70000, 7)},
    };
    std::vector<std::uint8_t> stream;
    for (const auto& frame : frames) {
        const auto bytes = encodeFrame(frame);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    // The first frame takes 4 + 9 + 3 = 16 bytes, so with chunks of 5 the fourth chunk holds its
    // last byte and the second frame's length. The whole stream as one chunk makes next() give
    // several frames after one append().
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{4096}, stream.size()}) {
        FrameReader reader;
        std::vector<WireFrame> received;
        for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
            reader.append(std::span(stream).subspan(offset, std::min(chunk, stream.size() - offset)));
            while (auto frame = reader.next()) received.push_back(std::move(*frame));
        }
        ASSERT_EQ(received.size(), frames.size()) << "chunks of " << chunk;
        for (std::size_t i = 0; i < frames.size(); ++i) expectSameFrame(received[i], frames[i]);
    }
}

// A length of 9 is a header with an empty body, so in the last two cases only the kind is wrong.
// The overlong frame must be refused from its length alone, as no more bytes follow.
TEST(FrameReaderTest, ImpossibleFramesBreakTheStream) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"shorter than its header", {3, 0, 0, 0, 1, 0, 0}},
        {"longer than the limit", {0xff, 0xff, 0xff, 0xff}},
        {"kind zero", {9, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"unknown kind", {9, 0, 0, 0, 7, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& testCase : cases) {
        FrameReader reader;
        reader.append(testCase.bytes);
        try {
            reader.next();
            ADD_FAILURE() << testCase.name << " was accepted";
        } catch (const XPCError& error) {
            EXPECT_EQ(error.code(), XPCError::Code::interrupted) << testCase.name;
        }
    }
}

}  // namespace
}  // namespace vell::xpc
