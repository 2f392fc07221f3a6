#include "tests/Vell/App/Support/ImageCacheAppFixture.h"

#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/Items/Support/CaptureServiceDouble.h"

#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// The application state's image cache set up on a bar with an item in each section, the Zel bar with the state as
// its host, the capture service answering every request with a frame per window.
class LiveRefreshTest : public test::ImageCacheAppTest {
protected:
    LiveRefreshTest() {
        setSections({shown}, {hidden}, {alwaysHidden});
        appState->menuBarManager()->zelBarPanel().setUp(appState);
        setUpCache();
        cacheLines.sinceLastLook();
    }
    ~LiveRefreshTest() override {
        appState->navigationState().isZelBarPresented.set(false);
        appState->navigationState().isSearchPresented.set(false);
        settle();
        time.advance(1s);
        settle();
    }

    void setInterval(double seconds) {
        appState->settings().advanced().iconRefreshInterval.set(seconds);
        settle();
    }
    void showZelBar(MenuBarSectionName section) {
        ZelBar& panel = appState->menuBarManager()->zelBarPanel();
        panel.show(section, screenOf(builtIn), false);
        settle();
    }
    void showSearch() {
        appState->navigationState().isSearchPresented.set(true);
        settle();
    }
    // Moves virtual time on in steps of a millisecond, so that every pass due in between runs. Before each step it
    // waits in real time for the captures in flight: their answers come back on the plumbing's thread, which virtual
    // time does not see, so on a loaded machine the next pass would otherwise fall due while one is on its way.
    void run(Duration duration) {
        const Corvin::Connection& captures = appState->captureService();
        for (Duration passed{}; passed < duration; passed += 1ms) {
            test::runUntil(loop, [&] { return captures.exchangesInFlight() == 0; });
            time.advance(1ms);
            settle();
        }
    }
    // The windows of each capture batch the service was sent, in order.
    std::vector<std::vector<WindowID>> batches() const {
        std::vector<std::vector<WindowID>> sent;
        for (const auto& batch : captureService.captureRequests()) sent.push_back(batch.windowIDs);
        return sent;
    }
    std::size_t recycles() { return captureService.service().countOf("recycle"); }
    std::vector<std::string> newLines() { return cacheLines.sinceLastLook(); }

    test::CaptureServiceDouble captureService;
    const MenuBarItem shown = addBarItem("Shown");
    const MenuBarItem hidden = addBarItem("Hidden");
    const MenuBarItem alwaysHidden = addBarItem("AlwaysHidden");
};

TEST_F(LiveRefreshTest, StartsForTheZelBarAndStopsWithItRecyclingTheCaptureService) {
    showZelBar(MenuBarSectionName::hidden);
    EXPECT_THAT(newLines(), Contains("DEBUG Starting live refresh (zelBar=true, search=false, settings=false, "
                                     "attentionTriggers=0, globalAttention=false)"));
    ASSERT_TRUE(cache.liveRefreshTask);

    appState->menuBarManager()->zelBarPanel().close();
    run(100ms);
    EXPECT_THAT(newLines(), Contains("DEBUG Stopping live refresh"));
    EXPECT_FALSE(cache.liveRefreshTask);
    // The recycle reaches the service on the plumbing's threads, which virtual time does not wait for.
    EXPECT_TRUE(test::runUntil(loop, [&] { return recycles() == 1u; })) << recycles();
}

TEST_F(LiveRefreshTest, AConsumerBackBeforeTheOldLoopEndedKeepsTheCaptureServiceRunning) {
    showZelBar(MenuBarSectionName::hidden);
    appState->navigationState().isZelBarPresented.set(false);
    appState->navigationState().isSearchPresented.set(true);
    run(100ms);
    EXPECT_TRUE(cache.liveRefreshTask);
    EXPECT_EQ(recycles(), 0u);
}

TEST_F(LiveRefreshTest, TheZelBarsHiddenSectionIsCapturedAloneThroughTheServiceAtTheInterval) {
    setInterval(0.25);
    showZelBar(MenuBarSectionName::hidden);
    run(600ms);
    const std::vector<WindowID> hiddenWindow{hidden.windowID};
    EXPECT_THAT(batches(), ElementsAre(hiddenWindow, hiddenWindow, hiddenWindow, hiddenWindow))
        << "three of the refresh and the show's own recapture half a second after it";
}

TEST_F(LiveRefreshTest, AnIntervalOfZeroCapturesNothingUntilItChanges) {
    setInterval(0);
    showZelBar(MenuBarSectionName::hidden);
    run(2500ms);
    const std::vector<WindowID> hiddenWindow{hidden.windowID};
    EXPECT_THAT(batches(), ElementsAre(hiddenWindow)) << "only the show's own recapture";

    setInterval(0.25);
    run(10ms);
    EXPECT_THAT(batches(), ElementsAre(hiddenWindow, hiddenWindow));
}

// With both hidden sections wanted at an interval of a second, the two batches take turns: neither section's
// pictures freeze while the other has items.
TEST_F(LiveRefreshTest, BothHiddenSectionsDueTakeTurnsStartingWithTheAlwaysHiddenOne) {
    setInterval(1);
    showSearch();
    run(3500ms);
    const std::vector<WindowID> hiddenWindow{hidden.windowID};
    const std::vector<WindowID> alwaysHiddenWindow{alwaysHidden.windowID};
    EXPECT_THAT(batches(), ElementsAre(alwaysHiddenWindow, hiddenWindow, alwaysHiddenWindow, hiddenWindow));
}

TEST_F(LiveRefreshTest, APassWithinTwoSecondsOfAnItemMoveWaits) {
    setInterval(1);
    appState->itemManager().moves().setLastMoveForTesting(ContinuousClock::now());
    showZelBar(MenuBarSectionName::hidden);
    run(1900ms);
    EXPECT_THAT(batches(), ElementsAre(std::vector<WindowID>{hidden.windowID})) << "only the show's own recapture";
    run(1200ms);
    // The batch reaches the service on the plumbing's threads, which virtual time does not wait for.
    EXPECT_TRUE(test::runUntil(loop, [&] { return batches().size() > 1; }));
}

TEST_F(LiveRefreshTest, GlobalAttentionRefreshesTheHiddenSectionsButNotTheVisibleOne) {
    appState->settings().advanced().surfaceItemsSeekingAttention.set(true);
    settle();
    run(1500ms);
    for (const std::vector<WindowID>& batch : batches()) EXPECT_THAT(batch, Not(Contains(shown.windowID)));
    EXPECT_THAT(batches(), Contains(std::vector<WindowID>{hidden.windowID}));
}

}  // namespace
}  // namespace vell
