/*
 * Checks the account that a scan logs about windows it could not resolve: a heading with their
 * number, one line for each window with its nearest children, and one line for each application
 * whose bar has readable frames. The tests set up unresolvable items, start the cache and call
 * scan(), which asks for a window missing from the item list so that the negative cache cannot
 * hold the scan off. They then compare the lines in full or count them by prefix. The final test
 * follows when the account is repeated.
 */
#include "tests/Pellis/SourcePIDCacheFixture.h"

#include "Shared/Diagnostics/DoubleDescription.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cmath>
#include <map>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;

class UnresolvedWindowDiagnosticsTest : public SourcePIDCacheTest {
protected:
    // The colon and space after "diag" pick out the heading, which is written once per account;
    // the lines beginning "diag unresolved:" and "diag app=" do not match. accountLines() uses the
    // shorter prefix and collects all three kinds.
    std::size_t accounts() const { return countStartingWith("SourcePIDCache diag: "); }
    std::vector<std::string> accountLines() const {
        std::vector<std::string> lines;
        for (const auto& line : messages()) {
            if (line.starts_with("SourcePIDCache diag")) lines.push_back(line);
        }
        return lines;
    }
    // A scan now: a window the item list does not hold is scanned for on every request.
    void scan() {
        WindowInfo missing;
        missing.windowID = 999'999;
        // The frame must not be empty, because a record with an empty frame never starts a scan.
        missing.bounds = makeRect(0, 0, 30, 37);
        cache->pids({missing});
    }
    // The item windows in the window server's order, as a scan lists them.
    std::vector<WindowID> workspaceOrderOfItemWindows() const {
        return bridging.getMenuBarWindowList(MenuBarWindowListOption::itemsOnly);
    }
};

std::string text(double value) { return doubleDescription(value); }
std::string text(const Rect& r) {
    return "(" + text(r.minX()) + ", " + text(r.minY()) + ", " + text(r.width()) + ", " + text(r.height()) + ")";
}

// The window's child lies 5 points off its centre, too far for the scan, close enough to show; the other
// window's child is disabled.
TEST_F(UnresolvedWindowDiagnosticsTest, TheAccountShowsEachWindowsNearestChildrenAndEachBarsFrames) {
    const sim::Pid app = launchWithItems("com.example.app");
    const auto off = addItem(app, "off");
    world.setItemAXOffset(off, {5, 0});
    const auto disabled = addItem(app, "disabled", std::nullopt, 40);
    world.setItemAXEnabled(disabled, false);
    startCache();
    scan();

    const Rect offFrame = frameOf(off);
    const Rect disabledFrame = frameOf(disabled);
    // The offset moves the child's frame and not the window's, so the line for this window shows
    // offFrame as its bounds and this rectangle as the closest frame.
    const Rect shifted = makeRect(offFrame.minX() + 5, offFrame.minY(), offFrame.width(), offFrame.height());
    const auto lineOf = [&](sim::StatusItemID item, const std::string& title, const Rect& frame, const Rect& closest,
                            const std::string& distanceAndEnabled, const std::string& nearest) {
        return fmt::format("SourcePIDCache diag unresolved: windowID={} title={} bounds={} center=({}, {}) | "
                           "cgOwner=com.example.app:pid={} ownerName=app | closestAXFrame={} in app=com.example.app "
                           "distance={} | nearest=[{}]",
                           windowOf(item).number, title, text(frame), text(frame.midX()), text(frame.midY()), app,
                           text(closest), distanceAndEnabled, nearest);
    };
    const auto near = [](double distance, bool enabled) {
        return fmt::format("com.example.app@{:.1f}(enabled={})", distance, enabled);
    };
    // Both items sit in one row of the menu bar, so the horizontal gap between centres is the
    // whole distance. The second gap is measured to the shifted frame, 5 points from where the
    // window is.
    const double crossOff = std::abs(offFrame.midX() - disabledFrame.midX());  // off's window to disabled's child
    const double crossDisabled = std::abs(disabledFrame.midX() - shifted.midX());
    // Keyed by window because the order of the lines is the window server's, not the order in
    // which the items were added. Each line lists the nearer child first, and disabled children
    // appear too: the one at distance 0.0 is the child the scan passed over.
    std::map<WindowID, std::string> windowLines{
        {windowOf(off).number,
         lineOf(off, "off", offFrame, shifted,
                "5.0 closestAXEnabled=true", near(5, true) + ", " + near(crossOff, false))},
        {windowOf(disabled).number,
         lineOf(disabled, "disabled", disabledFrame, disabledFrame,
                "0.0 closestAXEnabled=false", near(0, false) + ", " + near(crossDisabled, true))},
    };
    std::vector<std::string> expected{"SourcePIDCache diag: 2 window(s) unresolved after batch, dumping details"};
    // at() throws for a window without a prepared line, so an unexpected item window fails the
    // test instead of adding an empty line.
    for (const auto& window : workspaceOrderOfItemWindows()) expected.push_back(windowLines.at(window));
    expected.push_back(fmt::format("SourcePIDCache diag app=com.example.app extrasBar children=2 frames="
                                   "(x={},y={},w={},h={},enabled=true) (x={},y={},w={},h={},enabled=false)",
                                   text(shifted.minX()), text(shifted.minY()), text(shifted.width()),
                                   text(shifted.height()), text(disabledFrame.minX()), text(disabledFrame.minY()),
                                   text(disabledFrame.width()), text(disabledFrame.height())));
    EXPECT_EQ(accountLines(), expected);
}

