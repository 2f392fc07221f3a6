/*
 * Checks how the menu bar window list is fetched and then narrowed by the on-screen, active-Space
 * and items-only options. The raw fetch asks for the count of all windows first and then for the
 * menu bar windows, and the filters work on that result. Tests compare the windows returned, the
 * order of window server calls and the log lines, since a filter that reads too much shows only in
 * the calls. Failures are injected at the count, the raw list, the on-screen list and the level to
 * pin down which of them empty the result and which let a window through.
 */
#include "tests/Shared/WindowServer/WindowServerFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Option = MenuBarWindowListOption;

constexpr auto kAllOptions = Option::onScreen | Option::activeSpace | Option::itemsOnly;

class MenuBarWindowListTest : public WindowServerFixture {
protected:
    std::string number(WindowID window) const { return std::to_string(window); }
    // Counts the world's windows at the moment it is called, so no window may open or close
    // between the bridging call and this line.
    std::string windowCountLine() const {
        return "[DEBUG] getProcessMenuBarWindowList: total window count = " + std::to_string(world.windows().count());
    }
    std::size_t onScreenCount() const {
        std::size_t count = 0;
        // Each flag adds 0 or 1.
        for (const auto window : world.windows().frontToBack()) count += world.windows().find(window)->onScreen;
        return count;
    }
};

TEST_F(MenuBarWindowListTest, WithoutOptionsTheRawListComesBackInTheWindowServersOrder) {
    const WindowID menuBar = menuBarWindowOf(builtIn);
    // The order is front to back, which puts the menu bar behind its items.
    EXPECT_THAT(bridging.getMenuBarWindowList(Option{}),
                ElementsAre(windowNumberOf(right), windowNumberOf(left), menuBar));
    EXPECT_THAT(calls(), ElementsAre("windowCount", "processMenuBarWindowList"));
    EXPECT_THAT(logged(), ElementsAre(windowCountLine(), "[DEBUG] getProcessMenuBarWindowList: returned 3 menu bar windows",
                                      "[DEBUG] getMenuBarWindowList: 3 raw -> 3 after filtering (options: "
                                      "onScreen=false, activeSpace=false, itemsOnly=false)"))
        << "the buffer is sized by every window there is, and only the reported entries are kept";
}

TEST_F(MenuBarWindowListTest, FiltersRunInOrderEachOnlyOnWindowsThatPassedTheOnesBefore) {
    // The new item lands between `right` and `left`. It still counts as on screen itself, although
    // it is far wider than the display.
    const sim::StatusItemID divider = addItem(app, "divider", 15, 10000);  // pushes `left` off the screen
    const WindowID menuBar = menuBarWindowOf(builtIn);
    const std::size_t onScreen = onScreenCount();
    const SpaceID activeSpace = world.activeSpace();

    // Of the four raw windows, `left` fails the on-screen filter and the menu bar fails
    // items-only, which leaves two.
    EXPECT_THAT(bridging.getMenuBarWindowList(kAllOptions), ElementsAre(windowNumberOf(right), windowNumberOf(divider)));
    // The on-screen list and the active Space are read once, before the raw list, and then shared
    // by all windows. After that each surviving window has its Spaces read and then its level. The
    // menu bar gets as far as the level, which is what drops it.
    EXPECT_THAT(calls(), ElementsAre("onScreenWindowCount", "onScreenWindowList", "activeSpace", "windowCount",
                                     "processMenuBarWindowList",
                                     "copySpacesForWindows " + number(windowNumberOf(right)),
                                     "windowLevel " + number(windowNumberOf(right)),
                                     "copySpacesForWindows " + number(windowNumberOf(divider)),
                                     "windowLevel " + number(windowNumberOf(divider)),
                                     "copySpacesForWindows " + number(menuBar), "windowLevel " + number(menuBar)))
        << "the off-screen window has neither its Spaces nor its level read";
    EXPECT_THAT(logged(),
                ElementsAre("[DEBUG] getMenuBarWindowList: onScreen filter active, " + std::to_string(onScreen) +
                                " on-screen windows",
                            "[DEBUG] getMenuBarWindowList: activeSpace filter active, spaceID = " +
                                std::to_string(activeSpace),
                            windowCountLine(), "[DEBUG] getProcessMenuBarWindowList: returned 4 menu bar windows",
                            "[DEBUG] getMenuBarWindowList: 4 raw -> 2 after filtering (options: onScreen=true, "
                            "activeSpace=true, itemsOnly=true)"));
}

