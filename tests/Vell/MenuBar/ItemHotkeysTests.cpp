/*
 * Checks how the manager turns the live menu bar items and the stored dictionary into one hotkey
 * per identifier, and how changes to a hotkey travel back to the store. A load takes the union of
 * both sources: live items get a hotkey even without an entry, and an entry keeps its hotkey even
 * without a live item. Setting a combination on a hotkey writes its entry, registers it and maps
 * it, while a load itself leaves the store alone. Tests fill the store and the cache before
 * setUp(), which does the first load; later changes need loadItemHotkeys() or the half second
 * after a cache change.
 */
#include "Vell/Input/Hotkey.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/Input/KeyCombinations.h"
#include "tests/Vell/ItemManager/ControlItemFixture.h"
#include "tests/Support/PlistDataOfText.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using test::plistDataOf;

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The item starts from facts with a random namespace and then has its tag overwritten, which gives
// the identifier bundle:title, followed by the instance index when that is not zero, as in
// com.example.b:B:1. The source process is present by default because an item without one gets no
// hotkey.
MenuBarItem itemOf(const std::string& bundleIdentifier, const std::string& title,
                   std::optional<ProcessID> source = ProcessID{4242}, std::int64_t instanceIndex = 0) {
    MenuBarItemFacts facts;
    facts.namespaceUUID = UUID::random();
    MenuBarItem item{facts};
    item.tag.namespace_ = MenuBarItemTag::Namespace::string(bundleIdentifier);
    item.tag.title = title;
    item.tag.instanceIndex = instanceIndex;
    item.sourcePID = source;
    return item;
}

// The per-item hotkeys of Vell on a simulated Mac in virtual time: the item cache is set by the test, the stored
// dictionary is the test's standard defaults, and the person types at the keyboard.
class ItemHotkeysTest : public test::ControlItemTest {
protected:
    // Replaces the whole cache, so items of an earlier call are gone unless they are passed again.
    void live(std::vector<MenuBarItem> items) {
        ItemCache cache;
        cache.storage[MenuBarSectionName::hidden] = std::move(items);
        cache.displayID = 1;
        assembly->itemManager().itemCache.set(std::move(cache));
    }
    // Writes to the defaults behind the manager's back: hotkeys already made keep their
    // combinations until the next load.
    void store(PlistValue stored) { defaults.set("MenuBarItemHotkeys", std::move(stored)); }
    std::optional<PlistDictionary> stored() const { return defaults.dictionaryValue("MenuBarItemHotkeys"); }
    void type(std::uint32_t keyCode, EventFlags modifiers) {
        world.typeKey(keyCode, modifiers);
        settle();
    }
    MenuBarManager& manager() { return *assembly->menuBarManager(); }
    std::vector<std::string> identifiers() {
        std::vector<std::string> keys;
        for (const auto& [identifier, hotkey] : manager().itemHotkeys.get()) keys.push_back(identifier);
        return keys;
    }
    // Throws for an identifier without a hotkey, so a test that follows a hotkey past its removal
    // must take the pointer beforehand.
    std::shared_ptr<Hotkey> hotkeyOf(const std::string& identifier) { return manager().itemHotkeys.get().at(identifier); }
    // The map is keyed by the hotkey object's address, not by the identifier, so the hotkey is
    // looked up first and its entry found from that.
    std::optional<std::string> mappedItem(const std::string& identifier) {
        const auto map = manager().hotkeyItemMap.get();
        const auto found = map.find(hotkeyOf(identifier).get());
        return found == map.end() ? std::nullopt : std::optional(found->second);
    }
    // Asks the simulated system instead of the manager: a second process tries to register the
    // same combination, and a refusal means that somebody still holds it. The status is fixed at
    // the attempt, so the probe can quit before it is read.
    bool held(const KeyCombination& combination) {
        const sim::Pid other = world.launch({.bundleIdentifier = "com.example.probe", .name = "Probe"});
        const auto registration = world.registerHotKey(
            other, {static_cast<std::uint32_t>(combination.key.rawValue), combination.modifiers.carbonFlags()}, {1, 1},
            [](auto, auto) {});
        world.quit(other);
        return registration.status != hotKeyStatus::noErr;
    }

