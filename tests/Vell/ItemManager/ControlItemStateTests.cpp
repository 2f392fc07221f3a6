/*
 * Tests of how a control item's hiding state and the settings turn into what its status item shows
 * on a simulated bar: length, window width, button, picture, spacers, hotkey and published
 * geometry. Settings made before setUp() are there when the control items start; later ones are
 * given time to arrive with settle(). A divider that hides its section takes a very large length
 * to push the items beside it away, and one that shows its section shrinks to nothing or to its
 * chevron. Length and window width are checked apart, because an item of length 0 still has a
 * window 1 wide.
 */
#include "Platform/Screens/Screens.h"
#include "Platform/StatusBar/StatusBar.h"
#include "tests/Vell/ItemManager/ControlItemFixture.h"
#include "tests/Vell/ItemManager/TestPictures.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using Name = MenuBarSectionName;
using State = ControlItem::HidingState;
using test::pngBytes;

// The length of a divider while it hides its section. A spacer gets the same length, so one spacer
// doubles the push to 20000.
constexpr double kPushing = 10000;

class ControlItemStateTest : public test::ControlItemTest {
protected:
    void setState(Name name, State state) {
        controlItem(name).state.set(state);
        settle();
    }
    // The status item must have a window, as its frame is read without a fallback.
    double windowWidth(Name name) { return statusItem(name).windowFrame()->width(); }
    // Converts pixels to points: 18 pixels at scale 2 give 9. A button without an image gives a
    // default Size, which fails a comparison instead of stopping the test.
    Size imagePointSize(Name name) {
        const auto image = statusItem(name).button().image;
        return image ? Size{image->width / image->scale, image->height / image->scale} : Size{};
    }
    std::vector<std::string> spacerNames(Name name) {
        std::vector<std::string> names;
        for (const auto& spacer : controlItem(name).spacerItems()) names.push_back(spacer->autosaveName());
        return names;
    }
    // Sets the shared flag directly, so the items react as during a drag while nothing on the bar
    // moves.
    void drag(bool dragging) {
        assembly->isDraggingMenuBarItem.set(dragging);
        settle();
    }
};

TEST_F(ControlItemStateTest, AHiddenDividerPushesWithSpacersOnlyOnAVeryWideScreen) {
    setUp();
    StatusItem& hidden = statusItem(Name::hidden);
    EXPECT_EQ(hidden.length(), kPushing);
    EXPECT_TRUE(controlItem(Name::hidden).spacerItems().empty());
    const StatusItemButton button = hidden.button();
    EXPECT_FALSE(button.isEnabled);
    EXPECT_TRUE(button.appearsDisabled);
    EXPECT_EQ(button.alphaValue, 0);
    EXPECT_EQ(button.image, std::nullopt);
    EXPECT_EQ(button.title, "");

    // With the built-in screen alone the divider pushed without spacers. After the wide screen is
    // attached the section is shown and hidden again, so that the divider enters its hiding state
    // with that screen present.
    world.attachDisplay(plainDisplay(6016));
    setState(Name::hidden, State::showSection);
    setState(Name::hidden, State::hideSection);
    EXPECT_THAT(spacerNames(Name::hidden), ElementsAre("Vell.ControlItem.Hidden.Spacer.0"));
    // The reference must not be used after the next showSection, which takes the spacer out of the
    // bar and empties spacerItems().
    const StatusItem& spacer = *controlItem(Name::hidden).spacerItems()[0];
    EXPECT_EQ(const_cast<StatusItem&>(spacer).length(), kPushing);
    EXPECT_EQ(const_cast<StatusItem&>(spacer).button(),
              (StatusItemButton{.title = "", .isEnabled = false, .appearsDisabled = true, .alphaValue = 0}));
    EXPECT_EQ(platform.statusItemDefaults().number("Preferred Position", "Vell.ControlItem.Hidden.Spacer.0"),
              std::nullopt) << "no stored keys for spacers";

    setState(Name::hidden, State::showSection);
    EXPECT_TRUE(controlItem(Name::hidden).spacerItems().empty());
    EXPECT_THAT(barOrder(builtIn), ::testing::Not(::testing::Contains("Vell.ControlItem.Hidden.Spacer.0")));
}

