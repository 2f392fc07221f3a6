/*
 * Counts the calls that reach a status item, to check that a value is passed on only when it
 * differs from the one last written, and that a control item works from what it wrote instead of
 * reading the bar. A watched bar wraps the simulated one, keeps the items it makes in the order of
 * their making and counts reads and writes on each. The first tests put single properties through
 * one common sequence of writes; the later ones repeat whole updates of a control item and replace
 * its status item, after which nothing known of the old one may be relied on.
 */
#include "Vell/ItemManager/ControlItems/StatusItemWrites.h"

#include "Platform/StatusBar/StatusBar.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "tests/Support/WatchedStatusBar.h"
#include "tests/Vell/ItemManager/ControlItemFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>

namespace vell {
namespace {

using test::WatchedStatusBar;
using test::WatchedStatusItem;
using Identifier = ControlItem::Identifier;
using State = ControlItem::HidingState;

// One property a control item writes to its status item, with a way to write either of two different values, and
// the count of its writes.
struct WrittenProperty {
    std::string name;
    // The flag picks between two values that must differ, or the step from one to the other would
    // not count as a change.
    std::function<void(StatusItemWrites&, bool second)> write;
    // A pointer to member, so that one test body can read the counter belonging to its own
    // property from any watched item.
    int WatchedStatusItem::*writes;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const WrittenProperty& property, std::ostream* out) { *out << property.name; }

class StatusItemWritesTest : public sim::test::SimulatedMacTest {
protected:
    WatchedStatusBar bar{platform.statusBar()};
    // The order of these members matters: the bar has to exist before it can make the item, and
    // bar.made has a last entry only once the item is made.
    std::unique_ptr<StatusItem> item = bar.statusItem(1);
    WatchedStatusItem& watched = *bar.made.back();
};

class WrittenPropertyTest : public StatusItemWritesTest, public ::testing::WithParamInterface<WrittenProperty> {
protected:
    void write(StatusItemWrites& writes, bool second) { GetParam().write(writes, second); }
    int writesOf(const WatchedStatusItem& item) const { return item.*GetParam().writes; }
};

// The writes false, false, true, false bring the count to 1, 1, 2 and 3. The last step shows that
// a value is compared with the latest one written, not with all earlier ones.
TEST_P(WrittenPropertyTest, OnlyAChangedValueIsWrittenAndNothingIsRead) {
    StatusItemWrites writes{*item};

    write(writes, false);
    EXPECT_EQ(writesOf(watched), 1) << "nothing is known of a new item";
    write(writes, false);
    EXPECT_EQ(writesOf(watched), 1) << "the same again";
    write(writes, true);
    EXPECT_EQ(writesOf(watched), 2) << "changed";
    write(writes, false);
    EXPECT_EQ(writesOf(watched), 3) << "changed back";
    EXPECT_EQ(watched.reads, 0);
}

// What was written is remembered by the StatusItemWrites object and not by the item, so a second
// object over the same item writes the same value once more.
TEST_P(WrittenPropertyTest, WritesMadeAnewKnowNothingOfTheEarlierOnes) {
    {
        StatusItemWrites earlier{*item};
        write(earlier, false);
    }
    StatusItemWrites anew{*item};
    write(anew, false);
    EXPECT_EQ(writesOf(watched), 2);
}

// For the length, for example, the sequence of the first test is 10000, 10000, 0, 10000, which
// makes three writes.
INSTANTIATE_TEST_SUITE_P(
    Properties, WrittenPropertyTest,
    ::testing::Values(
        WrittenProperty{"button",
                        [](StatusItemWrites& writes, bool second) { writes.setButton({.title = second ? "|" : ""}); },
                        &WatchedStatusItem::buttonsSet},
        WrittenProperty{"visibility", [](StatusItemWrites& writes, bool second) { writes.setVisible(!second); },
                        &WatchedStatusItem::visibilitiesSet},
        WrittenProperty{"length", [](StatusItemWrites& writes, bool second) { writes.setLength(second ? 0 : 10000); },
                        &WatchedStatusItem::lengthsSet},
        WrittenProperty{"width constraint",
                        [](StatusItemWrites& writes, bool second) { writes.setWidthConstraintActive(!second); },
                        &WatchedStatusItem::widthConstraintsSet},
        WrittenProperty{"content width",
                        [](StatusItemWrites& writes, bool second) { writes.setContentWidth(second ? 3 : 1); },
                        &WatchedStatusItem::contentWidthsSet}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest does not accept spaces in the names of parameterized tests, so "width
        // constraint" becomes "widthconstraint".
        std::erase(name, ' ');
        return name;
    });

TEST_F(StatusItemWritesTest, TheButtonToChangeIsTheOneLastWrittenOrTheEmptyOneOfANewItem) {
    StatusItemWrites writes{*item};
    // The two answers have to agree: whoever changes part of a new item's button starts from the
    // remembered one, which is given without asking the item.
    EXPECT_EQ(item->button(), StatusItemButton{}) << "what the writes take a new item's button to be";
    EXPECT_EQ(writes.button(), StatusItemButton{});

    const StatusItemButton written{.title = "|", .isEnabled = false, .alphaValue = 0};
    writes.setButton(written);
    EXPECT_EQ(writes.button(), written);
    EXPECT_EQ(item->button(), written);
}

TEST_F(StatusItemWritesTest, AVisibilityTheBarChangedOnItsOwnIsWrittenBack) {
    StatusItemWrites writes{*item};
    writes.setVisible(true);
    // noteVisible() replaces the remembered value without writing. The next setVisible(true)
    // therefore differs from it and makes the second write, while after noteVisible(true) the same
    // call makes none.
    writes.noteVisible(false);
    writes.setVisible(true);
    EXPECT_EQ(watched.visibilitiesSet, 2);
    writes.noteVisible(true);
    writes.setVisible(true);
    EXPECT_EQ(watched.visibilitiesSet, 2);
}

// A control item over a watched status bar: every call it makes to its status items is counted.
class ControlItemWritesTest : public test::ControlItemTest {
protected:
    std::unique_ptr<ControlItem> controlItem(Identifier identifier) {
        // Takes over the fixture's dependencies except for the bar. The list is positional, so it
        // must follow the order of the struct's fields.
        const ControlItem::Dependencies given = dependencies();
        return std::make_unique<ControlItem>(
            identifier,
            ControlItem::Dependencies{bar, given.statusItemDefaults, given.screens, given.general, given.advanced,
                                      given.hotkeys, given.triggerFeatureFlags, given.bridging, given.workspace,
                                      given.keyboard, given.constants, given.displayName, given.application},
            sections());
    }
    static int calls(const WatchedStatusItem& item) {
        // The sum covers reads and the five kinds of write, so an unchanged total means that none
        // of them happened. A counter added to the watched item has to be added here too.
        return item.reads + item.lengthsSet + item.buttonsSet + item.visibilitiesSet + item.widthConstraintsSet +
               item.contentWidthsSet;
    }

