/*
 * Pins down the wording of every move error: its log description, the sentence shown to the user
 * and the advice on what to do next. Errors that concern an item take the item's display name,
 * looked up in the workspace at the time of asking, while the others have fixed sentences. The
 * advice is mostly one general text, but a reverted drop chooses its advice by the state of the
 * process behind the item, so the tests launch and quit applications to reach each branch.
 */
#include "Vell/ItemManager/Common/EventError.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

using Kind = EventError::Kind;

constexpr char kGeneral[] = "Please try again. If the error persists, please file a bug report.";
// The advice for a reverted drop when the item's process has a bundle identifier. The name in it
// is that of the fixture's application.
constexpr char kTransientRevert[] =
    "macOS put \"Weather\" back after every attempt. This usually clears on its own within a few minutes; clicking "
    "the item, or quitting and reopening its app, resets it sooner. If it keeps happening, please file a bug report.";

// An item of the running application "Weather", so its display name is that name.
class EventErrorTest : public ItemModelTest {
protected:
    // The tag stays the same whatever process is passed, so differences between two results come
    // from the process alone. Passing no process gives an item whose source is unknown.
    MenuBarItem itemOf(std::optional<ProcessID> sourcePID) const {
        return itemWithTag({MenuBarItemTag::Namespace::string("com.apple.weather"), "Forecast", 300, 0}, sourcePID);
    }

    // Has to stand before the item below, which is built from this process identifier.
    sim::Pid weather = launchApplication("com.apple.weather", "Weather");
    MenuBarItem item = itemOf(weather);
};

TEST_F(EventErrorTest, EveryCaseHasItsDescriptionTextAndSuggestionInDeclarationOrder) {
    struct Case {
        Kind kind;
        std::string description;
        std::string text;
        // Empty means the error offers no advice at all, as for an item that cannot be moved.
        std::optional<std::string> suggestion;
    };
    const std::string tag = item.tag.description();
    // The rows follow the declaration order of the enumeration, because the loop below compares
    // each row's index with the numeric value of its kind. A kind inserted in the middle of the
    // enumeration needs its row at the same place.
    const std::vector<Case> cases = {
        {Kind::eventCreationFailure, "eventCreationFailure", "Could not create event for \"Weather\"", kGeneral},
        {Kind::eventOperationTimeout, "eventOperationTimeout", "Event operation timed out for \"Weather\"", kGeneral},
        {Kind::itemNotMovable, "itemNotMovable", "\"Weather\" is not movable", std::nullopt},
        {Kind::itemResponseTimeout, "itemResponseTimeout", "\"Weather\" took too long to respond", kGeneral},
        {Kind::missingItemBounds, "missingItemBounds", "Missing bounds rectangle for \"Weather\"", kGeneral},
        {Kind::missingDestinationBounds, "missingDestinationBounds",
         "The destination \"Weather\" is no longer available", kGeneral},
        {Kind::menuTrackingActive, "menuTrackingActive", "A menu bar item's menu was open while moving \"Weather\"",
         kGeneral},
        {Kind::ownerUnresponsive, "ownerUnresponsive", "\"Weather\" is not responding and cannot be moved", kGeneral},
        {Kind::eventWindowMismatch, "eventWindowMismatch",
         "A move event for \"Weather\" was delivered to the wrong window", kGeneral},
        {Kind::staleDestination, "staleDestination", "The menu bar rearranged while moving \"Weather\"", kGeneral},
        {Kind::inputPauseTimedOut, "inputPauseTimedOut", "Input did not pause before moving \"Weather\"", kGeneral},
        {Kind::moveSuperseded, "moveSuperseded", "The requested move for \"Weather\" is no longer current", kGeneral},
        {Kind::dropReverted, "dropReverted", "\"Weather\" could not be kept in its new position", kTransientRevert},
        {Kind::moveEngineBusy, "moveEngineBusy", "Another move was still in progress when \"Weather\" was to be moved",
         "Wait a moment for the move in progress to finish, then try again."},
        {Kind::moveTimedOut, "moveTimedOut", "Moving \"Weather\" took too long and was stopped", kGeneral},
        {Kind::unsafeMovePath, "unsafeMovePath", "The path for moving \"Weather\" is no longer safe", kGeneral},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        // For example, dropReverted stands in the thirteenth row, so its index and its value are
        // both 12.
        EXPECT_EQ(static_cast<std::size_t>(c.kind), index) << c.description;
        const EventError error(c.kind, item);
        // The description carries the item's tag and not its display name, so it needs no
        // workspace, unlike the two texts below.
        EXPECT_EQ(error.description(), "EventError." + c.description + "(item: " + tag + ")");
        EXPECT_EQ(error.errorDescription(platform.workspace()), c.text);
        EXPECT_EQ(error.recoverySuggestion(platform.workspace()), c.suggestion) << c.description;
    }
    // These kinds are built without an item and must directly follow those that have one. With 16
    // rows above, cannotComplete is 16, invalidEventSource 17 and missingMouseLocation 18.
    const std::vector<std::tuple<Kind, std::string, std::string>> itemless = {
        {Kind::cannotComplete, "EventError.cannotComplete", "Operation could not be completed"},
        {Kind::invalidEventSource, "EventError.invalidEventSource", "Invalid event source"},
        {Kind::missingMouseLocation, "EventError.missingMouseLocation", "Missing mouse location"},
    };
    for (std::size_t index = 0; index < itemless.size(); ++index) {
        const auto& [kind, description, text] = itemless[index];
        EXPECT_EQ(static_cast<std::size_t>(kind), cases.size() + index) << description;
        const EventError error(kind);
        EXPECT_EQ(error.description(), description);
        EXPECT_EQ(error.errorDescription(platform.workspace()), text);
        EXPECT_EQ(error.recoverySuggestion(platform.workspace()), kGeneral) << description;
    }
}