// The limit is exact: 5120 needs no spacer and 5121 needs one. Each screen is detached before the
// next is attached, so every count comes from one wide screen beside the built-in one, and the
// last check shows that the count falls back as well.
TEST_F(ControlItemStateTest, TheSpacerCountFollowsTheWidestScreen) {
    const std::pair<double, std::size_t> cases[] = {{5120, 0}, {5121, 1}, {6000, 1}, {6667, 2}, {7680, 2}};
    for (const auto& [width, count] : cases) {
        const sim::DisplayID wide = world.attachDisplay(plainDisplay(width));
        settle();
        EXPECT_EQ(controlItem(Name::hidden).spacerItemCount(), count) << width;
        world.detachDisplay(wide);
        settle();
    }
    EXPECT_EQ(controlItem(Name::hidden).spacerItemCount(), 0u) << "the MacBook alone";
}

TEST_F(ControlItemStateTest, AShownDividerWithoutStyleCollapsesAndMarksItselfWhileDragging) {
    setUp();
    setState(Name::hidden, State::showSection);
    StatusItem& hidden = statusItem(Name::hidden);
    EXPECT_EQ(hidden.length(), 0);
    EXPECT_EQ(windowWidth(Name::hidden), 1);
    // A collapsed divider must have its width constraint off, while the chevron divider, with its
    // variable length, has it on.
    EXPECT_FALSE(hidden.isWidthConstraintActive());
    EXPECT_TRUE(hidden.button().isEnabled);
    EXPECT_EQ(hidden.button().alphaValue, 1);

    // During a drag the collapsed divider would offer nothing to see, so it widens to 3 and shows
    // a bar as its title. Both must go again when the drag ends, or the divider would keep taking
    // up room.
    drag(true);
    EXPECT_EQ(hidden.length(), 3);
    EXPECT_EQ(windowWidth(Name::hidden), 3);
    EXPECT_EQ(hidden.button().title, "|");

    drag(false);
    EXPECT_EQ(hidden.length(), 0);
    EXPECT_EQ(windowWidth(Name::hidden), 1);
    EXPECT_EQ(hidden.button().title, "");

    // The section is still shown and the drag is the same as before, so the missing marker comes
    // from this setting alone.
    advanced.showAllSectionsOnUserDrag.set(false);
    drag(true);
    EXPECT_EQ(hidden.length(), 0) << "not while the setting is off";
    EXPECT_EQ(hidden.button().title, "");
}

TEST_F(ControlItemStateTest, AChevronDividerShowsTheSmallChevronAtItsOwnWidth) {
    advanced.sectionDividerStyle.set(SectionDividerStyle::chevron);
    setUp();
    setState(Name::hidden, State::showSection);
    StatusItem& hidden = statusItem(Name::hidden);
    EXPECT_EQ(hidden.length(), kVariableStatusItemLength);
    EXPECT_TRUE(hidden.isWidthConstraintActive());
    const StatusItemButton button = hidden.button();
    ASSERT_TRUE(button.image);
    EXPECT_TRUE(button.image->isTemplate);
    EXPECT_EQ(imagePointSize(Name::hidden), (Size{9, 9}));
    EXPECT_TRUE(button.isEnabled);
    EXPECT_FALSE(button.appearsDisabled);
    EXPECT_EQ(button.alphaValue, 1);

    // The style changes while the section stays shown, so the divider has to redraw without a
    // change of state. Both the image and the length must go, or an empty gap would remain.
    advanced.sectionDividerStyle.set(SectionDividerStyle::noDivider);
    settle();
    EXPECT_EQ(hidden.length(), 0);
    EXPECT_EQ(hidden.button().image, std::nullopt);
}

