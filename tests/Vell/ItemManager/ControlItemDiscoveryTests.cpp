/*
 * Checks how the application's own dividers are found among the menu bar items and taken out of
 * the list, and how leftover windows of its own are dropped. ControlItemPair::identify() changes
 * the list it is given and tries window IDs, tags, source with title and finally accessibility
 * frames; the log tells which one succeeded. ControlItemDiscovery removes stale duplicates and
 * orphans from a reading and returns their window IDs. The tests take a fresh reading() or a copy
 * whenever a list has been altered, and the last one runs a whole caching pass over the same
 * steps.
 */
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// The discovery over the sections' control items and the spacers the item manager is started with, as it makes it.
class ControlItemDiscoveryTest : public DividersOnBarTest {
protected:
    // Declared before the discovery, whose callbacks read it: members are destroyed in reverse
    // order, so it outlives them.
    const std::shared_ptr<const MenuBarItemManager::Collaborators> started = managers->sharedCollaborators();
    ControlItemDiscovery discovery{{
        .reader = reader,
        .log = DiagLog("MenuBarItemManager"),
        .sections = [this]() -> SectionControlItems* { return &started->sections; },
        .spacers = [this] { return started->spacers; },
        .isAlwaysHiddenSectionEnabled = [] { return true; },
    }};
};

// The reading with every own item's tag moved to another namespace, so that only titles and sources tell them.
std::vector<MenuBarItem> withoutOwnTags(std::vector<MenuBarItem> items) {
    // The parameter is a copy, so the caller's reading keeps its tags. Titles, source processes
    // and window IDs stay as they were.
    for (MenuBarItem& item : items) {
        if (item.tag.namespace_ == MenuBarItemTag::Namespace::ownApp())
            item.tag.namespace_ = MenuBarItemTag::Namespace::string("com.example.elsewhere");
    }
    return items;
}

// Each case takes away what the earlier strategies need, so the next one has to find the pair. The
// case with an empty list shows that a known window ID is enough even when the reading missed both
// items.
TEST_F(ControlItemDiscoveryTest, EachStrategyFindsTheDividersAndTakesThemOutOfTheList) {
    const WindowID hidden = dividerWindow(MenuBarSectionName::hidden);
    const WindowID alwaysHidden = dividerWindow(MenuBarSectionName::alwaysHidden);
    struct Case {
        std::string name;
        std::vector<MenuBarItem> items;
        // The window IDs handed to identify() as hints; nullopt means that none is known.
        std::optional<WindowID> hiddenWindowID;
        std::optional<WindowID> alwaysHiddenWindowID;
        ControlItemPair::Resolution resolution;
        // Parts of log lines that must turn up; other lines may stand beside them.
        std::vector<std::string> lines;
    };
    const auto live = reading();
    // With neither tag nor title left, the frames are what can still single out the dividers.
    auto untitled = withoutOwnTags(live);
    for (MenuBarItem& item : untitled) item.title.reset();
    const std::vector<Case> cases = {
        {"window", live, hidden, alwaysHidden, ControlItemPair::Resolution::identity,
         {"DEBUG ControlItemPair: resolved via window ID"}},
        {"own window", {}, hidden, alwaysHidden, ControlItemPair::Resolution::identity,
         {"INFO ControlItemPair: recovered hidden control item " + std::to_string(hidden) +
              " from its own window; it was absent from the 0-item list",
          "INFO ControlItemPair: recovered always-hidden control item " + std::to_string(alwaysHidden) +
              " from its own window; it was absent from the 0-item list"}},
        {"unknown window, then tag", live, 999999, std::nullopt, ControlItemPair::Resolution::identity,
         {"DEBUG ControlItemPair: resolved via tag"}},
        {"always-hidden window 0 counts as none", live, std::nullopt, 0, ControlItemPair::Resolution::identity,
         {"DEBUG ControlItemPair: resolved via tag"}},
        {"source and title", withoutOwnTags(live), std::nullopt, std::nullopt, ControlItemPair::Resolution::identity,
         {"DEBUG ControlItemPair: resolved via sourcePID and title"}},
        {"accessibility frames", untitled, std::nullopt, std::nullopt, ControlItemPair::Resolution::axFrameCorrelation,
         {"INFO ControlItemPair: strategy 4 (AX frame) matched hidden control item via AX-frame correlation "
          "(windowID="}},
    };
    for (const Case& c : cases) {
        // identify() takes the pair out of the list it gets, so it works on a copy and c.items
        // keeps the original count.
        auto items = c.items;
        const auto pair = ControlItemPair::identify(reader, items, c.hiddenWindowID, c.alwaysHiddenWindowID);
        ASSERT_TRUE(pair) << c.name;
        EXPECT_EQ(pair->resolution, c.resolution) << c.name;
        // Only a pair found by identity counts as authoritative; one matched by frames does not.
        EXPECT_EQ(pair->isAuthoritative(), c.resolution == ControlItemPair::Resolution::identity) << c.name;
        ASSERT_TRUE(pair->alwaysHidden) << c.name;
        // Compared without order: this checks that both windows were found, not which was taken
        // for which divider.
        EXPECT_THAT((std::vector{pair->hidden.windowID, pair->alwaysHidden->windowID}),
                    UnorderedElementsAre(hidden, alwaysHidden))
            << c.name;
        EXPECT_FALSE(holds(items, hidden) || holds(items, alwaysHidden)) << c.name;
        // Exactly the two dividers leave: of 5 items 3 remain, and 3 + 2 is 5. An empty list has
        // nothing to lose, so 0 is added.
        EXPECT_EQ(items.size() + (c.items.empty() ? 0 : 2), c.items.size()) << c.name;
        // Fetched once for each case, since every look returns only what was logged after the one
        // before.
        const auto lines = logLines.sinceLastLook();
        for (const std::string& line : c.lines) EXPECT_THAT(lines, Contains(HasSubstr(line))) << c.name;
    }
}

