/*
 * Exercises the actions of elements: listing and describing them, performing them, and failing
 * when they cannot be performed. Actions go in through the library, and the effect is then read
 * from the simulated world, such as which menu is open or which application is in front. Most
 * tests use the one status item with a menu that the fixture adds; others add a window or an item
 * without a menu.
 */
#include "tests/Shared/Lorvick/LorvickFixture.h"

namespace vell::lorvick {
namespace {

using test::codeThrownBy;

class UIElementActionTest : public test::LorvickTest {
protected:
    sim::Pid mail = launch("com.example.mail");
    sim::StatusItemID inbox = addItem(mail, "inbox");
};

TEST_F(UIElementActionTest, ListsAndDescribesTheActionsEachElementOffers) {
    const UIElement item = itemElement(mail, 0);
    EXPECT_THAT(item.actionsAsStrings(), testing::ElementsAre("AXPress", "AXShowMenu"));
    EXPECT_THAT(item.actions(), testing::ElementsAre(Action::press, Action::showMenu));
    EXPECT_EQ(item.actionDescription(Action::press), "press");
    EXPECT_EQ(item.actionDescription("AXShowMenu"), "show menu");
    // Asking about an action that is not offered gives an empty result, while performing one
    // throws.
    EXPECT_EQ(item.actionDescription(Action::raise), std::nullopt) << "an action the element does not offer";
    EXPECT_TRUE(application(mail).actions().empty());
    // The application offers no action even with a window open; raising belongs to the window.
    world.openWindow(mail, "Inbox", makeRect(100, 100, 400, 300));
    EXPECT_THAT(application(mail).windows()->front().actions(), testing::ElementsAre(Action::raise));
}

TEST_F(UIElementActionTest, PressingAnItemOpensItsMenuAndPressingAgainClosesIt) {
    const UIElement item = itemElement(mail, 0);
    item.performAction(Action::press);
    EXPECT_EQ(world.openMenuItem(), inbox);
    EXPECT_EQ(item.attribute<bool>(Attribute::selected), true);
    // The string form acts like the enumeration member, so this second press closes the menu the
    // first one opened.
    item.performAction("AXPress");
    EXPECT_EQ(world.openMenuItem(), std::nullopt);
    item.performAction(Action::showMenu);
    // Repeated on purpose: a toggle would have closed the menu here.
    item.performAction(Action::showMenu);
    EXPECT_EQ(world.openMenuItem(), inbox) << "showing a menu never closes it";
}

TEST_F(UIElementActionTest, PressingAnItemWithoutAMenuTellsItsOwner) {
    sim::StatusItemDescription description;
    description.autosaveName = "clock";
    description.length = 40;
    // The description sets no menu, and as the second item created for this application it is
    // found at index 1.
    const sim::StatusItemID clock = world.createStatusItem(mail, description);
    std::vector<nlohmann::json> pressed;
    const auto observer = world.observe([&](const sim::WorldNotification& notification) {
        if (notification.name == sim::notifications::statusItemPressed) pressed.push_back(notification.info);
    });
    itemElement(mail, 1).performAction(Action::press);
    // The handler refers to a local vector, so it is taken off before the test ends. The press has
    // already been recorded by now, without settling the loop.
    world.unobserve(observer);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed.front().at("item"), clock);
    EXPECT_EQ(pressed.front().at("pid"), mail);
    // Showing a menu is not on offer, as there is none to show.
    EXPECT_THAT(itemElement(mail, 1).actionsAsStrings(), testing::ElementsAre("AXPress"));
}

TEST_F(UIElementActionTest, RaisingAWindowBringsItsApplicationForward) {
    world.openWindow(mail, "Inbox", makeRect(100, 100, 400, 300));
    application(mail).windows()->front().performAction(Action::raise);
    EXPECT_EQ(world.frontmost(), mail);
}

TEST_F(UIElementActionTest, AnActionTheElementLacksOrAnElementThatIsGoneFails) {
    const UIElement item = itemElement(mail, 0);
    // The element is still alive here, so the error names the action; after the application quits,
    // the same kind of call reports the element instead.
    EXPECT_EQ(codeThrownBy([&] { item.performAction(Action::deleteAction); }), AXErrorCode::actionUnsupported);
    world.quit(mail);
    EXPECT_EQ(codeThrownBy([&] { item.performAction(Action::press); }), AXErrorCode::invalidUIElement);
    EXPECT_EQ(codeThrownBy([&] { item.actionsAsStrings(); }), AXErrorCode::invalidUIElement);
    EXPECT_EQ(codeThrownBy([&] { item.actionDescription(Action::press); }), AXErrorCode::invalidUIElement);
}

}  // namespace
}  // namespace vell::lorvick