TEST_F(EventErrorTest, AnEmptyDisplayNameStillHasItsQuotationMarks) {
    // An application without a name or a bundle identifier, and a window without a title.
    MenuBarItem blank = itemOf(launchApplication("", "", "/usr/local/bin/blank"));
    blank.title = "";
    // The quotation marks belong to the sentence and not to the name, so an empty name leaves a
    // visible empty pair.
    const EventError error(Kind::missingDestinationBounds, blank);
    EXPECT_EQ(error.errorDescription(platform.workspace()), "The destination \"\" is no longer available");
}

TEST_F(EventErrorTest, ARevertedDropOfABareExecutableAsksForABundle) {
    // This process shares its display name with the fixture's application but has no bundle
    // identifier, so a different suggestion can only come from the missing identifier.
    const sim::Pid bare = launchApplication("", "Weather", "/usr/local/bin/weather");
    const std::string bareSuggestion =
        "macOS put \"Weather\" back after every attempt. Its app has no bundle identifier (it runs as a bare "
        "executable), and macOS does not keep such items in a hidden section. Build it as an app bundle to test "
        "moving it.";
    EXPECT_EQ(EventError(Kind::dropReverted, itemOf(bare)).recoverySuggestion(platform.workspace()), bareSuggestion);
    // The item still holds the identifier of the process that quit. The advice about bundles needs
    // a running process to look at, so the same item no longer gets it.
    world.quit(bare);
    EXPECT_NE(EventError(Kind::dropReverted, itemOf(bare)).recoverySuggestion(platform.workspace()), bareSuggestion)
        << "read afresh: the process is gone";
    EXPECT_EQ(EventError(Kind::dropReverted, itemOf(weather)).recoverySuggestion(platform.workspace()),
              kTransientRevert);
    // Without a source process the display name may be another one, so only the end of the text,
    // which holds no name, is compared below.
    const auto withoutSource =
        EventError(Kind::dropReverted, itemOf(std::nullopt)).recoverySuggestion(platform.workspace());
    // Stops the test when there is no suggestion, since the next check dereferences it.
    ASSERT_TRUE(withoutSource);
    EXPECT_TRUE(withoutSource->ends_with("This usually clears on its own within a few minutes; clicking the item, or "
                                         "quitting and reopening its app, resets it sooner. If it keeps happening, "
                                         "please file a bug report."));
}

}  // namespace
}  // namespace vell::test