// The hidden divider's ID is good here, so its window settles the matter. The always-hidden
// divider still stands in the list under its tag, yet it is neither picked up by that nor removed.
TEST_F(ControlItemDiscoveryTest, AnAlwaysHiddenWindowThatIsGoneLeavesThePairWithoutItAndTriesNothingElse) {
    auto items = reading();
    const auto pair = ControlItemPair::identify(reader, items, dividerWindow(MenuBarSectionName::hidden), 999999);
    ASSERT_TRUE(pair);
    EXPECT_FALSE(pair->alwaysHidden);
    EXPECT_TRUE(holds(items, dividerWindow(MenuBarSectionName::alwaysHidden)));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(HasSubstr("DEBUG ControlItemPair: always-hidden window 999999 absent from the ")));
}

// No window IDs are passed, so titles have to decide, and with two windows under one title only
// the frames can. A copy 50000 points away matches no frame and does no harm; a copy on the same
// spot makes the frame match two windows, and the whole pair is refused.
TEST_F(ControlItemDiscoveryTest, DoubledTitlesResolveOnlyByUnambiguousFramesElseTheyAreRefused) {
    const auto live = reading();
    const MenuBarItem hidden = itemOf(live, dividerWindow(MenuBarSectionName::hidden));
    const MenuBarItem alwaysHidden = itemOf(live, dividerWindow(MenuBarSectionName::alwaysHidden));
    // A stale copy far from every own frame, and one standing exactly where the live divider does.
    const auto copy = [](MenuBarItem item, WindowID window, double dx) {
        // Title, tag and source process are kept, so the copy differs only in window ID and
        // horizontal position.
        item.windowID = window;
        item.bounds.origin.x += dx;
        return item;
    };

    auto items = live;
    items.push_back(copy(hidden, 90001, -50000));
    auto pair = ControlItemPair::identify(reader, items, std::nullopt, std::nullopt);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->resolution, ControlItemPair::Resolution::axFrameCorrelation);
    // identify() takes out only the pair it chose; the stale copy stays in the list.
    EXPECT_TRUE(holds(items, 90001));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("INFO ControlItemPair: resolved duplicate control-item titles via unambiguous current-process "
                         "AX frames"));

    // Started over from the live reading, because the call above removed the pair.
    items = live;
    items.push_back(copy(alwaysHidden, 90002, 0));
    EXPECT_FALSE(ControlItemPair::identify(reader, items, std::nullopt, std::nullopt));
    // The system log files warnings at its error level.
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR ControlItemPair: refusing ambiguous same-title control windows without an "
                         "authoritative CG window ID: [\"Vell.ControlItem.AlwaysHidden\"]"));
}

TEST_F(ControlItemDiscoveryTest, WithoutAnyOwnItemNothingIsResolved) {
    auto items = reading();
    // The simulated application runs inside the test process, so its items carry this process's
    // ID.
    std::erase_if(items, [](const MenuBarItem& item) { return item.sourcePID == ::getpid(); });
    // Counted after the removal, because the log line names the length of the list identify()
    // received.
    const std::size_t count = items.size();
    EXPECT_FALSE(ControlItemPair::identify(reader, items, std::nullopt, std::nullopt));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR ControlItemPair: unresolved; no strategy identified the hidden control item among " +
                         std::to_string(count) + " item(s)"));
}

