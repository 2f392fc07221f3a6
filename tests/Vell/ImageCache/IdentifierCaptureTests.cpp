/*
 * Tests capturing items by identifier, which returns the pictures to the caller and leaves the
 * cache's own stores alone. The cache matches the identifiers against the items of all sections,
 * waits for its single capture permit, sends the windows to the capture service in one request and
 * assigns the returned frames by window. With nothing to capture it asks for neither permit nor
 * service. The permit must be back after each capture, whatever the service answers, or later
 * captures would wait for ever.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include "Platform/Screens/Screens.h"
#include "tests/Vell/Items/Support/CaptureServiceDouble.h"
#include "tests/Vell/Items/Support/ServiceAnswers.h"

namespace vell {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Pictures = std::unordered_map<std::string, ImageRef>;

std::vector<std::string> keysOf(const Pictures& pictures) {
    std::vector<std::string> keys;
    for (const auto& [identifier, image] : pictures) keys.push_back(identifier);
    return keys;
}

class IdentifierCaptureTest : public test::ImageCacheTest {
protected:
    IdentifierCaptureTest() { setUpCache(); }

    Pictures capture(std::unordered_set<std::string> identifiers) {
        return await(cache.captureImagesByIdentifier(std::move(identifiers)));
    }
    // The count is 1 when the permit is free, 0 when it is held and -1 when one capture is waiting
    // behind the holder.
    std::int64_t permits() { return await(cache.captureSemaphore.value()); }
    void holdPermit() { await(cache.captureSemaphore.wait()); }
    void givePermitBack() { await(cache.captureSemaphore.signal()); }
    static std::string identifierOf(const MenuBarItem& item) { return item.tag.tagIdentifier(); }

    test::CaptureServiceDouble captureService;
};

TEST_F(IdentifierCaptureTest, ItemsOfEverySectionAreCapturedNowAndStoredNowhere) {
    const MenuBarItem visible = addBarItem("visible");
    const MenuBarItem hidden = addBarItem("hidden");
    const MenuBarItem alwaysHidden = addBarItem("alwayshidden");
    setSections({visible}, {hidden}, {alwaysHidden});

    // The hidden item is left out on purpose and the last identifier matches no item; neither may
    // appear in the result or the request.
    const Pictures pictures = capture({identifierOf(alwaysHidden), identifierOf(visible), "com.example.absent:Item"});

    EXPECT_THAT(keysOf(pictures), UnorderedElementsAre(identifierOf(visible), identifierOf(alwaysHidden)));
    for (const MenuBarItem& item : {visible, alwaysHidden}) {
        const ImageRef& image = pictures.at(identifierOf(item));
        EXPECT_EQ(image->width(), 2) << "the frame's pixel size";
        // The frame's first byte carries the window's identifier, cut to eight bits, so swapped
        // frames would be noticed.
        EXPECT_EQ(image->data()[0], static_cast<std::uint8_t>(item.windowID)) << "the item's own frame";
    }
    const auto requests = captureService.captureRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The identifiers come as an unordered set, so the order of the windows cannot follow the
    // request; it follows the sections, visible before always hidden.
    EXPECT_EQ(requests[0].windowIDs, (std::vector<WindowID>{visible.windowID, alwaysHidden.windowID}));
    EXPECT_EQ(requests[0].optionRawValue, 9u);
    EXPECT_EQ(requests[0].expectedScale, platform.screens().screens().front().backingScaleFactor);
    EXPECT_THAT(cache.images.get(), IsEmpty());
    EXPECT_TRUE(cache.accessOrder.empty());
    EXPECT_TRUE(cache.attentionDetector.samples.empty());
    EXPECT_EQ(permits(), 1);
}

// The test holds the only permit: a capture that waited for it would never end.
TEST_F(IdentifierCaptureTest, WithoutAnItemToCaptureNeitherTheSemaphoreNorTheServiceIsAsked) {
    setSections({addBarItem("item")});
    holdPermit();
    for (const std::unordered_set<std::string>& identifiers :
         {std::unordered_set<std::string>{}, std::unordered_set<std::string>{"com.example.absent:Item"}}) {
        EXPECT_THAT(capture(identifiers), IsEmpty());
    }
    EXPECT_THAT(captureService.service().requestCases(), IsEmpty());
    // Still 0, not -1, so no capture was left queued for the permit.
    EXPECT_EQ(permits(), 0);
    givePermitBack();
}

TEST_F(IdentifierCaptureTest, OfTwoIdentifiersOfOneWindowTheLaterRequestGetsThePicture) {
    const MenuBarItem item = addBarItem("item");
    MenuBarItem copy = item;
    // Two tags now share one window. A frame is matched by its window alone, so only one
    // identifier can receive it: that of `copy`, which comes second in the section.
    copy.tag = tagOf("com.example.copy", item.windowID);
    setSections({item, copy});
    EXPECT_THAT(keysOf(capture({identifierOf(item), identifierOf(copy)})), UnorderedElementsAre(identifierOf(copy)));
}

TEST_F(IdentifierCaptureTest, ThePermitComesBackAfterEveryCapture) {
    const MenuBarItem item = addBarItem("item");
    setSections({item});
    struct Case {
        const char* name;
        std::vector<Corvin::Frame> frames;
        std::size_t pictures;
    };
    const std::vector<Case> cases = {
        {"frames", {test::capturedFrame(item.windowID)}, 1},
        {"no frames", {}, 0},
        {"a frame of no requested window", {test::capturedFrame(item.windowID + 1)}, 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The lambda refers to `testCase`, so the capture must end within this pass of the loop;
        // `capture` awaits it.
        captureService.answer([&](const Corvin::CaptureBatchRequest&) { return testCase.frames; });
        EXPECT_EQ(capture({identifierOf(item)}).size(), testCase.pictures);
        EXPECT_EQ(permits(), 1);
    }
}

TEST_F(IdentifierCaptureTest, ACancelledWaitReturnsNothingAndLeavesThePermitCount) {
    const MenuBarItem item = addBarItem("item");
    setSections({item});
    holdPermit();
    // Started as a task and not awaited, because it cannot finish while the test holds the permit.
    auto capturing = startTask(loop, cache.captureImagesByIdentifier({identifierOf(item)}));
    settle();
    ASSERT_EQ(permits(), -1) << "waiting";

    capturing.cancel();
    settle();

    ASSERT_TRUE(capturing.isFinished());
    EXPECT_THAT(capturing.result(), IsEmpty());
    // Cancelling takes back the waiter's own claim, from -1 to 0, and nothing more, as the test
    // still holds the permit. Were the claim left behind, giving the permit back would end at 0
    // and not at 1.
    EXPECT_EQ(permits(), 0);
    EXPECT_THAT(captureService.captureRequests(), IsEmpty());
    givePermitBack();
    EXPECT_EQ(permits(), 1);
}

}  // namespace
}  // namespace vell