    WatchedStatusBar bar{platform.statusBar()};
};

TEST_F(ControlItemWritesTest, AnUpdateReadsNothingAndOneThatChangesNothingMakesNoCall) {
    for (const Identifier identifier : {Identifier::visible, Identifier::hidden, Identifier::alwaysHidden}) {
        auto divider = controlItem(identifier);
        // Asking for the storage makes sure that there is a status item, so that the bar's last
        // one is this divider's.
        divider->storage();
        WatchedStatusItem& watched = *bar.made.back();
        const int found = watched.reads;  // the visibility the new item has
        // Ends on the state it began with, so that returning to earlier values is covered as well.
        for (const State state : {State::hideSection, State::showSection, State::hideSection}) {
            SCOPED_TRACE(testing::Message() << rawValue(identifier) << (state == State::hideSection ? " hidden" : " shown"));
            divider->state.set(state);
            divider->addToMenuBar(true);
            EXPECT_EQ(watched.reads, found);
            // Taken after the first update, which may write what the new state needs; the repeats
            // below may not add to it.
            const int before = calls(watched);
            divider->addToMenuBar(true);
            divider->updateStatusItem();
            EXPECT_EQ(calls(watched), before);
        }
    }
}

TEST_F(ControlItemWritesTest, ItsVisibilityIsAnsweredFromWhatItWroteWithoutAReadOfTheBar) {
    auto hidden = controlItem(Identifier::hidden);
    hidden->addToMenuBar(true);
    WatchedStatusItem& watched = *bar.made.back();
    const int found = watched.reads;
    EXPECT_TRUE(hidden->isStatusItemVisible());
    hidden->hideStatusItemKeepingPosition();
    EXPECT_FALSE(hidden->isStatusItemVisible());
    EXPECT_EQ(watched.reads, found);
    // Looks past the counting wrapper to see that the item in the bar really was hidden, and not
    // just the remembered value changed.
    EXPECT_FALSE(watched.inner().isVisible());

    hidden->rebuildStatusItem(std::nullopt);
    EXPECT_EQ(hidden->isStatusItemVisible(), bar.made.back()->inner().isVisible()) << "the new item's own, read once";
}

TEST_F(ControlItemWritesTest, AReplacedStatusItemIsGivenEverythingAgain) {
    auto hidden = controlItem(Identifier::hidden);
    hidden->addToMenuBar(true);
    // A copy, because the item it comes from is replaced below.
    const StatusItemButton button = hidden->storage().statusItem().button();
    ASSERT_EQ(hidden->storage().statusItem().length(), 10000);

    hidden->rebuildStatusItem(std::nullopt);

    // Looked up again, as the rebuild has made another item. The counts of 1 show that values
    // equal to those of the old item are still written to the new one.
    WatchedStatusItem& replaced = *bar.made.back();
    ASSERT_EQ(&hidden->storage().statusItem(), &replaced);
    EXPECT_EQ(replaced.lengthsSet, 1);
    EXPECT_EQ(replaced.widthConstraintsSet, 1);
    EXPECT_EQ(replaced.buttonsSet, 1);
    EXPECT_EQ(replaced.inner().length(), 10000);
    EXPECT_EQ(replaced.inner().button(), button);
}

}  // namespace
}  // namespace vell