TEST_F(MenuBarWindowListTest, ActiveSpaceKeepsTheWindowsOnTheActiveSpace) {
    const DisplayID external = world.attachDisplay(plainDisplay());
    EXPECT_THAT(bridging.getMenuBarWindowList(Option::activeSpace),
                ElementsAre(windowNumberOf(right), windowNumberOf(left), menuBarWindowOf(builtIn)))
        << "the other display's menu bar is on that display's Space, not the active one";
    // Shows that the external display does have a menu bar window, so its absence from the list
    // above is the filter's work.
    EXPECT_NE(menuBarWindowOf(external), 0u);

    world.switchSpace(builtIn, world.addSpace(builtIn, sim::SpaceKind::fullScreen));
    EXPECT_THAT(bridging.getMenuBarWindowList(Option::activeSpace), IsEmpty())
        << "a full-screen Space shows no menu bar and no items";
}

TEST_F(MenuBarWindowListTest, ItemsOnlyDropsMenuBarsButKeepsAWindowWhoseLevelCannotBeRead) {
    const WindowID menuBar = menuBarWindowOf(builtIn);
    EXPECT_THAT(bridging.getMenuBarWindowList(Option::itemsOnly), ElementsAre(windowNumberOf(right), windowNumberOf(left)));

    // The two empty entries leave the first two level reads to answer normally. Levels are read in
    // list order, right, left, menu bar, so the failure hits the menu bar, which is then kept
    // because its level is not known.
    script("windowLevel", {std::nullopt, std::nullopt, sim::Reply::failure(kInjectedError)});
    EXPECT_THAT(bridging.getMenuBarWindowList(Option::itemsOnly),
                ElementsAre(windowNumberOf(right), windowNumberOf(left), menuBar));
    // Only this line matters here, among the debug lines that the same call writes.
    EXPECT_THAT(logged(), ::testing::Contains(std::string("[ERROR] cgsGetWindowLevel failed with error ") + kInjectedErrorText));
}

TEST_F(MenuBarWindowListTest, AnUnreadableWindowCountGivesAnEmptyListAndOneWarning) {
    arm("windowCount", sim::FaultKind::errorCode);
    EXPECT_THAT(bridging.getMenuBarWindowList(Option{}), IsEmpty());
    // Without a count there is no buffer size, so the menu bar list is not asked for at all.
    EXPECT_THAT(calls(), ElementsAre("windowCount"));
    // The failing call logs the error, its caller adds the warning, and the summary line is still
    // written with zero windows.
    EXPECT_THAT(logged(),
                ElementsAre(std::string("[ERROR] cgsGetWindowCount failed with error ") + kInjectedErrorText,
                            "[WARNING] getProcessMenuBarWindowList: getWindowCount() returned nil, cannot enumerate windows",
                            "[DEBUG] getMenuBarWindowList: 0 raw -> 0 after filtering (options: onScreen=false, "
                            "activeSpace=false, itemsOnly=false)"));
}

TEST_F(MenuBarWindowListTest, AFailedMenuBarWindowListGivesAnEmptyList) {
    // A reply that is missing or of the wrong type is reported as 1008, while an error code from
    // the window server is passed on as it came.
    const struct {
        sim::FaultKind fault;
        const char* error;
    } cases[] = {
        {sim::FaultKind::errorCode, "1004: cannotComplete"},
        {sim::FaultKind::wrongType, "1008: typeCheck"},
        {sim::FaultKind::missingValue, "1008: typeCheck"},
    };
    for (const auto& testCase : cases) {
        arm("processMenuBarWindowList", testCase.fault);
        // Calls the raw fetch directly, so the summary line with the options does not appear in
        // the log.
        EXPECT_THAT(bridging.getProcessMenuBarWindowList(), IsEmpty()) << testCase.error;
        EXPECT_THAT(logged(), ElementsAre(windowCountLine(),
                                          std::string("[ERROR] cgsGetProcessMenuBarWindowList failed with error ") +
                                              testCase.error))
            << testCase.error;
    }
}

TEST_F(MenuBarWindowListTest, AFailedOnScreenListLetsNoWindowThroughTheOnScreenFilter) {
    // A failed read counts as an empty on-screen list. The filter stays in force and rejects every
    // window instead of being skipped.
    arm("onScreenWindowList", sim::FaultKind::errorCode);
    EXPECT_THAT(bridging.getMenuBarWindowList(Option::onScreen), IsEmpty());
    const auto lines = logged();
    // Stops the test before the two indexed reads below if the lines are not there.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("[ERROR] cgsGetOnScreenWindowList failed with error ") + kInjectedErrorText);
    EXPECT_EQ(lines[1], "[DEBUG] getMenuBarWindowList: onScreen filter active, 0 on-screen windows");
}

}  // namespace
}  // namespace vell::test