    test::CategoryLogLines logged{"MenuBarManager"};
};

TEST_F(ItemHotkeysTest, EveryLiveItemButTheDividersAndThoseWithoutASourceGetsAHotkeyWithoutACombination) {
    live({itemOf("com.example.a", "A"), itemOf("com.example.b", "B"), itemOf("com.example.b", "B", 4242, 1),
          itemOf("com.example.c", "C", std::nullopt)});
    // Modified in place, since another live() would throw away the items above. The divider keeps
    // the default source process, so it is its tag that excludes it, not a missing source.
    assembly->itemManager().itemCache.modify([](ItemCache& cache) {
        MenuBarItem divider = itemOf("", "");
        divider.tag = MenuBarItemTag::hiddenControlItem();
        cache.storage[MenuBarSectionName::visible] = {divider};
    });
    setUp();
    EXPECT_THAT(identifiers(), ElementsAre("com.example.a:A", "com.example.b:B", "com.example.b:B:1"));
    for (const auto& identifier : identifiers()) {
        EXPECT_EQ(hotkeyOf(identifier)->keyCombination(), std::nullopt);
        EXPECT_EQ(hotkeyOf(identifier)->action(), HotkeyAction::openMenuBarItem);
    }
    EXPECT_EQ(stored(), std::nullopt) << "the rebuild writes nothing";
}

// The entry alone is enough for a hotkey that is registered and mapped. Pressing it reaches the
// responder as usual, and the missing item is noticed when the mapped identifier is opened.
TEST_F(ItemHotkeysTest, AStoredIdentifierWhoseItemIsGoneKeepsARegisteredHotkeyThatSaysSoWhenPressed) {
    store(PlistDictionary{{"com.example.gone:status", plistDataOf("[49,8]")}});
    live({itemOf("com.example.a", "A")});
    setUp();
    EXPECT_THAT(identifiers(), ElementsAre("com.example.a:A", "com.example.gone:status"));
    EXPECT_EQ(hotkeyOf("com.example.gone:status")->keyCombination(), kCommandSpace);
    EXPECT_EQ(mappedItem("com.example.gone:status"), "com.example.gone:status");
    type(kSpace, EventFlags::command);
    EXPECT_THAT(responder->actions, ElementsAre(HotkeyAction::openMenuBarItem));
    // The application opens what the pressed hotkey is mapped to.
    manager().openMenuBarItem(*mappedItem("com.example.gone:status"));
    EXPECT_THAT(logged.sinceLastLook(),
                ElementsAre("INFO Cannot open menu bar item; no live item for identifier com.example.gone:status"));
}

// A foreign value under the key costs only its own entry: the others load, and nothing the person stored is
// rewritten or lost when a hotkey is saved.
TEST_F(ItemHotkeysTest, AValueThatDoesNotReadCostsOnlyItsOwnEntry) {
    // One entry that reads, one of the wrong type, and one that is data but holds a single number
    // where a combination has two.
    const PlistDictionary mixed{{"com.example.a:A", plistDataOf("[49,8]")},
                                {"com.example.b:B", std::string("not data")},
                                {"com.example.c:C", plistDataOf("[49]")}};
    store(mixed);
    live({itemOf("com.example.a", "A"), itemOf("com.example.b", "B"), itemOf("com.example.c", "C")});
    setUp();
    EXPECT_EQ(hotkeyOf("com.example.a:A")->keyCombination(), kCommandSpace);
    EXPECT_EQ(hotkeyOf("com.example.b:B")->keyCombination(), std::nullopt);
    EXPECT_EQ(hotkeyOf("com.example.c:C")->keyCombination(), std::nullopt);
    EXPECT_EQ(stored(), mixed);

    // Saving replaces this hotkey's own unreadable entry and must leave the string under
    // com.example.b:B as it is.
    hotkeyOf("com.example.c:C")->setKeyCombination(kControlOptionH);
    EXPECT_EQ(stored(), (PlistDictionary{{"com.example.a:A", plistDataOf("[49,8]")},
                                         {"com.example.b:B", std::string("not data")},
                                         {"com.example.c:C", plistDataOf("[4,3]")}}));
    EXPECT_EQ(mappedItem("com.example.c:C"), "com.example.c:C");

    // A later rebuild that finds a foreign value where a combination was clears the hotkey, not the value.
    hotkeyOf("com.example.b:B")->setKeyCombination(kCommandSpace);
    // Puts the unreadable value back under a hotkey that has a combination by now, so the load has
    // something to clear.
    store(mixed);
    manager().loadItemHotkeys();
    EXPECT_EQ(hotkeyOf("com.example.b:B")->keyCombination(), std::nullopt);
    EXPECT_EQ(mappedItem("com.example.b:B"), std::nullopt);
    EXPECT_EQ(stored(), mixed);
}

