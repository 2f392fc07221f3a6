/*
 * Checks how long the move engine allows an item's move or click to take, and how measured
 * durations change that. Learned values are kept per tag: a report goes in through an update call,
 * the matching getter answers with the learned value or else the default, and pruning forgets the
 * tags it is not given. A test that counts from a default therefore needs a tag with nothing
 * learned yet.
 */
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Namespace = MenuBarItemTag::Namespace;

MenuBarItemTag tagOf(Namespace namespace_, std::string title) { return {std::move(namespace_), std::move(title), 0, 0}; }

using OperationTimeoutsTest = MenuBarItemManagerTest;

TEST_F(OperationTimeoutsTest, MoveDefaultsGiveControlCentersBentoBoxItemsLonger) {
    struct Case {
        MenuBarItemTag tag;
        Duration timeout;
    };
    // Both parts have to match, and case counts: "bentoBox" under Control Center and "BentoBox"
    // under another namespace stay at 250ms.
    const std::vector<Case> cases = {
        {tagOf(Namespace::controlCenter(), "BentoBox-0"), 350ms},
        {tagOf(Namespace::controlCenter(), "BentoBox"), 350ms},
        {tagOf(Namespace::controlCenter(), "bentoBox"), 250ms},
        {tagOf(Namespace::controlCenter(), "WiFi"), 250ms},
        {tagOf(Namespace::string("com.example.app"), "BentoBox"), 250ms},
    };
    for (const auto& c : cases) EXPECT_EQ(manager->moves().moveOperationTimeout(c.tag), c.timeout) << c.tag.description();
}

TEST_F(OperationTimeoutsTest, MoveTimeoutsJumpUpAndCreepDownWithinTheirBounds) {
    struct Case {
        std::vector<Duration> reports;
        Duration learned;
    };
    // A longer report replaces the 250ms default outright, a shorter one is averaged with the
    // current value: (250 + 100) / 2 = 175. Four reports of 10ms give 130, then 70, which is
    // raised to the 75ms floor and stays there; 3s is cut to the 1s ceiling.
    const std::vector<Case> cases = {
        {{600ms}, 600ms}, {{100ms}, 175ms}, {{10ms}, 130ms}, {{10ms, 10ms, 10ms, 10ms}, 75ms}, {{3s}, 1s},
    };
    for (const auto& c : cases) {
        const auto tag = tagOf(Namespace::string("com.example.app"), "Item");
        // The cases share one tag, so what the last one learned has to go first, or the averages
        // would not start from 250ms.
        manager->moves().pruneOperationTimeouts({});
        for (const Duration report : c.reports) manager->moves().updateMoveOperationTimeout(report, tag);
        EXPECT_EQ(manager->moves().moveOperationTimeout(tag), c.learned) << c.reports.size() << " reports";
    }
}

TEST_F(OperationTimeoutsTest, SlowClickApplicationsAreFoundAsPartsOfTheNamespace) {
    struct Case {
        Namespace namespace_;
        Duration timeout;
    };
    const std::vector<Case> cases = {
        {Namespace::string("com.if.Amphetamine"), 500ms},
        {Namespace::string("com.if.Amphetamine.helper"), 500ms},
        {Namespace::string("com.bitsplash.PasteNow"), 500ms},
        {Namespace::string("com.if.amphetamine"), 350ms},
        {Namespace::string("com.example.app"), 350ms},
        {Namespace::null(), 350ms},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MoveEngine::defaultClickOperationTimeout(c.namespace_), c.timeout)
            << c.namespace_.description();
    }
}

TEST_F(OperationTimeoutsTest, ClickTimeoutsTakeTheMeanWithinTheirBoundsAndSayWhat) {
    const MenuBarItem item = itemWithTag(tagOf(Namespace::string("com.example.app"), "Item"), 42);
    // A click report is averaged upwards too, unlike a move report: (350 + 1000) / 2 = 675.
    manager->moves().updateClickOperationTimeout(1s, item);
    EXPECT_EQ(manager->moves().clickOperationTimeout(item.tag), 675ms);
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG Updated click timeout for " + item.logDescription() + ": 675ms (measured: 1000ms)"));

    // Back to the 350ms default; its mean with 10ms is 180, which the floor raises to 200.
    manager->moves().pruneOperationTimeouts({});
    manager->moves().updateClickOperationTimeout(10ms, item);
    EXPECT_EQ(manager->moves().clickOperationTimeout(item.tag), 200ms);
}

TEST_F(OperationTimeoutsTest, AnItemNoLongerFoundLosesBothTimeouts) {
    const auto kept = tagOf(Namespace::string("com.example.kept"), "Item");
    const auto gone = tagOf(Namespace::string("com.example.gone"), "Item");
    for (const auto& tag : {kept, gone}) {
        manager->moves().updateMoveOperationTimeout(600ms, tag);
        manager->moves().updateClickOperationTimeout(1s, itemWithTag(tag, 42));
    }
    // One call prunes both the move and the click values, after which the dropped tag answers with
    // its default again.
    manager->moves().pruneOperationTimeouts({kept});
    EXPECT_EQ(manager->moves().learnedMoveTimeouts().size(), 1u);
    EXPECT_EQ(manager->moves().learnedClickTimeouts().size(), 1u);
    EXPECT_EQ(manager->moves().moveOperationTimeout(gone), 250ms);
    EXPECT_EQ(manager->moves().moveOperationTimeout(kept), 600ms);
}

}  // namespace
}  // namespace vell::test