TEST_F(UnresolvedWindowDiagnosticsTest, AWindowWithoutCandidatesIsWrittenWithItsEmptyFields) {
    const sim::Pid barless = launchWithItems("com.example.barless");
    world.setExtrasMenuBar(barless, false);
    addItem(barless, "lonely");
    startCache();
    scan();
    // With no child to measure, the distance stays at the largest finite double and the other
    // fields read nil, (none) or an empty list.
    EXPECT_THAT(accountLines(),
                Contains(::testing::EndsWith(" | closestAXFrame=nil in app=(none) distance=1.7976931348623157e+308 "
                                             "closestAXEnabled=nil | nearest=[]")));
    EXPECT_EQ(countStartingWith("SourcePIDCache diag app="), 0u);
}

TEST_F(UnresolvedWindowDiagnosticsTest, ABarWhoseChildrenHaveNoReadableFrameGetsNoApplicationLine) {
    const sim::Pid app = launchWithItems("com.example.app");
    const auto item = addItem(app, "frameless");
    // Planting no value takes the frame away but leaves the child in the bar. The window is still
    // accounted for, while the application line, which would have no frames to show, is left out.
    world.plantAccessibilityAttribute(sim::AccessibilityElement::statusItem(app, item), "AXFrame", std::nullopt);
    startCache();
    scan();
    EXPECT_EQ(accounts(), 1u);
    EXPECT_EQ(countStartingWith("SourcePIDCache diag app="), 0u);
}

// Once per set of unresolved windows, and again 300 seconds after the last account of the same set.
TEST_F(UnresolvedWindowDiagnosticsTest, AnAccountIsWrittenWhenTheSetChangesOrFiveMinutesOn) {
    const sim::Pid barless = launchWithItems("com.example.barless");
    world.setExtrasMenuBar(barless, false);
    addItem(barless, "first");
    startCache();
    scan();
    EXPECT_EQ(accounts(), 1u);
    // Five seconds on, the set is unchanged and nothing is written. The second window then brings
    // account two at once, and from there the 300 seconds run: none at 304.999 seconds of the
    // test, account three at 305.
    time.advance(5s);
    scan();
    EXPECT_EQ(accounts(), 1u) << "the same set again";

    const auto second = addItem(barless, "second", std::nullopt, 40);
    scan();
    EXPECT_EQ(accounts(), 2u) << "the set gained a window";
    time.advance(300s - 1ms);
    scan();
    EXPECT_EQ(accounts(), 2u);
    time.advance(1ms);
    scan();
    EXPECT_EQ(accounts(), 3u);

    // Losing a window changes the set as much as gaining one, so the account follows without the
    // clock moving.
    world.removeStatusItem(second);
    scan();
    EXPECT_EQ(accounts(), 4u) << "the set lost a window";
}

}  // namespace
}  // namespace vell::test