TEST_F(ItemHotkeysTest, ClearingACombinationForgetsItsEntryAndMappingButKeepsTheHotkeyWhileTheItemLives) {
    store(PlistDictionary{{"com.example.a:A", plistDataOf("[49,8]")}});
    live({itemOf("com.example.a", "A")});
    setUp();
    hotkeyOf("com.example.a:A")->setKeyCombination(std::nullopt);
    // The entry is removed but the dictionary stays, empty, which differs from the nullopt of a
    // key never written.
    EXPECT_EQ(stored(), PlistDictionary{});
    EXPECT_EQ(mappedItem("com.example.a:A"), std::nullopt);
    EXPECT_THAT(identifiers(), ElementsAre("com.example.a:A"));
    EXPECT_FALSE(held(kCommandSpace));
}

// The first load keeps both items live, so the hotkey of b merely loses the combination its
// missing entry no longer backs. The second finds b neither live nor stored and drops the hotkey
// altogether.
TEST_F(ItemHotkeysTest, ARebuildFollowsTheStoreAndDropsHotkeysOfItemsThatWentWithoutAnEntry) {
    live({itemOf("com.example.a", "A"), itemOf("com.example.b", "B")});
    setUp();
    // Held to compare identity after the load: whoever keeps this pointer must see the new
    // combination arrive in the same object.
    const auto a = hotkeyOf("com.example.a:A");
    hotkeyOf("com.example.b:B")->setKeyCombination(kControlOptionH);
    // Makes sure the combination is really registered first; otherwise finding it free at the end
    // would prove nothing.
    ASSERT_TRUE(held(kControlOptionH));

    store(PlistDictionary{{"com.example.a:A", plistDataOf("[49,8]")}});
    live({itemOf("com.example.a", "A"), itemOf("com.example.b", "B")});
    manager().loadItemHotkeys();
    EXPECT_EQ(hotkeyOf("com.example.a:A"), a) << "kept, not made again";
    EXPECT_EQ(a->keyCombination(), kCommandSpace);
    EXPECT_EQ(mappedItem("com.example.a:A"), "com.example.a:A") << "registered and mapped";
    EXPECT_EQ(hotkeyOf("com.example.b:B")->keyCombination(), std::nullopt);
    EXPECT_EQ(stored(), (PlistDictionary{{"com.example.a:A", plistDataOf("[49,8]")}})) << "the rebuild wrote nothing";

    live({itemOf("com.example.a", "A")});
    manager().loadItemHotkeys();
    EXPECT_THAT(identifiers(), ElementsAre("com.example.a:A"));
    EXPECT_FALSE(held(kControlOptionH));
    EXPECT_EQ(manager().hotkeyItemMap.get().size(), 1u);
}