TEST_F(ControlItemStateTest, TheIconFollowsTheStateAndTheShowIconSetting) {
    // The first picture is for the hidden state and the second for the visible one. Both are
    // scaled to a height of 17 and keep their proportions: 10 by 10 grows by 1.7 to 17 by 17, and
    // 50 by 34 is halved to 25 by 17.
    general.zelIcon.set({ControlItemImageSet::Name::custom, ControlItemImage::data(pngBytes(10, 10)),
                         ControlItemImage::data(pngBytes(50, 34))});
    general.showZelIcon.set(false);
    setUp();
    StatusItem& visible = statusItem(Name::visible);
    // Turning the icon off does not take the item out of the bar. It stays visible at length 0,
    // without an image.
    EXPECT_TRUE(visible.isVisible());
    EXPECT_EQ(visible.length(), 0);
    EXPECT_EQ(windowWidth(Name::visible), 1);
    EXPECT_EQ(visible.button().image, std::nullopt);

    general.showZelIcon.set(true);
    settle();
    EXPECT_EQ(visible.length(), kVariableStatusItemLength);
    EXPECT_EQ(imagePointSize(Name::visible), (Size{17, 17})) << "the hidden picture, grown into the box";
    EXPECT_FALSE(visible.button().image->isTemplate);

    setState(Name::visible, State::showSection);
    EXPECT_EQ(imagePointSize(Name::visible), (Size{25, 17})) << "the visible picture, shrunk into the box";

    // The picture itself stays the same here. The change of this setting alone must reach the
    // image already on the button.
    general.customZelIconIsTemplate.set(true);
    settle();
    ASSERT_TRUE(visible.button().image);
    EXPECT_TRUE(visible.button().image->isTemplate);
}

TEST_F(ControlItemStateTest, AFailedPictureIsNotRetriedWhileItsSourceStaysTheSame) {
    general.zelIcon.set({ControlItemImageSet::Name::custom, ControlItemImage::data({1, 2, 3}),
                         ControlItemImage::data({4, 5, 6})});
    setUp();
    StatusItem& visible = statusItem(Name::visible);
    EXPECT_EQ(visible.button().image, std::nullopt) << "undecodable data gives no image";

    // The picture put on the button by hand is a marker. The drag makes the item update itself,
    // and a second attempt at the undecodable data would replace the marker with no image.
    StatusItemButton marked = visible.button();
    marked.image = StatusItemImage{1, 1, 1, {9, 9, 9, 255}};
    visible.setButton(marked);
    drag(true);
    EXPECT_EQ(visible.button().image, marked.image) << "the same source leaves the image alone";
}

TEST_F(ControlItemStateTest, TheAlwaysHiddenItemFollowsItsSettingKeepingItsPosition) {
    // The position is stored before the control items are set up, and the same 4.0 is read after
    // the item starts hidden, is shown and is hidden again. None of these steps may erase or
    // rewrite the key.
    platform.statusItemDefaults().setNumber("Preferred Position", "Vell.ControlItem.AlwaysHidden", 4.0);
    setUp();
    StatusItem& alwaysHidden = statusItem(Name::alwaysHidden);
    EXPECT_FALSE(alwaysHidden.isVisible()) << "off by default";
    EXPECT_EQ(platform.statusItemDefaults().number("Preferred Position", "Vell.ControlItem.AlwaysHidden"), 4.0);

    advanced.enableAlwaysHiddenSection.set(true);
    settle();
    EXPECT_TRUE(alwaysHidden.isVisible());
    EXPECT_EQ(platform.statusItemDefaults().number("Preferred Position", "Vell.ControlItem.AlwaysHidden"), 4.0);

    advanced.enableAlwaysHiddenSection.set(false);
    settle();
    EXPECT_FALSE(alwaysHidden.isVisible());
    EXPECT_EQ(platform.statusItemDefaults().number("Preferred Position", "Vell.ControlItem.AlwaysHidden"), 4.0);
}