// correlate() goes through the frames in order and returns the indices of the candidates chosen. A
// frame with no match is skipped, a frame with two makes the result nullopt, and so does finding
// no match at all.
TEST(ControlItemCorrelationTest, EachFrameTakesItsOneOwnCandidateAndAnAmbiguousFrameSpoilsAll) {
    using Candidate = ControlItemPair::CandidateFrame;
    // Three frames that do not overlap: x 100 to 130, 200 to 230 and 300 to 330.
    const Rect a = makeRect(100, 0, 30, 24);
    const Rect b = makeRect(200, 0, 30, 24);
    const Rect c = makeRect(300, 0, 30, 24);
    struct Case {
        std::string name;
        std::vector<Candidate> candidates;
        std::vector<Rect> frames;
        std::optional<std::vector<std::size_t>> chosen;
    };
    // A candidate is its index, its frame, whether it belongs to this process and whether it is
    // the visible divider. With frames {b, a} the result is {1, 0}, following the frames and not
    // the candidates; with three matches the third is left out.
    const std::vector<Case> cases = {
        {"in frame order", {{0, a, true, false}, {1, b, true, false}}, {b, a}, std::vector<std::size_t>{1, 0}},
        {"at most two", {{0, a, true, false}, {1, b, true, false}, {2, c, true, false}}, {a, b, c},
         std::vector<std::size_t>{0, 1}},
        {"other processes and the visible divider never", {{0, a, false, false}, {1, b, true, true}}, {a, b},
         std::nullopt},
        {"an unmatched frame is passed over", {{0, a, true, false}}, {c, a}, std::vector<std::size_t>{0}},
        {"a frame matching two spoils an earlier match", {{0, a, true, false}, {1, b, true, false}, {2, b, true, false}},
         {a, b}, std::nullopt},
        {"a chosen candidate is not chosen again", {{0, a, true, false}}, {a, a}, std::vector<std::size_t>{0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ControlItemPair::correlate(c.candidates, c.frames), c.chosen) << c.name;
}

// A second window under the hidden divider's title goes while the live one is listed beside it.
// With the live one missing, the duplicate is the last window of that title in the reading and is
// kept.
TEST_F(ControlItemDiscoveryTest, AStaleDuplicateGoesOnlyWhileItsLiveWindowIsInTheReading) {
    const WindowID staleWindow = plantOwnWindow("Vell.ControlItem.Hidden");
    auto items = reading();
    EXPECT_EQ(discovery.dropDuplicateControlItemWindows(items), std::set<WindowID>{staleWindow});
    EXPECT_FALSE(holds(items, staleWindow));
    EXPECT_TRUE(holds(items, dividerWindow(MenuBarSectionName::hidden)));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR cacheItemsRegardless: dropping 1 duplicate control item window(s)"));

    // The drop changed only the local list; the planted window is still on the bar and shows up
    // again.
    items = reading();
    std::erase_if(items, [&](const MenuBarItem& item) { return item.windowID == dividerWindow(MenuBarSectionName::hidden); });
    EXPECT_THAT(discovery.dropDuplicateControlItemWindows(items), IsEmpty());
    EXPECT_TRUE(holds(items, staleWindow));
}

TEST_F(ControlItemDiscoveryTest, OrphanedOwnWindowsGoButSpacersStayAndAReadingWithoutLiveOwnWindowsKeepsAll) {
    const WindowID orphan = plantOwnWindow("Vell.Leftover");
    const WindowID spacer = plantOwnWindow("Vell.Spacer.1");
    auto items = reading();
    // Taken before the drop, which removes the orphan from the list.
    const std::string description = itemOf(items, orphan).tag.description();
    EXPECT_TRUE(discovery.isOwnSpacer(itemOf(items, spacer)));
    EXPECT_FALSE(discovery.isOwnSpacer(itemOf(items, orphan)));
    EXPECT_EQ(discovery.dropOrphanedOwnNamespaceWindows(items), std::set<WindowID>{orphan});
    EXPECT_TRUE(holds(items, spacer));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR cacheItemsRegardless: dropping 1 orphaned window(s) under our own namespace: [\"" +
                         description + "\"]"));

    items = reading();
    // Once the three live control items are out of the reading, nothing is judged an orphan,
    // although the planted window is still listed.
    for (const auto name : {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        std::erase_if(items, [&](const MenuBarItem& item) { return item.windowID == dividerWindow(name); });
    }
    EXPECT_THAT(discovery.dropOrphanedOwnNamespaceWindows(items), IsEmpty());
    EXPECT_TRUE(holds(items, orphan));
}

TEST_F(ControlItemDiscoveryTest, APassDropsAStaleDuplicateAndPublishesAroundTheLiveDividers) {
    const WindowID stale = plantOwnWindow("Vell.ControlItem.AlwaysHidden");
    finish(manager.cacheItemsRegardless(std::nullopt, {.resolveSourcePID = true}));
    settle();
    // Guards the loop below, which would also pass over a cache that was never filled.
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1);
    for (const MenuBarItem& item : manager.itemCache.get().managedItems()) {
        EXPECT_NE(item.windowID, stale);
    }
    // The window ID decides here, so the doubled title of the planted window does not get in the
    // way.
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("DEBUG ControlItemPair: resolved via window ID")));
}

}  // namespace
}  // namespace vell::test