// The settings pane may hold a hotkey the manager has let go: a change there is no longer stored or mapped.
TEST_F(ItemHotkeysTest, AHotkeyHeldBeyondItsDropOrTheManagersEndStoresNothing) {
    // An empty dictionary from the start, so that any write by either hotkey shows as a
    // difference.
    store(PlistDictionary{});
    live({itemOf("com.example.a", "A"), itemOf("com.example.b", "B")});
    setUp();
    const std::shared_ptr<Hotkey> kept = hotkeyOf("com.example.a:A");
    const std::shared_ptr<Hotkey> dropped = hotkeyOf("com.example.b:B");
    live({itemOf("com.example.a", "A")});
    manager().loadItemHotkeys();

    dropped->setKeyCombination(kCommandSpace);
    EXPECT_EQ(stored(), PlistDictionary{}) << "dropped by the rebuild";
    // The dropped hotkey is still alive here, so its address cannot have been reused by another
    // one in the map.
    EXPECT_FALSE(manager().hotkeyItemMap.get().contains(dropped.get()));

    // Ends the manager while the test still owns the hotkey, whose change must then neither store
    // anything nor reach the manager that has gone.
    assembly->setMenuBarManager(nullptr);
    kept->setKeyCombination(kControlOptionH);
    EXPECT_EQ(stored(), PlistDictionary{}) << "changed once the manager has gone";
}

// The changes come 100 ms apart, at 0 to 400 ms, and each starts the wait again. When the loop
// ends, 500 ms have passed since the first change but 100 since the last, so 399 more make 499 and
// the final one completes the half second. The single load sees just the last cache, hence n:4 and
// none of the earlier titles.
TEST_F(ItemHotkeysTest, TheHotkeysFollowTheItemCacheHalfASecondAfterItLastChanged) {
    setUp();
    for (int change = 0; change < 5; ++change) {
        live({itemOf("com.example.a", "A"), itemOf("com.example.n", std::to_string(change))});
        time.advance(std::chrono::milliseconds(100));
        settle();
    }
    EXPECT_TRUE(identifiers().empty());
    time.advance(std::chrono::milliseconds(399));
    settle();
    EXPECT_TRUE(identifiers().empty());
    time.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_THAT(identifiers(), ElementsAre("com.example.a:A", "com.example.n:4"));
}

// The profile's hotkeys replace the stored dictionary as a whole: the entry of a goes, and its
// live item keeps a hotkey without a combination. The entry of z makes a hotkey although no such
// item is live.
TEST_F(ItemHotkeysTest, AppliedProfilesWriteTheirItemHotkeysAndNamesAndReloadThem) {
    store(PlistDictionary{{"com.example.a:A", plistDataOf("[49,8]")}});
    live({itemOf("com.example.a", "A")});
    setUp();
    test::CategoryLogLines profiles("ProfileManager");
    Profile profile{*UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"), "Work", {}};
    profile.menuBarLayout.customNames = {{"com.example.a:A", "Alpha"}};
    profile.menuBarLayout.itemHotkeys = std::map<std::string, std::vector<std::uint8_t>>{{"com.example.z:Z", plistDataOf("[4,3]")}};
    profileManager.applyProfileSettings(profile, assembly->profileApplyTargets());

    EXPECT_TRUE(profiles.sinceLastLook().empty());
    EXPECT_EQ(stored(), (PlistDictionary{{"com.example.z:Z", plistDataOf("[4,3]")}}));
    EXPECT_EQ(defaults.dictionaryValue("MenuBarItemCustomNames"), (PlistDictionary{{"com.example.a:A", std::string("Alpha")}}));
    EXPECT_EQ(hotkeyOf("com.example.a:A")->keyCombination(), std::nullopt);
    EXPECT_EQ(hotkeyOf("com.example.z:Z")->keyCombination(), kControlOptionH);
    // The old combination is released as well, not merely missing from the store.
    EXPECT_FALSE(held(kCommandSpace));

    // Leaves the profile without any hotkey map, which is applied as an empty one and not as a
    // wish to keep what is stored. Then z has neither an entry nor a live item, and its hotkey
    // goes.
    profile.menuBarLayout.itemHotkeys.reset();
    profileManager.applyProfileSettings(profile, assembly->profileApplyTargets());
    EXPECT_EQ(stored(), PlistDictionary{}) << "a profile without item hotkeys clears them";
    EXPECT_THAT(identifiers(), ElementsAre("com.example.a:A"));
}

}  // namespace
}  // namespace vell