TEST_F(ControlItemStateTest, ASectionsHotkeyWorksOnlyWhileItsDividerIsVisible) {
    setUp();
    const auto hotkey = hotkeys.hotkey(HotkeyAction::toggleHiddenSection);
    hotkey->setKeyCombination(KeyCombination{{4}, Modifiers::control | Modifiers::option});
    ASSERT_NE(hotkey->listener(), nullptr);

    // Hiding the divider takes the listener away but leaves the stored position, so the divider
    // can return to its place.
    controlItem(Name::hidden).hideStatusItemKeepingPosition();
    settle();
    EXPECT_EQ(hotkey->listener(), nullptr);
    EXPECT_EQ(platform.statusItemDefaults().number("Preferred Position", "Vell.ControlItem.Hidden"), 1.0);

    const auto alwaysHiddenHotkey = hotkeys.hotkey(HotkeyAction::toggleAlwaysHiddenSection);
    alwaysHiddenHotkey->setKeyCombination(KeyCombination{{5}, Modifiers::control | Modifiers::option});
    // The section goes on and off before the check, so the missing listener is one taken away
    // again. The last step turns the section on once more without setting the key combination
    // anew, which shows that the combination outlives the listener.
    advanced.enableAlwaysHiddenSection.set(true);
    settle();
    advanced.enableAlwaysHiddenSection.set(false);
    settle();
    EXPECT_EQ(alwaysHiddenHotkey->listener(), nullptr) << "its divider is out of the bar";
    advanced.enableAlwaysHiddenSection.set(true);
    settle();
    EXPECT_NE(alwaysHiddenHotkey->listener(), nullptr);
}

// The person takes a divider out of the bar with a Command-drag: the control item hears of it from the system and
// reacts as to its own change.
TEST_F(ControlItemStateTest, ADividerThePersonDragsOffTheBarCountsAsHiddenAndTheAlwaysHiddenOneComesBack) {
    setUp();
    const auto dragOff = [&](Name name) {
        world.commandDragOffBar(world.statusItemWithWindow(statusItem(name).windowNumber())->id);
        // The simulated drag takes time, so the clock is moved on before settling. Otherwise the
        // checks could run before the item has left the bar.
        time.advance(2 * sim::World::kHandMoment);
        settle();
    };
    const auto hotkey = hotkeys.hotkey(HotkeyAction::toggleHiddenSection);
    hotkey->setKeyCombination(KeyCombination{{4}, Modifiers::control | Modifiers::option});
    ASSERT_NE(hotkey->listener(), nullptr);

    dragOff(Name::hidden);
    // The status item and the control item's own record are checked apart. The change began on the
    // bar, so the record is right only if the control item took notice of it.
    EXPECT_FALSE(statusItem(Name::hidden).isVisible());
    EXPECT_FALSE(controlItem(Name::hidden).isStatusItemVisible()) << "as the bar told";
    EXPECT_EQ(hotkey->listener(), nullptr) << "its divider is out of the bar";

    advanced.enableAlwaysHiddenSection.set(true);
    settle();
    ASSERT_TRUE(statusItem(Name::alwaysHidden).isVisible());
    dragOff(Name::alwaysHidden);
    EXPECT_TRUE(statusItem(Name::alwaysHidden).isVisible()) << "the section is on, so its divider is put back";
    EXPECT_TRUE(controlItem(Name::alwaysHidden).isStatusItemVisible());
}

TEST_F(ControlItemStateTest, TheWindowGeometryIsPublishedOnceItSettles) {
    setUp();
    settleGeometry();
    ControlItem& visible = controlItem(Name::visible);
    EXPECT_EQ(visible.window.get(), statusItem(Name::visible).windowNumber());
    // A copy, not a reference, since the checks below need the old frame after the window has
    // changed.
    const std::optional<Rect> settled = statusItem(Name::visible).windowFrame();
    ASSERT_TRUE(settled);
    EXPECT_EQ(visible.frame.get(), settled);
    ASSERT_TRUE(visible.screen.get());
    EXPECT_EQ(visible.screen.get()->displayID, builtIn);
    EXPECT_EQ(visible.onScreenFrame.get(), settled);

    // Turning the icon off shrinks the window to a width of 1. The published frame keeps its old
    // value through settle() and follows only after settleGeometry(), so code that reads it right
    // after a change still sees the earlier geometry.
    general.showZelIcon.set(false);
    settle();
    EXPECT_EQ(visible.frame.get(), settled) << "not before the quiet period";
    settleGeometry();
    EXPECT_EQ(visible.frame.get(), statusItem(Name::visible).windowFrame());
    EXPECT_EQ(visible.frame.get()->width(), 1);
}

}  // namespace
}  // namespace vell
