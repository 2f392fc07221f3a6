/*
 * Exercises how change notifications reach an observer of a preferences domain from three
 * directions: writes through the observed instance, writes through another instance in the same
 * process, and edits of the file made outside both. Each delivered batch is appended to one shared
 * list, so a test compares the whole history of calls, batch boundaries included. Own writes are
 * expected at once, inside the writing call. Foreign changes are expected only while the fixture's
 * run loop turns, so those tests wait for a number of batches before comparing. Changes within a
 * batch are expected in key order.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "tests/Platform/Defaults/PlistValuePrinting.h"
#include "tests/Platform/Defaults/PreferencesFixture.h"
#include "tests/Support/ToolProcess.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Notifications = std::vector<std::vector<DefaultsChange>>;

class UserDefaultsObservationTest : public test::PreferencesFixture {
protected:
    // The observer captures the fixture by pointer and copies each batch, since the argument is
    // only a reference. One call makes one entry.
    DefaultsObserver recorder() {
        return [this](const std::vector<DefaultsChange>& changes) { notifications.push_back(changes); };
    }

    // The count is the running total since the test began, not the number of further batches, so a
    // test waiting twice passes 1 and then 2.
    void waitForNotifications(std::size_t count) {
        runLoopUntil([&] { return notifications.size() >= count; });
    }

    Notifications notifications;
};

// An absent old value means the key was new, and an absent new value means it was removed.
// Optional parameters let callers pass plain literals such as 1 or "two".
DefaultsChange change(std::string key, std::optional<PlistValue> oldValue, std::optional<PlistValue> newValue) {
    return DefaultsChange{std::move(key), std::move(oldValue), std::move(newValue)};
}

// The watch also reports this instance's own writes; they must not be announced a second time.
TEST_F(UserDefaultsObservationTest, OwnWritesNotifyAtOnceAndOnlyOnRealChange) {
    UserDefaults defaults("com.dravik.Vell");
    const auto observation = defaults.observe(recorder());

    defaults.set("Count", 1);
    // Compared before the loop has turned, which pins the notification to the set() call itself.
    EXPECT_THAT(notifications, ElementsAre(ElementsAre(change("Count", std::nullopt, 1))));
    defaults.set("Count", 2);
    // Storing 2 over 2 must stay silent, as must the second remove(). The five calls therefore
    // yield three batches: nothing to 1, 1 to 2, and 2 to nothing.
    defaults.set("Count", 2);
    defaults.remove("Count");
    defaults.remove("Count");
    // Without this turn of the loop, a late repeat of an own write would arrive after the
    // comparison and go unseen.
    loop.runUntilIdle();

    EXPECT_THAT(notifications, ElementsAre(ElementsAre(change("Count", std::nullopt, 1)),
                                           ElementsAre(change("Count", 1, 2)),
                                           ElementsAre(change("Count", 2, std::nullopt))));
}

TEST_F(UserDefaultsObservationTest, RemovingTheDomainAnnouncesEveryKeyRemoved) {
    UserDefaults defaults("com.dravik.Vell");
    defaults.set("A", 1);
    defaults.set("B", "two");
    // Observing starts after the two writes, so the removal is the first thing recorded, as one
    // batch holding both keys.
    const auto observation = defaults.observe(recorder());

    defaults.removeDomain();

    EXPECT_THAT(notifications,
                ElementsAre(ElementsAre(change("A", 1, std::nullopt), change("B", "two", std::nullopt))));
}

TEST_F(UserDefaultsObservationTest, EndedObservationsHearNothingMore) {
    UserDefaults defaults("com.dravik.Vell");
    const auto kept = defaults.observe(recorder());
    // Shared by four observers, each ended in a different way: by leaving its scope, by cancel(),
    // by another observer during delivery, and by assignment over its subscription.
    int endedCalls = 0;
    { const auto destroyed = defaults.observe([&](const auto&) { ++endedCalls; }); }
    auto cancelled = defaults.observe([&](const auto&) { ++endedCalls; });
    cancelled.cancel();
    // Declared empty first so that the callback of ender can refer to it. The zero count below
    // needs ender, registered earlier, to be called first and its cancellation to take effect
    // within the same delivery.
    Subscription endedByAnother;
    const auto ender = defaults.observe([&](const auto&) { endedByAnother.cancel(); });
    endedByAnother = defaults.observe([&](const auto&) { ++endedCalls; });
    Subscription moved = defaults.observe([&](const auto&) { ++endedCalls; });
    moved = Subscription();

    defaults.set("Key", 1);

    EXPECT_EQ(endedCalls, 0);
    EXPECT_EQ(notifications.size(), 1u);
}

TEST_F(UserDefaultsObservationTest, AnObservationMayOutliveItsDefaults) {
    // Lives outside the block, so both cancel() and the later destructor run when the observed
    // instance is already gone.
    Subscription observation;
    {
        UserDefaults defaults("com.dravik.Vell");
        observation = defaults.observe(recorder());
    }
    observation.cancel();
    EXPECT_THAT(notifications, IsEmpty());
}

TEST_F(UserDefaultsObservationTest, ChangesByAnotherInstanceArriveOnTheRunLoop) {
    UserDefaults observed("com.dravik.Vell");
    observed.set("Kept", "same");
    observed.set("Changed", 1);
    observed.set("Removed", true);
    // Starts after the seeding, so the three writes above are not recorded. "Kept" is not touched
    // again and must be missing from the batch.
    const auto observation = observed.observe(recorder());

    UserDefaults other("com.dravik.Vell");
    other.set("Changed", 2);
    other.set("Added", 2.5);
    other.remove("Removed");
    EXPECT_THAT(notifications, IsEmpty());
    waitForNotifications(1);

    // Three separate writes arrive as one batch, in key order rather than in the order they were
    // made.
    EXPECT_THAT(notifications, ElementsAre(ElementsAre(change("Added", std::nullopt, 2.5), change("Changed", 1, 2),
                                                       change("Removed", true, std::nullopt))));
    EXPECT_EQ(observed.integerValue("Changed"), 2);
}

TEST_F(UserDefaultsObservationTest, ChangesByTheDefaultsToolInAnotherProcessArrive) {
    UserDefaults observed("com.dravik.Vell");
    const auto observation = observed.observe(recorder());

    ASSERT_EQ(test::runTool("defaults", {"write", "com.dravik.Vell", "Count", "-int", "7"}).status, 0);
    // Keeps the write and the delete apart. If both happened before the loop turned, the domain
    // would end as it began, and there could be no difference left to announce.
    waitForNotifications(1);
    ASSERT_EQ(test::runTool("defaults", {"delete", "com.dravik.Vell"}).status, 0);
    waitForNotifications(2);

    EXPECT_THAT(notifications, ElementsAre(ElementsAre(change("Count", std::nullopt, 7)),
                                           ElementsAre(change("Count", 7, std::nullopt))));
}

// Writes through a link put the new file beside the one it leads to, in another folder than the link's.
TEST_F(UserDefaultsObservationTest, ChangesThroughALinkedDomainFileArrive) {
    std::filesystem::create_directories(preferences());
    std::filesystem::create_directories(root / "dotfiles");
    // The link dangles at first, because its target file does not exist until the tool writes it.
    // Both folders are made beforehand, as creating a link does not create its parents.
    std::filesystem::create_symlink(root / "dotfiles" / "com.dravik.Vell.plist", preferences() / "com.dravik.Vell.plist");
    UserDefaults observed("com.dravik.Vell");
    const auto observation = observed.observe(recorder());

    ASSERT_EQ(test::runTool("defaults", {"write", "com.dravik.Vell", "Count", "-int", "7"}).status, 0);
    waitForNotifications(1);

    EXPECT_THAT(notifications, ElementsAre(ElementsAre(change("Count", std::nullopt, 7))));
    // The write has to replace the target and leave the link itself in place.
    EXPECT_TRUE(std::filesystem::is_symlink(preferences() / "com.dravik.Vell.plist"));
}

TEST_F(UserDefaultsObservationTest, AFileRewrittenInPlaceIsNoticed) {
    UserDefaults observed("com.dravik.Vell");
    const auto observation = observed.observe(recorder());

    test::writeFile(preferences() / "com.dravik.Vell.plist",
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Edited</key><true/></dict></plist>");
    waitForNotifications(1);

    EXPECT_THAT(notifications, ElementsAre(ElementsAre(change("Edited", std::nullopt, true))));
}

TEST_F(UserDefaultsObservationTest, AReadBeforeTheLoopRunsIsFreshAndTheChangeIsStillAnnounced) {
    UserDefaults observed("com.dravik.Vell");
    const auto observation = observed.observe(recorder());

    UserDefaults("com.dravik.Vell").set("Count", 1);
    // The read has to find the new value although the loop has not turned, yet must not use up the
    // news: the change from nothing to 1 is still due afterwards.
    EXPECT_EQ(observed.integerValue("Count"), 1);
    EXPECT_THAT(notifications, IsEmpty());
    waitForNotifications(1);

    EXPECT_THAT(notifications, ElementsAre(ElementsAre(change("Count", std::nullopt, 1))));
}

TEST_F(UserDefaultsObservationTest, AnOwnWriteSupersedesUnannouncedNewsOfTheSameKey) {
    UserDefaults observed("com.dravik.Vell");
    const auto observation = observed.observe(recorder());

    UserDefaults other("com.dravik.Vell");
    other.set("Mine", 1);
    other.set("Theirs", 1);
    // Announced at once with 1 as the old value, although observers were not told of that 1. The
    // pending news then holds just "Theirs", which is the second batch waited for.
    observed.set("Mine", 2);
    waitForNotifications(2);

    EXPECT_THAT(notifications,
                ElementsAre(ElementsAre(change("Mine", 1, 2)), ElementsAre(change("Theirs", std::nullopt, 1))));
}

TEST_F(UserDefaultsObservationTest, OnlyTheObservedDomainsChangesArrive) {
    UserDefaults observed("com.dravik.Vell");
    const auto observation = observed.observe(recorder());

    // Three near misses: a domain whose name begins with the observed one, the global domain, and
    // the same name stored for the current host.
    UserDefaults("com.dravik.Vell.Pellis").set("Other", 1);
    UserDefaults(std::string(kGlobalDomainName)).set("Global", 1);
    UserDefaults("com.dravik.Vell", PreferencesHost::current).set("ThisHostOnly", 1);
    // Written last to give the wait something to end on. The idle run after it lets stray
    // notifications from the other domains show up.
    UserDefaults("com.dravik.Vell").set("Mine", 1);
    waitForNotifications(1);
    loop.runUntilIdle();

    EXPECT_THAT(notifications, ElementsAre(ElementsAre(change("Mine", std::nullopt, 1))));
}

}  // namespace
}  // namespace vell
